/*
 * Two purchase report windows built on the report query window: a summary per item and a detail of
 * receipt lines. Each constructor adds its condition controls and columns. Each Run hands the
 * audit levels and ConditionText(true) to the report SQL builder, then calls RunQuery. A
 * double-click on a summary row drills down into the detail window under the title 货品采购明细表. The
 * detail's SetBillType then rebuilds its columns item-first and orders by item and date, before
 * the base stores the title and runs.
 */
#include "client/reports/RptPurchase.h"

#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportSql.h"
#include "client/ui/DBGridEh.h"

namespace {

// The title that turns 采购明细表 into the item report: the summary passes it on drill-down, and
// TFrmRptCGMX::SetBillType compares against it.
const QString itemReport = QStringLiteral("货品采购明细表");

void addItemConditions(TFrmRptModal &window)
{
    window.AddComboBox(QStringLiteral("货  品："), QStringLiteral("CombItem"));
    window.AddComboBox(QStringLiteral("货品类别："), QStringLiteral("CombItemType"));
    window.AddButtonEdit(QStringLiteral("货品信息："), QStringLiteral("RzButtonEdit_ItemInfor"));
}

} // namespace

// --- 货品采购汇总表

TFrmRptCGHZ::TFrmRptCGHZ(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setWindowTitle(QStringLiteral("货品采购汇总表"));
    AddComboBox(QStringLiteral("供应商："), QStringLiteral("CombVendor"));
    addItemConditions(*this);
    AddColumn(QStringLiteral("TypeName"), QStringLiteral("货品类别"));
    AddColumn(QStringLiteral("bh"), QStringLiteral("货品编号"));
    AddColumn(QStringLiteral("pm"), QStringLiteral("品名"));
    AddColumn(QStringLiteral("GG"), QStringLiteral("规格"));
    AddColumn(QStringLiteral("DW"), QStringLiteral("单位"));
    AddColumn(QStringLiteral("SL"), QStringLiteral("数量"));
    AddColumn(QStringLiteral("JEA"), QStringLiteral("进货金额"));
    AddColumn(QStringLiteral("JEB"), QStringLiteral("进货税额"));
    AddColumn(QStringLiteral("JEC"), QStringLiteral("价税合计"));
}

void TFrmRptCGHZ::Run()
{
    SetSql(ReportSql::PurchaseSummary(ReportCatalogue::AuditLevels(*this), ConditionText(true)));
    RunQuery();
}

void TFrmRptCGHZ::GridDoubleClicked(int row)
{
    if (RowCount() == 0 || row < 0)
        return;
    // The item's name goes into the detail's CombItem combo, while DrillDown copies the dates and
    // the other same-named conditions (CombItemType, RzButtonEdit_ItemInfor).
    DrillDown(QStringLiteral("TFrmRptCGMX"),
              itemReport,
              QStringLiteral("CombItem:") + Value(row, QStringLiteral("PM")).toString());
}

// --- 采购明细表

TFrmRptCGMX::TFrmRptCGMX(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setWindowTitle(QStringLiteral("采购明细表"));
    AddButtonEdit(QStringLiteral("供应商："), QStringLiteral("RzButtonEdit_GYS"));
    addItemConditions(*this);
    makeColumns(false);
}

void TFrmRptCGMX::makeColumns(bool itemFirst)
{
    // Clearing first lets SetBillType rebuild the columns without the earlier set staying in front
    // of them.
    DBGridEh1->ClearColumns();
    if (itemFirst) {
        AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"));
        AddColumn(QStringLiteral("PM"), QStringLiteral("品名"));
        AddColumn(QStringLiteral("GG"), QStringLiteral("规格"));
        AddColumn(QStringLiteral("GYSMC"), QStringLiteral("供应商名称"));
    } else {
        AddColumn(QStringLiteral("GYSMC"), QStringLiteral("供应商名称"));
        AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"));
        AddColumn(QStringLiteral("PM"), QStringLiteral("品名"));
        AddColumn(QStringLiteral("GG"), QStringLiteral("规格"));
    }
    AddColumn(QStringLiteral("LX"), QStringLiteral("类型"));
    AddColumn(QStringLiteral("RQ"), QStringLiteral("开单日期"));
    AddColumn(QStringLiteral("DH"), QStringLiteral("单号"));
    AddColumn(QStringLiteral("DJ"), QStringLiteral("单价"));
    AddColumn(QStringLiteral("SL"), QStringLiteral("数量"));
    AddColumn(QStringLiteral("NSL"), QStringLiteral("税率"));
    AddColumn(QStringLiteral("JEA"), QStringLiteral("进货金额"));
    AddColumn(QStringLiteral("JEB"), QStringLiteral("进货税额"));
    AddColumn(QStringLiteral("JEC"), QStringLiteral("价税合计"));
}

void TFrmRptCGMX::SetBillType(const QString &title)
{
    // The caption check makes the switch happen once, so a later drill-down into a window already
    // showing the item report leaves its columns and ordering alone. It comes before the base call
    // because a drilled-down window runs inside that call, and Run must already see m_ordering.
    if (title == itemReport && windowTitle() != itemReport) {
        // The window list follows the caption.
        setWindowTitle(itemReport);
        m_ordering = QStringLiteral(" order by BH,RQ");
        makeColumns(true);
    }
    TFrmRptModal::SetBillType(title);
}

void TFrmRptCGMX::Run()
{
    SetSql(ReportSql::PurchaseDetail(ReportCatalogue::AuditLevels(*this),
                                     ConditionText(true),
                                     m_ordering));
    RunQuery();
}
