/*
 * Runs the retail sale list. The constructor binds the grid to the sLskdzb dataset and adds the
 * audit actions. OpenDataSet rebuilds the list's SQL from ListStatement, an optional date range
 * and StatusFilter before reopening. SetButton decides whether those actions show and can be used.
 * The audit actions and deletion both act on the sale at the list's current row: auditing hands it
 * to BillAudit through currentSale, and deleting removes it by its bill number.
 */
#include "client/pos/LskdWork.h"

#include "client/bills/BillAudit.h"
#include "client/bills/BillSettings.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/DateRanges.h"
#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/data/SocketConnection.h"
#include "client/pos/LsOut.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QToolBar>
#include <QToolButton>

TfrmLskdWork::TfrmLskdWork(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDczb(data, rights, parent)
{
    setObjectName(QStringLiteral("frmLskdWork"));
    setWindowTitle(QStringLiteral("POS单总表"));
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("sLskdzb")));
    // Adds a grid column bound to the field and returns it so a caller can go on to set its
    // display format; ID and uFlag are added hidden, so their values are in the grid without being
    // shown.
    const auto column = [this](const char *field, const QString &title, bool visible = true) {
        GridColumn *added = DBGrid1->AddColumn(QString::fromLatin1(field), title);
        added->SetVisible(visible);
        return added;
    };
    column("DJBH", QStringLiteral("单号"));
    column("RQ", QStringLiteral("日期"));
    column("VIPName", QStringLiteral("会员"));
    column("aCKMC", QStringLiteral("仓库"));
    column("YWY", QStringLiteral("收银员"));
    column("JE", QStringLiteral("金额"))->SetDisplayFormat(QStringLiteral("0.00"));
    column("ID", QString(), false);
    column("uFlag", QStringLiteral("是否审核"), false);

    aAudit = new QAction(QStringLiteral("审核"), this);
    aAudit->setObjectName(QStringLiteral("aAudit"));
    aUnAudit = new QAction(QStringLiteral("反审"), this);
    aUnAudit->setObjectName(QStringLiteral("aUnAudit"));
    ToolBar1->addAction(aAudit);
    ToolBar1->addAction(aUnAudit);
    // Both actions run their execute method inside ReportFailures rather than calling it directly
    // from the slot.
    connect(aAudit, &QAction::triggered, this, [this] {
        ReportFailures([this] { aAuditExecute(); });
    });
    connect(aUnAudit, &QAction::triggered, this, [this] {
        ReportFailures([this] { aUnAuditExecute(); });
    });
}

// YSJE1 is the whole amount JE for a cash sale (XSLX=1) and YSJE otherwise, and MSJE is what is
// left unpaid, e.g. XSLX=2, JE=80, YSJE=50 gives YSJE1=50 and MSJE=30. The condition follows
// "where 1=1", so an empty one still leaves valid SQL, and each condition must begin with " and".
QString TfrmLskdWork::ListStatement(const QString &condition)
{
    return QStringLiteral(
               " select M.*, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE,  "
               "switch(XSLX=1,'现款', XSLX=2,'挂帐') as aXSLX,  switch(FPLX=1,'收据', "
               "FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX,  K.BH as aKHBH, K.MC as "
               "aKHMC,PriceLevel, C.MC as aCKMC,  V.VIPName,  S.MC as aSFKFSMC, H.MC as aZHMC  "
               "from LSKDZB M,KH K,CK C, SFKFS S, ZH H,VIP V,  M left join K on M.KHID = K.ID,  "
               "M left join V on M.VIPID=V.ID,  M left join C on M.CKID = C.ID,  M left join S "
               "on M.SFKFSID = S.ID,  M left join H on M.ZHID = H.ID ")
           + QStringLiteral(" where 1=1 ") + condition + QStringLiteral(" ")
           + QStringLiteral(" order by M.DJBH");
}

void TfrmLskdWork::FormShow()
{
    // These are the till's rights rather than this list's; SetButton takes CanAudit and CanUnAudit
    // from them.
    m_saleRights = Rights().LoadWindowRights(QStringLiteral("mnuLskd"));
    TfrmComDczb::FormShow();
    // Sales are made at the till, not here.
    aNew->setVisible(false);
    btnNew->hide();
    btnDel->show();
}

