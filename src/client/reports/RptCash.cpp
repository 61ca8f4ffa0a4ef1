/*
 * Provides the four cash and income/expense report windows over a shared base. When FormCreate
 * runs, the base fills the account and category combos from ZH and SRZCLB for the windows that
 * have them. It turns the names picked there back into IDs with a query on the shared Tmp dataset.
 * Each window's constructor adds its condition combos and grid columns. Run passes the audit
 * levels, the two dates, the chosen type and the resolved IDs to ReportSql, sets that text and
 * runs it. The income/expense summary drills into the detail window, passing the row's category
 * name as a condition.
 */
#include "client/reports/RptCash.h"

#include "client/data/DataModule.h"
#include "client/data/ReferenceCheck.h"
#include "client/data/SharedUtilities.h"
#include "client/reports/ReportCatalogue.h"
#include "client/reports/ReportSql.h"
#include "client/reports/RptConditions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSignalBlocker>

using ReportCatalogue::AuditLevels;
using ReportCatalogue::Chosen;

namespace {

const QString accounts = QStringLiteral("select MC from ZH order by MC");
const QString categories = QStringLiteral("select MC from SRZCLB order by MC ");

QStringList incomeTypes()
{
    // The all-entry comes first, then the two LX values that the income and expense view produces.
    return {RptConditions::AllText(), QStringLiteral("费用开支"), QStringLiteral("其它收入")};
}

} // namespace

// --- what the money reports share

TFrmRptCashBase::TFrmRptCashBase(TWorkspace &workspace, QWidget *parent)
    : TFrmRptModal(workspace, parent)
{}

void TFrmRptCashBase::FormCreate()
{
    TFrmRptModal::FormCreate();
    // Only a window that added a combo gets it filled, so windows with just one of the two combos
    // share this step.
    if (Condition<QComboBox>(QStringLiteral("CombZH")))
        FillCombo(QStringLiteral("CombZH"), accounts);
    if (Condition<QComboBox>(QStringLiteral("CombLB")))
        FillCombo(QStringLiteral("CombLB"), categories);
}

QComboBox *TFrmRptCashBase::AddFixedCombo(const QString &label,
                                          const QString &name,
                                          const QStringList &items)
{
    QComboBox *combo = AddComboBox(label, name, items);
    // Index -1 and empty text leave the combo with nothing chosen until the user picks, instead of
    // starting on its first item.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    return combo;
}

void TFrmRptCashBase::FillCombo(const QString &name, const QString &sql)
{
    auto *combo = Condition<QComboBox>(name);
    // A missing combo, or one that already holds items, is left alone, so a second call adds no
    // duplicate rows.
    if (!combo || combo->count() > 0)
        return;
    Handle([&] {
        QStringList names;
        FillListFromSQL(names, sql, Data().Tmp);
        // The text present before the fill is saved and put back afterwards, with signals blocked,
        // because adding the first items can change the current text. A value already set in the
        // combo therefore survives the fill.
        const QString typed = combo->currentText();
        const QSignalBlocker blocker(combo);
        // The all-entry leads the list, ahead of the names in the order the query returns them (by
        // MC).
        combo->addItem(RptConditions::AllText());
        combo->addItems(names);
        combo->setEditText(typed);
    });
}

int TFrmRptCashBase::idByName(const QString &comboName, const QString &sql, int unknown)
{
    const QString name = Chosen(Condition<QComboBox>(comboName));
    // An empty choice gives 0, which the SQL builders read as every account or every category.
    if (name.isEmpty())
        return 0;
    // id starts at unknown and changes only when the query returns a row. The first field of the
    // first row is taken, so a name held by two rows resolves to whichever row comes first.
    int id = unknown;
    Handle([&] {
        DataSet *tmp = Data().Tmp;
        // Tmp is shared, so it is closed before the new command text is set and closed again after
        // reading.
        tmp->Close();
        // The chosen name goes into the statement as a quoted literal through QuotedSql.
        tmp->SetCommandText(sql + QuotedSql(name));
        tmp->Open();
        if (!tmp->IsEmpty())
            id = tmp->Fields().first()->AsInteger();
        tmp->Close();
    });
    return id;
}

