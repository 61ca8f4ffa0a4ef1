/*
 * Sets up the warehouse transfer bill on top of TfrmStockKind. The constructor builds the header
 * controls and line columns. FormShow opens the warehouse list and hands the bill's tables,
 * sources and field lists to ShowStockBill. The record hooks then run after the generic ones:
 * ZbOnNewRecord stamps the transfer type, and ZbBeforePost stops a post whose two warehouses are
 * the same and fills an empty type. SetBillKind keeps Label1 in step with the window title.
 */
#include "client/bills/StockTransfer.h"

#include "client/bills/BillRules.h"
#include "client/data/DataSet.h"
#include "client/data/MessageService.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

TfrmStockdb::TfrmStockdb(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmStockKind(data, rights, QStringLiteral("frmStockdb"), QStringLiteral("仓库调拨单"), parent)
{
    cmbDCC = AddWarehouse(QStringLiteral("调出仓"), "cmbDCC", "DCCID", "aDCCMC");
    cmbDRC = AddWarehouse(QStringLiteral("调入仓"), "cmbDRC", "DRCID", "aDRCMC");
    edtJSR = AddEmployee(QStringLiteral("经手人"), "edtJSR");
    edtBZ = AddHeaderField<DBEdit>(QStringLiteral("备  注"), "edtBZ", "BZ");
    AddItemColumns(QStringLiteral("品名"), QStringLiteral("规格"), false);
    DBGrid1->AddColumn(QStringLiteral("SL"), QString(), 70);
    DBGrid1->AddColumn(QStringLiteral("DJ"), QStringLiteral("价格"), 80);
    DBGrid1->AddColumn(QStringLiteral("cJE"), QString(), 100)->SetReadOnly(true);
    // The source bill's number is loaded with the lines but stays out of sight.
    DBGrid1->AddColumn(QStringLiteral("SRCNO"), QStringLiteral("引用单据"), 90)->SetVisible(false);
    // The call is qualified, so the override below does not run during construction and Label1 is
    // not touched yet.
    TfrmStockKind::SetBillKind(QStringLiteral("ckdb"));
}

QString TfrmStockdb::LineStatement(qint64 headerId)
{
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from "
                          "CKDB M, HP H, M inner join H on M.HPID=H.ID where ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

void TfrmStockdb::SetBillKind(const QString &kind)
{
    TfrmStockKind::SetBillKind(kind);
    // The label copies whatever window title the window has once the base has taken the new kind.
    Label1->setText(windowTitle());
}

void TfrmStockdb::FormShow()
{
    OpenList("Ck");
    // The sixth string pairs header fields with line fields, for example ID with ZBID. The last
    // string lists the header fields a bill must have.
    ShowStockBill({"sCkdbzb",
                   "sCkdb",
                   "CKDBZB",
                   "CKDB",
                   "mnuCkdb",
                   "ID,ZBID; RQ,RQ; DCCID,DCCID; DRCID,DRCID;DJBH,DJBH",
                   "DJBH; RQ; DCCID; DRCID;JSR"});
    // The kind is compared exactly, so a kind of "CKDB" leaves the button shown.
    if (BillKind() == u"ckdb") {
        // a button in a tool bar is hidden through the bar's action for it
        const auto actions = ToolBar1->actions();
        for (QAction *action : actions) {
            if (ToolBar1->widgetForAction(action) == btnOther)
                action->setVisible(false);
        }
    }
}

void TfrmStockdb::ZbOnNewRecord(DataSet &dataSet)
{
    TfrmStockKind::ZbOnNewRecord(dataSet);
    if (BillKind() == u"CKDB")
        dataSet.FieldByName(QStringLiteral("DBTYPE"))->SetAsString(QStringLiteral("CKDB"));
}

void TfrmStockdb::ZbBeforePost(DataSet &dataSet)
{
    // The generic checks run first; if they abort, the warehouse comparison never runs.
    TfrmStockKind::ZbBeforePost(dataSet);
    // Both IDs are compared as integers, so choosing warehouse 3 on both sides gives 3 == 3 and
    // stops the post.
    if (dataSet.FieldByName(QStringLiteral("DCCID"))->AsInteger()
        == dataSet.FieldByName(QStringLiteral("DRCID"))->AsInteger()) {
        MessageService::instance().warning(QStringLiteral(
                                               "'调出仓'与'调入仓'不能相同, 请重新录入!"),
                                           QString::fromUtf8(BillRules::InputErrorCaption));
        cmbDCC->setFocus();
        // Abort ends the post after the warning, with the cursor already placed on 调出仓 so it can
        // be changed.
        Abort();
    }
    // DBTYPE is the code of the transfer's ledger rows: a transfer begun
    // outside its list ("ckdb") still posts as the one transfer kind there
    // is, never with an empty code that no report names.
    Field *type = dataSet.FieldByName(QStringLiteral("DBTYPE"));
    // A code of blanks only counts as empty, so it is replaced as well.
    if (type->AsString().trimmed().isEmpty())
        type->SetAsString(QStringLiteral("CKDB"));
}