void TfrmLskdWork::OpenDataSet()
{
    if (!ListDataSet)
        return;
    QString condition;
    // The date range applies only while the box is ticked; StatusFilter is appended in every case.
    // The dataset is closed before its command text changes.
    if (chkDate->isChecked())
        condition = DateRangeCondition(true, dtpBegin->date(), dtpEnd->date());
    ListDataSet->Close();
    ListDataSet->SetCommandText(ListStatement(condition + StatusFilter));
    TfrmComDczb::OpenDataSet();
}

void TfrmLskdWork::SetButton()
{
    TfrmComDczb::SetButton();
    if (!aAudit)
        return;
    // With one level the till posts at F9; with more the list finishes the audit.
    const bool levels = Rights().AuditLevelCount() > 1;
    // The actions also need an open list with at least one sale, because they act on the current
    // row.
    const bool rows = ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty();
    aAudit->setVisible(levels);
    aUnAudit->setVisible(levels);
    aAudit->setEnabled(levels && rows && m_saleRights.CanAudit);
    aUnAudit->setEnabled(levels && rows && m_saleRights.CanUnAudit);
}

// Describes the current sale to BillAudit: LSKDZB as header and LSKD as lines, rights under
// mnuLskd, and header-to-line field pairs as "header,line" separated by semicolons. Because Header
// is the list's own dataset, its current row is the sale that gets audited.
TBillContext TfrmLskdWork::currentSale() const
{
    TBillContext sale;
    sale.Config.strZbTable = QStringLiteral("LSKDZB");
    sale.Config.strMxDetailTables = QStringLiteral("LSKD");
    sale.Config.FObjectName = QStringLiteral("mnuLskd");
    sale.Config.strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    sale.Config.Normalise();
    sale.WindowName = QStringLiteral("frmLsOut");
    sale.Caption = QStringLiteral("收银台");
    sale.Header = ListDataSet;
    sale.Lines = Data().dataSet(QStringLiteral("Lskd"));
    return sale;
}

void TfrmLskdWork::aAuditExecute()
{
    // The method is public and can be called without the action, so it repeats the check for the
    // enabled state that SetButton set.
    if (!aAudit->isEnabled())
        return;
    BillAudit(Data(), currentSale(), TBillSettings::From(Rights()), MessageService::instance())
        .Audit(true);
    // The buttons are refreshed afterwards, since the audit may have changed the current sale.
    SetButton();
}

void TfrmLskdWork::aUnAuditExecute()
{
    if (!aUnAudit->isEnabled())
        return;
    BillAudit(Data(), currentSale(), TBillSettings::From(Rights()), MessageService::instance())
        .UnAudit();
    SetButton();
}

TfrmComDj *TfrmLskdWork::CreateBillWindow()
{
    // A sale opened from the list shows in the till in view-only mode.
    auto *till = new TfrmLsOut(Data(), Rights());
    till->FView = true;
    return till;
}

void TfrmLskdWork::aDelExecute()
{
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty())
        return;
    MessageService &messages = MessageService::instance();
    // Nothing is deleted unless the user answers Yes; No is the default answer.
    if (messages.question(QStringLiteral("确定要删除此项资料吗?"),
                          QStringLiteral("资料删除"),
                          {MessageService::Button::Yes, MessageService::Button::No},
                          MessageService::Button::No)
        != MessageService::Button::Yes)
        return;
    // All three deletes are keyed on the quoted bill number and run in the order lines, ledger
    // rows, then header.
    const QString number = QuotedSql(ListDataSet->FieldByName(QStringLiteral("DJBH"))->AsString());
    // Lines, ledger rows and header.
    QStringList statements;
    for (const char *table : {"LSKD", "Inv_ItemList", "LSKDZB"})
        statements << QStringLiteral(" Delete FROM  ") + QLatin1String(table)
                          + QStringLiteral("  where DJBH= ") + number;
    DeleteCurrentBill(statements);
}