int TFrmRptCashBase::ChosenAccount()
{
    // A name that names no account selects no flows, not every account's.
    return idByName(QStringLiteral("CombZH"), QStringLiteral("select ID from ZH where MC = "), -1);
}

int TFrmRptCashBase::ChosenCategory()
{
    // An unknown category name gives 0, so the report then covers every category rather than none.
    return idByName(QStringLiteral("CombLB"),
                    QStringLiteral("select ID from SRZCLB where MC = "),
                    0);
}

// --- 现金银行总帐

TFrmRptXjyhHZ::TFrmRptXjyhHZ(TWorkspace &workspace, QWidget *parent)
    : TFrmRptCashBase(workspace, parent)
{
    setWindowTitle(QStringLiteral("现金银行总帐"));
    AddFixedCombo(QStringLiteral("业务类型："),
                  QStringLiteral("CombYWLX"),
                  ReportSql::AccountFlowTypes());
    AddComboBox(QStringLiteral("结算帐户："), QStringLiteral("CombZH"));
    AddColumn(QStringLiteral("MC"), QStringLiteral("帐户名称"));
    AddColumn(QStringLiteral("YHZH"), QStringLiteral("银行帐号"), false);
    AddColumn(QStringLiteral("JEA"), QStringLiteral("期初余额"));
    AddColumn(QStringLiteral("JEB"), QStringLiteral("本期收入"));
    AddColumn(QStringLiteral("JEC"), QStringLiteral("本期支出"));
    AddColumn(QStringLiteral("JED"), QStringLiteral("期末余额"));
}

void TFrmRptXjyhHZ::Run()
{
    // The account name is resolved to its ID by a query before the report text is built, while the
    // business type goes in as text.
    SetSql(ReportSql::CashSummary(AuditLevels(*this),
                                  dtpFrom->date(),
                                  dtpTo->date(),
                                  Chosen(Condition<QComboBox>(QStringLiteral("CombYWLX"))),
                                  ChosenAccount()));
    RunQuery();
}

void TFrmRptXjyhHZ::GridDoubleClicked(int row)
{
    Q_UNUSED(row); // an account row names no bill
}

// --- 现金银行明细帐

TFrmRptSzLsz::TFrmRptSzLsz(TWorkspace &workspace, QWidget *parent)
    : TFrmRptCashBase(workspace, parent)
{
    setWindowTitle(QStringLiteral("现金银行明细帐"));
    AddFixedCombo(QStringLiteral("业务类型："),
                  QStringLiteral("CombYWLX"),
                  ReportSql::AccountFlowTypes());
    AddComboBox(QStringLiteral("结算帐户："), QStringLiteral("CombZH"));
    AddColumn(QStringLiteral("ZHMC"), QStringLiteral("结算账户"));
    AddColumn(QStringLiteral("LX"), QStringLiteral("业务类型"));
    AddColumn(QStringLiteral("RQ"), QStringLiteral("开单日期"));
    AddColumn(QStringLiteral("DH"), QStringLiteral("单号"));
    AddColumn(QStringLiteral("JEA"), QStringLiteral("收入"));
    AddColumn(QStringLiteral("JEB"), QStringLiteral("支出"));
    AddColumn(QStringLiteral("SFKFSMC"), QStringLiteral("收款/付款方式"), false);
}

void TFrmRptSzLsz::Run()
{
    SetSql(ReportSql::CashDetail(AuditLevels(*this),
                                 dtpFrom->date(),
                                 dtpTo->date(),
                                 Chosen(Condition<QComboBox>(QStringLiteral("CombYWLX"))),
                                 ChosenAccount()));
    RunQuery();
}

