/*
 * Three sales report windows: gross profit per customer, gross profit per sales line, and member
 * consumption lines. The two gross-profit windows share the customer and item conditions and build
 * their SQL from the audit levels and ConditionText(true). The member report instead passes the
 * two dates and the chosen card number and member name. A double-click on a customer in the
 * summary drills into the detail with that one customer set. A double-click on a detail row opens
 * its bill through the inherited handler.
 */
#include "client/reports/RptSales.h"

#include "client/data/SharedUtilities.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportSql.h"
#include "client/ui/GridColumn.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

void addCustomerConditions(TFrmRptModal &window)
{
    window.AddButtonEdit(QStringLiteral("客  户："), QStringLiteral("RzButtonEdit_KH"));
    window.AddComboBox(QStringLiteral("货  品："), QStringLiteral("CombItem"));
}

} // namespace

// --- 销售毛利汇总表

TFrmRptXSMLHZ::TFrmRptXSMLHZ(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setWindowTitle(QStringLiteral("销售毛利汇总表"));
    addCustomerConditions(*this);
    AddColumn(QStringLiteral("KHBH"), QStringLiteral("客户编号"));
    AddColumn(QStringLiteral("KHMC"), QStringLiteral("客户名称"));
    AddColumn(QStringLiteral("JEA"), QStringLiteral("销售收入"));
    AddColumn(QStringLiteral("JE_JJ"), QStringLiteral("销售成本"));
    AddColumn(QStringLiteral("JE_ML"), QStringLiteral("销售毛利"));
}

void TFrmRptXSMLHZ::Run()
{
    SetSql(ReportSql::GrossProfitSummary(ReportCatalogue::AuditLevels(*this), ConditionText(true)));
    RunQuery();
}

void TFrmRptXSMLHZ::GridDoubleClicked(int row)
{
    if (RowCount() == 0 || row < 0)
        return;
    // The customer's ID alone, not a bracketed list: the detail's condition
    // is then " and K.Id = " + the ID.
    const QVariant id = Value(row, QStringLiteral("KHID"));
    // An empty title lets the detail keep its own caption, and the base SetBillType still runs it
    // because DrillDown opened it. For ID 57 and a name X the assignment reads
    // "RzButtonEdit_KH:57|X"; a null KHID leaves the hint part empty.
    DrillDown(QStringLiteral("TFrmRptXSMLMX"),
              QString(),
              QStringLiteral("RzButtonEdit_KH:") + (id.isNull() ? QString() : VariantToText(id))
                  + QLatin1Char('|') + Value(row, QStringLiteral("KHMC")).toString());
}

// --- 销售毛利明细表

TFrmRptXSMLMX::TFrmRptXSMLMX(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setWindowTitle(QStringLiteral("销售毛利明细表"));
    addCustomerConditions(*this);
    AddColumn(QStringLiteral("KHMC"), QStringLiteral("客户名称"));
    AddColumn(QStringLiteral("RQ"), QStringLiteral("开单日期"));
    AddColumn(QStringLiteral("DH"), QStringLiteral("单号"));
    // LX stays in the rows though its column is hidden: the inherited double-click reads it to
    // choose the bill kind, which applies here since the caption holds 明细.
    AddColumn(QStringLiteral("LX"), QStringLiteral("销售类型"), false);
    AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"));
    AddColumn(QStringLiteral("PM"), QStringLiteral("品名"));
    AddColumn(QStringLiteral("SL"), QStringLiteral("数量"));
    AddColumn(QStringLiteral("DJ"), QStringLiteral("单价"));
    AddColumn(QStringLiteral("NZK"), QStringLiteral("折扣"));
    AddColumn(QStringLiteral("JEA"), QStringLiteral("销售收入"));
    AddColumn(QStringLiteral("CBDJ"), QStringLiteral("成本单价"));
    AddColumn(QStringLiteral("JE_JJ"), QStringLiteral("销售成本"));
    AddColumn(QStringLiteral("JE_ML"), QStringLiteral("销售毛利"));
}

void TFrmRptXSMLMX::Run()
{
    SetSql(ReportSql::GrossProfitDetail(ReportCatalogue::AuditLevels(*this), ConditionText(true)));
    RunQuery();
}

// --- 会员消费明细表

TFrmRptXSVIPMX::TFrmRptXSVIPMX(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setWindowTitle(QStringLiteral("会员消费明细表"));
    AddComboBox(QStringLiteral("会员卡号："), QStringLiteral("CombVIPCardID"));
    AddComboBox(QStringLiteral("会员名称："), QStringLiteral("CombVIPName"));
    AddColumn(QStringLiteral("rq"), QStringLiteral("日期"));
    AddColumn(QStringLiteral("VIPCardID"), QStringLiteral("会员卡号"));
    AddColumn(QStringLiteral("VIPName"), QStringLiteral("会员名称"));
    AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"));
    AddColumn(QStringLiteral("PM"), QStringLiteral("货品名称"));
    AddColumn(QStringLiteral("GG"), QStringLiteral("型号规格"));
    AddColumn(QStringLiteral("SL"), QStringLiteral("数量"), true, true);
    AddColumn(QStringLiteral("DJ"), QStringLiteral("单价"));
    AddColumn(QStringLiteral("NZK"), QStringLiteral("折扣"));
    AddColumn(QStringLiteral("XSJE"), QStringLiteral("销售金额"), true, true);
    // Cost is summed in the footer but hidden by default.
    AddColumn(QStringLiteral("CBJE"), QStringLiteral("销售成本"), false, true);
    // The display format is set on the column AddColumn returns; this column is visible and
    // summed.
    AddColumn(QStringLiteral("XSMLJE"), QStringLiteral("销售毛利"), true, true)
        ->SetDisplayFormat(QStringLiteral("0.00"));
    AddColumn(QStringLiteral("CK"), QStringLiteral("仓库"));
    AddColumn(QStringLiteral("CBDJ"), QStringLiteral("成本单价"))
        ->SetDisplayFormat(QStringLiteral("0.0"));
}

void TFrmRptXSVIPMX::Run()
{
    // ConditionText plays no part here: only the two dates and the two combos' chosen values reach
    // the SQL, so no other panel control changes the result.
    SetSql(ReportSql::MemberConsumption(dtpFrom->date(),
                                        dtpTo->date(),
                                        ReportCatalogue::Chosen(
                                            Condition<QComboBox>(QStringLiteral("CombVIPCardID"))),
                                        ReportCatalogue::Chosen(
                                            Condition<QComboBox>(QStringLiteral("CombVIPName")))));
    RunQuery();
}

void TFrmRptXSVIPMX::GridDoubleClicked(int row)
{
    // The override is needed: the caption holds 明细, so otherwise the base would try to open a bill
    // by LX.
    Q_UNUSED(row); // its rows open no bill
}
