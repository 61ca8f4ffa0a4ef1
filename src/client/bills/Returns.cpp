/*
 * Builds the purchase return and sales return windows as trade bills that differ in their setup
 * and header fields. returnSetup uses one flag to choose the datasets, tables, required fields,
 * partner kind, paid and settled fields and line statement. Each constructor then places its
 * header edits and the return columns. The sales return also adds an action that opens the
 * customer card of the current bill.
 */
#include "client/bills/Returns.h"

#include "client/data/DataModule.h"
#include "client/masterdata/CustomerCard.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QMenu>

namespace {

// purchase true gives the CGTHZB/CGTH supplier setup and false the XSTHZB/XSTH customer setup;
// only the purchase setup sets CombosAfterShow.
TfrmTradeBill::TTradeSetup returnSetup(bool purchase)
{
    TfrmTradeBill::TTradeSetup setup;
    setup.HeaderSet = purchase ? QStringLiteral("Cgthzb") : QStringLiteral("Xsthzb");
    setup.DetailSet = purchase ? QStringLiteral("Cgth") : QStringLiteral("Xsth");
    setup.HeaderTable = purchase ? QStringLiteral("CGTHZB") : QStringLiteral("XSTHZB");
    setup.DetailTable = purchase ? QStringLiteral("CGTH") : QStringLiteral("XSTH");
    setup.ObjectName = purchase ? QStringLiteral("mnuCgth") : QStringLiteral("mnuXsth");
    // The two required-field lists differ only in the partner name field, AGYSMC or AKHMC.
    setup.MustFields = purchase ? QStringLiteral("DJBH;RQ;AGYSMC;CKID;ATHLX;YWY")
                                : QStringLiteral("DJBH;RQ;AKHMC;CKID;ATHLX;YWY");
    setup.HelpFields = purchase ? QStringLiteral("AGYSBH") : QStringLiteral("AKHBH");
    setup.PartnerKind = purchase ? TfrmTradeBill::Partner::Supplier
                                 : TfrmTradeBill::Partner::Customer;
    setup.PaidField = purchase ? QStringLiteral("XFJE") : QStringLiteral("XSJE");
    setup.SettledField = purchase ? QStringLiteral("YFJE") : QStringLiteral("YSJE");
    setup.AccountMissing = purchase ? QStringLiteral("付款账户不能为空！")
                                    : QStringLiteral("收款账户不能为空！");
    setup.CombosAfterShow = purchase;
    if (purchase) {
        // Each line statement stops at "where ZBID = " so the bill's id can follow it, with
        // LineOrder appended after that. The purchase statement also joins the item type to get
        // TypeName.
        setup.LineStatement = QStringLiteral(
            " select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as "
            "aGG,H.HPHSFSID,TypeName  from (CGTH M left join HP H on M.HPID=H.ID) "
            "left join Pub_ItemType P on H.HPLBID=P.ItemType  where ZBID = ");
        setup.LineOrder = QStringLiteral("  order by M.HH");
    } else {
        setup.LineStatement = QStringLiteral(
            "select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG  from XSTH M, HP "
            "H, M inner join H on M.HPID=H.ID where ZBID = ");
        setup.LineOrder = QStringLiteral(" order by M.HH");
    }
    return setup;
}

} // namespace

TfrmPurOut::TfrmPurOut(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmTradeBill(data, rights, returnSetup(true), parent)
{
    setObjectName(QStringLiteral("frmPurOut"));
    setWindowTitle(QStringLiteral("采购退货单"));
    Place(QStringLiteral("供 应 商"), NewPartnerEdit(), QStringLiteral("edtGYSMC"));
    Place(QStringLiteral("退货仓"), NewWarehouse(), QStringLiteral("cmbCK"));
    Place(QStringLiteral("业务员"), NewSalesman(), QStringLiteral("edtYWY"));
    Place(QStringLiteral("现付金额"), NewPaidAmount(), QStringLiteral("edtXFJE"));
    Place(QStringLiteral("结算方式"), NewMethod(), QStringLiteral("cmbSFKFS"));
    Place(QStringLiteral("付款账户"), NewAccount(), QStringLiteral("cmbZH"));
    // The invoice number and remark edits are placed on the form and also kept in edtPH and edtBZ.
    Place(QStringLiteral("发票号码"), edtPH = NewEdit("PH"), QStringLiteral("edtPH"));
    Place(QStringLiteral("摘要"), edtBZ = NewEdit("BZ"), QStringLiteral("edtBZ"));
    NewSettled();
    ReturnColumns();
}

TfrmSalIn::TfrmSalIn(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmTradeBill(data, rights, returnSetup(false), parent)
{
    setObjectName(QStringLiteral("frmSalIn"));
    setWindowTitle(QStringLiteral("销售退货单"));
    Place(QStringLiteral("客户"), NewPartnerEdit(), QStringLiteral("edtKHMC"));
    Place(QStringLiteral("进货仓"), NewWarehouse(), QStringLiteral("cmbCK"));
    Place(QStringLiteral("业务员"), NewSalesman(), QStringLiteral("edtYWY"));
    Place(QStringLiteral("现收金额"), NewPaidAmount(), QStringLiteral("edtXSJE"));
    Place(QStringLiteral("结算方式"), NewMethod(), QStringLiteral("cmbSFKFS"));
    Place(QStringLiteral("收款账户"), NewAccount(), QStringLiteral("cmbZH"));
    Place(QStringLiteral("发票号码"), edtPH = NewEdit("PH"), QStringLiteral("edtPH"));
    Place(QStringLiteral("摘要"), edtBZ = NewEdit("BZ"), QStringLiteral("edtBZ"));
    NewSettled();
    ReturnColumns();

    // The shortcut context limits Ctrl+K to when focus is inside this window. Adding the action to
    // the window itself keeps the shortcut working even when there is no PopupOpt menu to list it
    // in.
    aKhxx = new QAction(QStringLiteral("客户资料(&K)"), this);
    aKhxx->setObjectName(QStringLiteral("aKhxx"));
    aKhxx->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    aKhxx->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aKhxx);
    if (PopupOpt)
        PopupOpt->addAction(aKhxx);
    connect(aKhxx, &QAction::triggered, this, [this] { Handle([this] { aKhxxExecute(); }); });
}

void TfrmSalIn::aKhxxExecute()
{
    DataSet *header = HeaderSet();
    TfrmKhXx card(Data(), this);
    // The card gets customer 0 when the header set is missing, closed or empty, and otherwise the
    // header's KHID. It lives on the stack and is gone once the modal call returns.
    card.CustomerID = header && header->Active() && !header->IsEmpty()
                          ? header->FieldByName(QStringLiteral("KHID"))->Value().toLongLong()
                          : 0;
    ModalService::showModal(&card);
}
