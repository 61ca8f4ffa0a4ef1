/*
 * Three stock report windows: a stock ledger summary per item, a stock ledger detail per bill
 * line, and an alarm list of items outside their stock limits. The two ledgers share the
 * item-number and item-info conditions. The summary adds a button that runs
 * StockLedger::RecomputeRequisitionTotals inside one transaction, and its double-click drills into
 * the detail for the row's item number. Each StyleCell calls the base first, then either
 * ReportCatalogue::HideZero or its own colour rules.
 */
#include "client/reports/RptStock.h"

#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SocketConnection.h"
#include "client/data/StockLedger.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportSql.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/workspace/BillOpening.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using ReportCatalogue::HideZero;

namespace {

// Values of ZBID_BH that mark the opening and closing balance rows instead of a bill number.
const QString opening = QStringLiteral("期初结存");
const QString closing = QStringLiteral("期末结存");

// The item conditions both stock ledgers offer.
void addItemConditions(TFrmRptModal &window)
{
    // Editable, so an item number can be typed as well as picked.
    window.AddButtonEdit(QStringLiteral("货品编号："), QStringLiteral("RzButtonEdit_ItemNO"))
        ->SetReadOnly(false);
    window.AddButtonEdit(QStringLiteral("货品信息："), QStringLiteral("RzButtonEdit_ItemInfor"));
}

} // namespace

// --- 库存总帐

TFrmRPTCkkcHz::TFrmRPTCkkcHz(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setWindowTitle(QStringLiteral("库存总帐"));
    AddComboBox(QStringLiteral("货品类别："), QStringLiteral("CombItemType"));
    AddComboBox(QStringLiteral("货品名称："), QStringLiteral("CombItem"));
    AddButtonEdit(QStringLiteral("仓  库："), QStringLiteral("RzButtonEdit_Stock"));
    addItemConditions(*this);
    btnCalcCost = new QPushButton(QStringLiteral("计算成本价格"));
    btnCalcCost->setObjectName(QStringLiteral("btnCalcCost"));
    AddCondition(QString(), btnCalcCost);
    connect(btnCalcCost, &QPushButton::clicked, this, [this] { CalcCostExecute(); });

    AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"));
    AddColumn(QStringLiteral("PM"), QStringLiteral("品名"));
    AddColumn(QStringLiteral("GG"), QStringLiteral("规格"));
    AddColumn(QStringLiteral("DW"), QStringLiteral("单位"));
    AddColumn(QStringLiteral("TypeName"), QStringLiteral("货品类别"));
    // All eight quantity and amount columns sum in the footer, and the 组|列 titles group them under
    // the four period headings.
    for (const auto &[field, title] : {std::pair{"SLA", "期初结存|数量"},
                                       {"JEA", "期初结存|金额"},
                                       {"SLB", "本期收入|数量"},
                                       {"JEB", "本期收入|金额"},
                                       {"SLC", "本期发出|数量"},
                                       {"JEC", "本期发出|金额"},
                                       {"SLD", "期末结存|数量"},
                                       {"JED", "期末结存|金额"}})
        AddColumn(QString::fromLatin1(field), QString::fromUtf8(title), true, true);
}

void TFrmRPTCkkcHz::Run()
{
    // ConditionText(false) has no from-date condition, so the panel conditions reach everything up
    // to the to-date; the from-date goes to the builder separately.
    SetSql(ReportSql::StockSummary(dtpFrom->date(), ConditionText(false)));
    RunQuery();
}

void TFrmRPTCkkcHz::StyleCell(int row, const QString &field, CellStyle &style)
{
    TFrmRptModal::StyleCell(row, field, style);
    HideZero(*this, row, field, style);
}

void TFrmRPTCkkcHz::GridDoubleClicked(int row)
{
    if (RowCount() == 0 || row < 0)
        return;
    // The row's item number goes into the target's typed-in item edit, and DrillDown copies the
    // dates and the same-named controls (RzButtonEdit_Stock, CombItemType, CombItem,
    // RzButtonEdit_ItemInfor).
    DrillDown(QStringLiteral("TFrmRPTCkMx"),
              QString(),
              QStringLiteral("RzButtonEdit_ItemNO:") + Value(row, QStringLiteral("BH")).toString());
}

void TFrmRPTCkkcHz::CalcCostExecute()
{
    const bool done = Handle([this] {
        TData &data = Data();
        // Every total or none: another client never sees half of them, and
        // a connection lost on the way changes nothing.
        TransactionScope transaction(data.cn);
        StockLedger::RecomputeRequisitionTotals(data, data.Tmp);
        transaction.Commit();
    });
    // Handle returns false after telling the user about a failed request, so success is announced
    // only once the commit was reached.
    if (done)
        MessageService::instance().information(QStringLiteral("重新计算成本成功！"));
}

// --- 库存明细帐

