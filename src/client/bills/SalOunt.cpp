/*
 * Builds the sales delivery window as a trade bill with an invoice kind, a payment term, a
 * customer discount and a hidden order number column. When PickPartner changes the customer, it
 * applies the discount of the customer's VIP level, or else the uniform discount from the rights.
 * SetReprotBuildParam fills the company phone and address into the print template.
 */
#include "client/bills/SalOunt.h"

#include "client/data/DataModule.h"
#include "client/data/SharedUtilities.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

namespace {

TfrmTradeBill::TTradeSetup deliverySetup()
{
    TfrmTradeBill::TTradeSetup setup;
    setup.HeaderSet = QStringLiteral("Xskdzb");
    setup.DetailSet = QStringLiteral("Xskd");
    setup.HeaderTable = QStringLiteral("XSKDZB");
    setup.DetailTable = QStringLiteral("XSKD");
    setup.ObjectName = QStringLiteral("mnuXskd");
    setup.MustFields = QStringLiteral("DJBH;RQ;AKHMC;CKID;AXSLX;AFPLX;YWY");
    setup.HelpFields = QStringLiteral("AKHBH");
    setup.PartnerKind = TfrmTradeBill::Partner::Customer;
    setup.PaidField = QStringLiteral("XSJE");
    setup.SettledField = QStringLiteral("YSJE");
    setup.AccountMissing = QStringLiteral("收款账户不能为空！");
    // Unlike the return setups, this one sets HasInvoice, with the invoice kind AFPLX among the
    // required fields, and KeepMethodOnNew.
    setup.HasInvoice = true;
    setup.KeepMethodOnNew = true;
    setup.LineStatement = QStringLiteral(
        "select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG,H.HPHSFSID from XSKD "
        "M left join HP H on M.HPID=H.ID where ZBID = ");
    setup.LineOrder = QStringLiteral(" order by M.HH");
    return setup;
}

} // namespace

TfrmSalOunt::TfrmSalOunt(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmTradeBill(data, rights, deliverySetup(), parent)
{
    setObjectName(QStringLiteral("frmSalOunt"));
    setWindowTitle(QStringLiteral("销售出库单"));
    Place(QStringLiteral("客户"), NewPartnerEdit(), QStringLiteral("edtKHMC"));
    Place(QStringLiteral("进货仓"), NewWarehouse(), QStringLiteral("cmbCK"));
    Place(QStringLiteral("业务员"), NewSalesman(), QStringLiteral("edtYWY"));
    Place(QStringLiteral("发票类型"), NewInvoiceKind(), QStringLiteral("cmbFPLX"));
    Place(QStringLiteral("发票号码"), edtPH = NewEdit("PH"), QStringLiteral("edtPH"));
    // The payment term is a number edit bound to SKQX, created directly on Panel3 rather than
    // through a New… helper.
    auto *term = new DBNumberEdit(Panel3);
    term->SetDataField(QStringLiteral("SKQX"));
    Place(QStringLiteral("收款期限"), term, QStringLiteral("edtSKQX"));
    Place(QStringLiteral("现收金额"), NewPaidAmount(), QStringLiteral("edtXSJE"));
    Place(QStringLiteral("结算方式"), NewMethod(), QStringLiteral("cmbSFKFS"));
    Place(QStringLiteral("收款账户"), NewAccount(), QStringLiteral("cmbZH"));
    Place(QStringLiteral("折扣"), NewDiscount(), QStringLiteral("edtNZK"));
    Place(QStringLiteral("送货地址"), edtBZ = NewEdit("BZ"), QStringLiteral("edtBZ"));
    NewSettled();

    DBGrid1->AddColumn(QStringLiteral("aBH"), QStringLiteral("货品编号"), 90)
        ->SetButtonStyle(EditButtonStyle::Ellipsis);
    DBGrid1->AddColumn(QStringLiteral("aPM"), QStringLiteral("货品名称"), 150)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("aGG"), QStringLiteral("规格"), 90);
    DBGrid1->AddColumn(QStringLiteral("aDW"), QString(), 40)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("SL"), QString(), 70);
    DBGrid1->AddColumn(QStringLiteral("DJ"), QString(), 80);
    DBGrid1->AddColumn(QStringLiteral("NZK"), QStringLiteral("折扣"), 50);
    DBGrid1->AddColumn(QStringLiteral("NSL"), QString(), 50);
    DBGrid1->AddColumn(QStringLiteral("cJE"), QStringLiteral("价税合计"), 110)->SetReadOnly(true);
    // SRCNO holds the source order number of a referenced line; the column is read-only and
    // hidden, so the user never edits it.
    GridColumn *order = DBGrid1->AddColumn(QStringLiteral("SRCNO"), QStringLiteral("订单号"), 90);
    order->SetReadOnly(true);
    order->SetVisible(false);
}

void TfrmSalOunt::PickPartner()
{
    // KHID is read before the base picker runs so the discount is applied only on a real change.
    // Picking the same customer again, or ending with none (KHID 0), returns before ApplyDiscount.
    const QVariant before = HeaderSet() ? HeaderSet()->FieldByName(QStringLiteral("KHID"))->Value()
                                        : QVariant();
    TfrmTradeBill::PickPartner();
    DataSet *header = HeaderSet();
    if (!header || header->FieldByName(QStringLiteral("KHID"))->Value() == before
        || header->FieldByName(QStringLiteral("KHID"))->AsInteger() == 0)
        return;
    ApplyDiscount(CustomerDiscount());
}

double TfrmSalOunt::CustomerDiscount()
{
    DataSet *header = HeaderSet();
    // With no header set, the query asks for customer id 0.
    const qint64 customer = header
                                ? header->FieldByName(QStringLiteral("KHID"))->Value().toLongLong()
                                : 0;
    DataSet *tmp = Data().dataSet(QStringLiteral("Tmp"));
    double discount = 0;
    // A customer with no row, or with a level discount of 0, falls back to the uniform discount.
    // The result is rounded to two decimals through "%.2f", so 0.956 becomes 0.96.
    if (Data().OpenSQL(tmp,
                       QStringLiteral("select L.ZK from KH K left outer join VIPLevel L on "
                                      "K.LevelID=L.ID where K.ID=")
                           + QString::number(customer),
                       true)
        && !tmp->IsEmpty())
        discount = tmp->Fields().first()->AsFloat();
    // The shared Tmp set is closed whether or not the query returned a row.
    tmp->Close();
    if (discount == 0)
        discount = Rights().UniformDiscount();
    return QString::asprintf("%.2f", discount).toDouble();
}

void TfrmSalOunt::SetReprotBuildParam()
{
    // Without a report there is nothing to fill. Otherwise the phone and address come from the
    // rights object, each prefixed with its label.
    if (!ppReport)
        return;
    // A template without the labels simply has nothing to fill.
    SetComponentText(ppReport,
                     QStringLiteral("pplink"),
                     QStringLiteral("电话：") + Rights().CompanyTel());
    SetComponentText(ppReport,
                     QStringLiteral("ppaddress"),
                     QStringLiteral("地址：") + Rights().CompanyAddress());
}