// --- 费用开支及其它收入汇总表

TFrmRptSzHZ::TFrmRptSzHZ(TWorkspace &workspace, QWidget *parent)
    : TFrmRptCashBase(workspace, parent)
{
    setWindowTitle(QStringLiteral("费用开支及其它收入汇总表"));
    AddComboBox(QStringLiteral("收支类别："), QStringLiteral("CombLB"));
    AddFixedCombo(QStringLiteral("业务类型："), QStringLiteral("CombLX"), incomeTypes());
    AddColumn(QStringLiteral("BH"), QStringLiteral("编号"));
    AddColumn(QStringLiteral("LX"), QStringLiteral("业务类型"));
    AddColumn(QStringLiteral("MC"), QStringLiteral("收入支出类别名称"));
    AddColumn(QStringLiteral("JEB"), QStringLiteral("收入金额"));
    AddColumn(QStringLiteral("JEA"), QStringLiteral("支出金额"));
}

void TFrmRptSzHZ::Run()
{
    SetSql(ReportSql::IncomeExpenseSummary(AuditLevels(*this),
                                           ChosenCategory(),
                                           dtpFrom->date(),
                                           dtpTo->date(),
                                           Chosen(Condition<QComboBox>(QStringLiteral("CombLX")))));
    RunQuery();
}

void TFrmRptSzHZ::GridDoubleClicked(int row)
{
    // An empty grid, or no current row (-1), opens nothing.
    if (RowCount() == 0 || row < 0)
        return;
    // The detail window opens with CombLB set to the row's category name, which its own Run turns
    // back into an ID through ChosenCategory.
    DrillDown(QStringLiteral("TFrmRptSzMx"),
              QString(),
              QStringLiteral("CombLB:") + Value(row, QStringLiteral("MC")).toString());
}

// --- 费用开支及其它收入明细表

TFrmRptSzMx::TFrmRptSzMx(TWorkspace &workspace, QWidget *parent)
    : TFrmRptCashBase(workspace, parent)
{
    setWindowTitle(QStringLiteral("费用开支及其它收入明细表"));
    AddComboBox(QStringLiteral("收支类别："), QStringLiteral("CombLB"));
    AddFixedCombo(QStringLiteral("业务类型："), QStringLiteral("CombLX"), incomeTypes());
    AddComboBox(QStringLiteral("单位名称："), QStringLiteral("CombVender"));
    AddColumn(QStringLiteral("RQ"), QStringLiteral("记帐日期"));
    AddColumn(QStringLiteral("LX"), QStringLiteral("业务类型"));
    AddColumn(QStringLiteral("JSR"), QStringLiteral("经手人"));
    AddColumn(QStringLiteral("DH"), QStringLiteral("单号"));
    AddColumn(QStringLiteral("MC"), QStringLiteral("收入支出类别名称"));
    AddColumn(QStringLiteral("Vender"), QStringLiteral("单位名称"));
    AddColumn(QStringLiteral("JEB"), QStringLiteral("收入金额"));
    AddColumn(QStringLiteral("ZYB"), QStringLiteral("收入明细摘要"));
    AddColumn(QStringLiteral("JEA"), QStringLiteral("支出金额"));
    AddColumn(QStringLiteral("ZYA"), QStringLiteral("支出明细摘要"));
}

void TFrmRptSzMx::Run()
{
    // Unlike the category, the vender is not resolved to an ID; its text goes straight to the SQL
    // builder.
    SetSql(
        ReportSql::IncomeExpenseDetail(AuditLevels(*this),
                                       ChosenCategory(),
                                       dtpFrom->date(),
                                       dtpTo->date(),
                                       Chosen(Condition<QComboBox>(QStringLiteral("CombLX"))),
                                       Chosen(Condition<QComboBox>(QStringLiteral("CombVender")))));
    RunQuery();
}
