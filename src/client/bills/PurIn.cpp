/*
 * Builds the purchase receipt window on the trade bill window. receiptSetup holds the tables,
 * required fields, payment fields and line statement. Both the constructor and the static
 * LineStatement use it, so the two always agree. The constructor adds the header controls through
 * the trade bill's helpers, then adds the received-line columns.
 */
#include "client/bills/PurIn.h"

#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

namespace {

// Fields that take several names separate them with ';'. The paid amount goes to XFJE and the
// settled amount to YFJE, and the account-missing text is the message for an empty payment
// account.
TfrmTradeBill::TTradeSetup receiptSetup()
{
    TfrmTradeBill::TTradeSetup setup;
    setup.HeaderSet = QStringLiteral("Cgshzb");
    setup.DetailSet = QStringLiteral("Cgsh");
    setup.HeaderTable = QStringLiteral("CGSHZB");
    setup.DetailTable = QStringLiteral("CGSH");
    setup.ObjectName = QStringLiteral("mnuCgsh");
    setup.MustFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY");
    setup.HelpFields = QStringLiteral("AGYSBH");
    setup.PartnerKind = TfrmTradeBill::Partner::Supplier;
    setup.PaidField = QStringLiteral("XFJE");
    setup.SettledField = QStringLiteral("YFJE");
    setup.AccountMissing = QStringLiteral("付款账户不能为空！");
    setup.HasInvoice = true;
    // The statement ends at "ZBID = " so a header ID can be appended, followed by LineOrder. ID 42
    // gives "... where ZBID = 42  order by M.HH".
    setup.LineStatement = QStringLiteral(
        " select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as "
        "aGG,H.HPHSFSID,TypeName  from (CGSH M left join HP H on M.HPID=H.ID) "
        "left join Pub_ItemType P on H.HPLBID=P.ItemType  where ZBID = ");
    setup.LineOrder = QStringLiteral("  order by M.HH");
    return setup;
}

} // namespace

TfrmPurIn::TfrmPurIn(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmTradeBill(data, rights, receiptSetup(), parent)
{
    setObjectName(QStringLiteral("frmPurIn"));
    setWindowTitle(QStringLiteral("采购入库单"));
    // The supplier, invoice number, payment term, paid amount and remark controls are kept in
    // members. The other controls are only placed.
    edtGYSMC = NewPartnerEdit();
    Place(QStringLiteral("供 应 商"), edtGYSMC, QStringLiteral("edtGYSMC"));
    Place(QStringLiteral("进货仓"), NewWarehouse(), QStringLiteral("cmbCK"));
    Place(QStringLiteral("业务员"), NewSalesman(), QStringLiteral("edtYWY"));
    Place(QStringLiteral("发票类型"), NewInvoiceKind(), QStringLiteral("cmbFPLX"));
    Place(QStringLiteral("发票号码"), edtPH = NewEdit("PH"), QStringLiteral("edtPH"));
    // The payment term edit is created here directly, bound to FKQX, instead of through a helper.
    edtFKQX = new DBNumberEdit(Panel3);
    edtFKQX->SetDataField(QStringLiteral("FKQX"));
    Place(QStringLiteral("付款期限"), edtFKQX, QStringLiteral("edtFKQX"));
    edtXFJE = NewPaidAmount();
    Place(QStringLiteral("现付金额"), edtXFJE, QStringLiteral("edtXFJE"));
    Place(QStringLiteral("结算方式"), NewMethod(), QStringLiteral("cmbSFKFS"));
    Place(QStringLiteral("付款账户"), NewAccount(), QStringLiteral("cmbZH"));
    Place(QStringLiteral("折扣"), NewDiscount(), QStringLiteral("edtNZK"));
    Place(QStringLiteral("摘要"), edtBZ = NewEdit("BZ"), QStringLiteral("edtBZ"));
    NewSettled();

    DBGrid1->AddColumn(QStringLiteral("aBH"), QStringLiteral("货品编号"), 90)
        ->SetButtonStyle(EditButtonStyle::Ellipsis);
    DBGrid1->AddColumn(QStringLiteral("aPM"), QStringLiteral("货品名称"), 150)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("aGG"), QString(), 90)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("aDW"), QString(), 40)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("SL"), QString(), 70);
    DBGrid1->AddColumn(QStringLiteral("DJ"), QString(), 80);
    DBGrid1->AddColumn(QStringLiteral("NZK"), QStringLiteral("折扣"), 50);
    DBGrid1->AddColumn(QStringLiteral("NSL"), QString(), 50);
    DBGrid1->AddColumn(QStringLiteral("cJE"), QStringLiteral("价税合计"), 110)->SetReadOnly(true);
    // The source order number and order line columns exist but are hidden.
    DBGrid1->AddColumn(QStringLiteral("SRCNO"), QStringLiteral("订单号"), 90)->SetVisible(false);
    DBGrid1->AddColumn(QStringLiteral("DDID"), QStringLiteral("订单序号"), 60)->SetVisible(false);
}

QString TfrmPurIn::LineStatement(qint64 headerId)
{
    // The setup is rebuilt on each call because the method is static and has no window state.
    const TTradeSetup setup = receiptSetup();
    return setup.LineStatement + QString::number(headerId) + setup.LineOrder;
}