TFrmRPTCkMx::TFrmRPTCkMx(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setWindowTitle(QStringLiteral("库存明细帐"));
    AddButtonEdit(QStringLiteral("仓  库："), QStringLiteral("RzButtonEdit_Stock"));
    AddComboBox(QStringLiteral("货品类别："), QStringLiteral("CombItemType"));
    AddComboBox(QStringLiteral("货品名称："), QStringLiteral("CombItem"));
    addItemConditions(*this);
    chkMovedOnly = new QCheckBox(QStringLiteral("只显示本期有入库出库的数据"));
    chkMovedOnly->setObjectName(QStringLiteral("chkMovedOnly"));
    AddCondition(QString(), chkMovedOnly);

    AddColumn(QStringLiteral("BHPM"), QStringLiteral("货品"));
    AddColumn(QStringLiteral("ZBID_BH"), QStringLiteral("单据编号"));
    AddColumn(QStringLiteral("LX"), QStringLiteral("单据类型"));
    AddColumn(QStringLiteral("GG"), QStringLiteral("规格"));
    AddColumn(QStringLiteral("RQ"), QStringLiteral("开单日期"));
    struct Column
    {
        const char *field;
        const char *title;
        bool sum;
    };
    // The flag decides only the explicit footers: unit prices never sum. Fields holding JE sum
    // anyway unless their column's tag is 1, so JEC and JED still get footers.
    for (const Column &c : {Column{"SLA", "期初结存|数量", true},
                            Column{"DJA", "期初结存|单价", false},
                            Column{"JEA", "期初结存|金额", true},
                            Column{"SLB", "本期收入|数量", true},
                            Column{"DJB", "本期收入|单价", false},
                            Column{"JEB", "本期收入|金额", true},
                            Column{"SLC", "本期发出|数量", true},
                            Column{"DJC", "本期发出|单价", false},
                            Column{"JEC", "本期发出|金额", false},
                            Column{"SLD", "期末结存|数量", false},
                            Column{"DJD", "期末结存|单价", false},
                            Column{"JED", "期末结存|金额", false}})
        AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), true, c.sum);
    AddColumn(QStringLiteral("TypeName"), QStringLiteral("货品类别"), false);
    AddColumn(QStringLiteral("PM"), QStringLiteral("品名"), false);
    AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"), false);
}

void TFrmRPTCkMx::Run()
{
    // The creation steps set the column footers, so they must run first; otherwise the first show
    // would put back the JED sum that is cleared here.
    EnsureCreated();
    // The closing amounts are running balances: a sum of them means nothing.
    if (GridColumn *column = DBGridEh1->ColumnByFieldName(QStringLiteral("JED")))
        column->SetFooterValueType(FooterValueType::None);
    ReportSql::StockDetailInput input;
    // upToTo carries no from-date condition and covers everything before and within the period;
    // fromTo bounds it to the period itself.
    input.upToTo = ConditionText(false);
    input.fromTo = ConditionText(true);
    input.panel = ReportCatalogue::PanelConditions(*this);
    input.from = dtpFrom->date();
    input.to = dtpTo->date();
    input.movementsOnly = chkMovedOnly->isChecked();
    SetSql(ReportSql::StockDetail(input));
    RunQuery();
}

void TFrmRPTCkMx::StyleCell(int row, const QString &field, CellStyle &style)
{
    TFrmRptModal::StyleCell(row, field, style);
    const QString kind = Value(row, QStringLiteral("ZBID_BH")).toString();
    const auto in = [&field](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Each kind of row keeps the figures it is about.
    if (kind == opening && in({"SLA", "DJA", "JEA"}))
        return;
    if (!kind.isEmpty() && kind != opening && in({"SLD", "DJD", "JED"}))
        return;
    HideZero(*this, row, field, style);
}

void TFrmRPTCkMx::GridDoubleClicked(int row)
{
    if (RowCount() == 0 || row < 0)
        return;
    const QString number = Value(row, QStringLiteral("ZBID_BH")).toString();
    // Empty, opening and closing rows stand for no bill.
    if (number.isEmpty() || number == opening || number == closing)
        return;
    // The bill's ID is its number without the two letters of its kind.
    BillOpening::Open(Value(row, QStringLiteral("LX")).toString(), number.mid(2));
}

// --- 库存报警明细表

TFrmRPTCkkcBj::TFrmRPTCkkcBj(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{
    setWindowTitle(QStringLiteral("库存报警明细表"));
    AddComboBox(QStringLiteral("货  品："), QStringLiteral("CombItem"));
    AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"));
    AddColumn(QStringLiteral("PM"), QStringLiteral("品名"));
    AddColumn(QStringLiteral("GG"), QStringLiteral("规格"));
    AddColumn(QStringLiteral("DW"), QStringLiteral("单位"));
    AddColumn(QStringLiteral("XX"), QStringLiteral("最高库存"));
    AddColumn(QStringLiteral("Qty"), QStringLiteral("现在库存"));
    AddColumn(QStringLiteral("SX"), QStringLiteral("最低库存"));
}

void TFrmRPTCkkcBj::Run()
{
    // The stock is today's: the date range plays no part.
    SetSql(ReportSql::StockAlarm(
        ReportCatalogue::Chosen(Condition<QComboBox>(QStringLiteral("CombItem")))));
    RunQuery();
}

void TFrmRPTCkkcBj::StyleCell(int row, const QString &field, CellStyle &style)
{
    TFrmRptModal::StyleCell(row, field, style);
    const double minimum = Value(row, QStringLiteral("SX")).toDouble();
    const double stock = Value(row, QStringLiteral("Qty")).toDouble();
    const double maximum = Value(row, QStringLiteral("XX")).toDouble();
    if (minimum <= 0)
        return;
    if (minimum > stock)
        style.text = QColor(Qt::red);
    else if (stock > maximum)
        style.text = QColor(Qt::blue);
}

void TFrmRPTCkkcBj::GridDoubleClicked(int row)
{
    // The override stops the base, which would look for a bill because the caption holds 明细.
    Q_UNUSED(row); // an alarm row names no bill
}
