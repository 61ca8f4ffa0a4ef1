/*
 * Implements the common report window: a toolbar, a flowing condition panel and a read-only grid
 * over an in-memory table. A query runs on cdsQry. mdQry then opens through a TRptLoader that
 * copies every row of cdsQry, after which cdsQry is closed, and the grid sorts, filters and groups
 * on mdQry alone. Creation is deferred: EnsureCreated runs FormCreate once, on first show or first
 * run, to format columns, restore saved widths, hook the combos to fill on first drop-down and set
 * the dates. DrillDown opens another report window, copies this window's conditions into it,
 * applies one assignment and calls SetBillType, which runs it when m_drilledDown is set.
 */
#include "client/reports/RptModal.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/data/IniFile.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/ProcAllButton.h"
#include "client/reports/RptConditions.h"
#include "client/reports/RptLoader.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/FlowLayout.h"
#include "client/ui/GridExport.h"
#include "client/ui/GridPrinter.h"
#include "client/ui/WaitBox.h"
#include "client/workspace/BillOpening.h"
#include "client/workspace/WindowOpener.h"
#include "client/workspace/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A combo that reports its drop-down before the list opens, so that an
// empty list can be filled first.
class TRptComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Set by attachPickers or AddCondition. Until then it is empty and the popup opens unfilled.
    std::function<void()> beforePopup;
    void showPopup() override
    {
        // Called before the base showPopup, so the list is already filled when it appears.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// Drop-down keys and clicks of combos the report made itself: they fill
// before their list opens.
class ComboDropFilter : public QObject
{
public:
    ComboDropFilter(QObject *parent, std::function<void(QComboBox *)> fill)
        : QObject(parent)
        , m_fill(std::move(fill))
    {}

protected:
    // Serves panel combos that are not TRptComboBox and so have no beforePopup hook.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo)
            return false;
        // A press of any mouse button, F4, or Alt with Up or Down counts as a drop-down. The
        // filter only fills and returns false, so the combo still handles the event itself.
        bool drops = event->type() == QEvent::MouseButtonPress;
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            drops = key->key() == Qt::Key_F4
                    || ((key->modifiers() & Qt::AltModifier)
                        && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
        }
        if (drops)
            m_fill(combo);
        return false;
    }

private:
    std::function<void(QComboBox *)> m_fill;
};

// Only combos and line edits give text. Any other control, a date edit for instance, yields empty
// text and so adds no condition.
QString controlText(const QWidget *control)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    return QString();
}

// A case-insensitive substring test, so "JE" matches "je", "JE" and "ZJE" alike.
bool nameHas(const QString &name, const char *part)
{
    return name.contains(QLatin1String(part), Qt::CaseInsensitive);
}

} // namespace

TFrmRptModal::TFrmRptModal(TWorkspace &workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
{
    setWindowTitle(QStringLiteral("报表模板"));
    cdsQry = new DataSet(this);
    cdsQry->setObjectName(QStringLiteral("cdsQry"));
    cdsQry->SetProviderName(QStringLiteral("pQryPub"));
    cdsQry->SetPacketRecords(PacketRecords);
    // Without workspace data the query dataset has no connection.
    if (workspace.Data())
        cdsQry->SetConnection(&workspace.Data()->cn);
    mdQry = new DataSet(this);
    mdQry->setObjectName(QStringLiteral("mdQry"));
    // mdQry's connection is the loader, not the server: opening mdQry copies whatever cdsQry holds
    // at that moment.
    m_loader = std::make_unique<TRptLoader>(*cdsQry);
    mdQry->SetConnection(m_loader.get());
    dsQry = new DataSource(this);
    dsQry->setObjectName(QStringLiteral("dsQry"));
    dsQry->SetDataSet(mdQry);

    // Layout order is toolbar, condition panel, then the grid, whose stretch of 1 takes the
    // remaining height.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    buildConditionPanel();
    buildGrid();
    layout->addWidget(ToolBar1);
    layout->addWidget(PanelCondition);
    layout->addWidget(DBGridEh1, 1);
}

TFrmRptModal::~TFrmRptModal()
{
    // The grid lets go of the table before the table and its driver go.
    DBGridEh1->SetDataSource(nullptr);
}

TData &TFrmRptModal::Data() const
{
    TData *data = m_workspace.Data();
    // Throws instead of returning null, so callers inside Handle get a reported message when there
    // is no server connection.
    if (!data)
        throw DataError(QStringLiteral("没有连接到服务器"));
    return *data;
}

TSystemFunctionRight &TFrmRptModal::Rights() const
{
    // Dereferenced without a check, so the workspace must have a rights object.
    return *m_workspace.SystemFunctionRight();
}

// --- building

void TFrmRptModal::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setMovable(false);

    aRun = ToolBar1->addAction(QStringLiteral("统计"));
    aRun->setObjectName(QStringLiteral("aRun"));

    PopOperate = new QMenu(this);
    PopOperate->setObjectName(QStringLiteral("PopOperate"));
    aExport = PopOperate->addAction(QStringLiteral("导出Excel"));
    aExport->setObjectName(QStringLiteral("aExport"));
    aSaveLayout = PopOperate->addAction(QStringLiteral("保存表格当前列宽"));
    aSaveLayout->setObjectName(QStringLiteral("aSaveLayout"));
    btnOperate = new QToolButton(ToolBar1);
    btnOperate->setObjectName(QStringLiteral("btnOperate"));
    btnOperate->setText(QStringLiteral("操作"));
    btnOperate->setMenu(PopOperate);
    btnOperate->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(btnOperate);

    aPrint = ToolBar1->addAction(QStringLiteral("打印"));
    aPrint->setObjectName(QStringLiteral("aPrint"));
    ToolBar1->addSeparator();
    aExit = ToolBar1->addAction(QStringLiteral("退出"));
    aExit->setObjectName(QStringLiteral("aExit"));

    // Each command runs inside Handle, so an exception from running, exporting, saving the layout
    // or printing goes to ReportFailures instead of escaping the slot.
    connect(aRun, &QAction::triggered, this, [this] { Handle([this] { Run(); }); });
    connect(aExport, &QAction::triggered, this, [this] { Handle([this] { ExportExcel(); }); });
    connect(aSaveLayout, &QAction::triggered, this, [this] { Handle([this] { SaveLayout(); }); });
    connect(aPrint, &QAction::triggered, this, [this] { Handle([this] { Print(); }); });
    // When the report sits in an MDI frame, Exit closes that frame. Otherwise it closes the widget
    // itself.
    connect(aExit, &QAction::triggered, this, [this] {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });
}

void TFrmRptModal::buildConditionPanel()
{
    PanelCondition = new QWidget(this);
    PanelCondition->setObjectName(QStringLiteral("PanelCondition"));
    m_panelLayout = new FlowLayout(PanelCondition);
    m_panelLayout->setContentsMargins(6, 4, 6, 4);
    lblDate = new QLabel(QStringLiteral("日期："), PanelCondition);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    dtpFrom = MakeDatePicker(QStringLiteral("dtpFrom"), PanelCondition);
    lblTo = new QLabel(QStringLiteral("至"), PanelCondition);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    dtpTo = MakeDatePicker(QStringLiteral("dtpTo"), PanelCondition);
    cbbPeriod = new QComboBox(PanelCondition);
    cbbPeriod->setObjectName(QStringLiteral("cbbPeriod"));
    cbbPeriod->addItems(DateRangePeriods());
    cbbPeriod->setPlaceholderText(QStringLiteral("时段"));
    // Index -1 shows the placeholder until a period is picked. activated fires only on a user
    // choice, so the pickers are overwritten only then.
    cbbPeriod->setCurrentIndex(-1);
    for (QWidget *widget : {static_cast<QWidget *>(lblDate),
                            static_cast<QWidget *>(dtpFrom),
                            static_cast<QWidget *>(lblTo),
                            static_cast<QWidget *>(dtpTo),
                            static_cast<QWidget *>(cbbPeriod)})
        m_panelLayout->addWidget(widget);
    connect(cbbPeriod, &QComboBox::activated, this, [this](int index) {
        periodChosen(cbbPeriod->itemText(index));
    });
}

void TFrmRptModal::buildGrid()
{
    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetRowSelect(true);
    // Filter row, ordering by several titles and grouping all work on the
    // in-memory table.
    DBGridEh1->SetMultiSortOnTitleClick(true);
    DBGridEh1->SetFilterRowVisible(true);
    DBGridEh1->SetGroupPanelVisible(true);
    DBGridEh1->SetShowFooter(true);
    DBGridEh1->SetDataSource(dsQry);
    // The grid asks each cell for its style. DataRow maps the grid row to a record, and a negative
    // result (no record) leaves the cell as it is. Otherwise the parameters pass through
    // CellStyle, so StyleCell can override them.
    DBGridEh1->SetOnGetCellParams(
        [this](int row, GridColumn *column, TDBGridEh::CellParams &params) {
            const int record = DBGridEh1->DataRow(row);
            if (record < 0 || !column)
                return;
            CellStyle style{params.text, params.background, params.font, params.textInBackground};
            StyleCell(record, column->FieldName(), style);
            params.text = style.text;
            params.background = style.background;
            params.font = style.font;
            params.textInBackground = style.textInBackground;
        });
    // The activated row is the table's current record.
    connect(DBGridEh1, &TDBGridEh::rowActivated, this, [this] {
        // RecNo is one-based, hence the -1 to match the zero-based rows of Value.
        Handle([this] { GridDoubleClicked(mdQry->RecNo() - 1); });
    });
}

// --- creation

void TFrmRptModal::EnsureCreated()
{
    // The flag makes FormCreate run once, however many times show, RunQuery, SaveLayout or
    // DrillDown call this.
    if (m_created)
        return;
    m_created = true;
    if (objectName().isEmpty()) {
        const QString className = QString::fromLatin1(metaObject()->className());
        // The default object name is the class name without a leading T, e.g. TFrmRptSzMx becomes
        // FrmRptSzMx. That name keys the saved layout section, so a different name loads different
        // widths.
        setObjectName(className.startsWith(QLatin1Char('T')) ? className.mid(1) : className);
    }
    FormCreate();
}

void TFrmRptModal::FormCreate()
{
    // Columns added before creation are formatted here. AddColumn formats later ones itself once
    // m_created is set.
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i)
        formatColumn(DBGridEh1->Column(i));
    RestoreLayout();
    attachPickers();
    QDate to = QDate::currentDate();
    QDate from = MonthStart(to);
    // Starts from the first day of the month through today. DefaultDateRange may change from and
    // to, and the pickers show whatever it leaves.
    DefaultDateRange(m_workspace.ProgramFolder(), from, to);
    dtpFrom->setDate(from);
    dtpTo->setDate(to);
}

void TFrmRptModal::attachPickers()
{
    // One filter, owned by the window, serves every panel combo that is not a TRptComboBox.
    auto *filter = new ComboDropFilter(this, [this](QComboBox *combo) { fillComboOnce(combo); });
    for (QComboBox *combo : PanelCondition->findChildren<QComboBox *>()) {
        // The period combo keeps its fixed list and is never filled from SQL.
        if (combo == cbbPeriod)
            continue;
        if (auto *own = dynamic_cast<TRptComboBox *>(combo))
            own->beforePopup = [this, own] { fillComboOnce(own); };
        else
            combo->installEventFilter(filter);
    }
    // The shared handler gives every button edit its picker by the edit's name.
    if (m_workspace.Data())
        TProcAllButtonObj::Shared(Data(), Rights()).AttachButtons(PanelCondition);
}

void TFrmRptModal::showEvent(QShowEvent *event)
{
    // Deferred to the first show, so controls and columns added after construction exist by the
    // time FormCreate hooks and formats them.
    EnsureCreated();
    QWidget::showEvent(event);
}

void TFrmRptModal::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
}

bool TFrmRptModal::Handle(const std::function<void()> &handler)
{
    return ReportFailures(handler);
}

// --- condition panel

void TFrmRptModal::AddCondition(const QString &label, QWidget *control)
{
    // A new control goes at the end of the panel, preceded by its label. The label is named "lbl"
    // followed by the control's name.
    const int at = m_panelLayout->count();
    int offset = 0;
    if (!label.isEmpty()) {
        auto *caption = new QLabel(label, PanelCondition);
        caption->setObjectName(QStringLiteral("lbl") + control->objectName());
        m_panelLayout->insertWidget(at, caption);
        offset = 1;
    }
    control->setParent(PanelCondition);
    m_panelLayout->insertWidget(at + offset, control);
    // Before creation, attachPickers hooks every panel combo. A TRptComboBox added after creation
    // has to be hooked here instead.
    if (m_created) {
        if (auto *own = dynamic_cast<TRptComboBox *>(control))
            own->beforePopup = [this, own] { fillComboOnce(own); };
    }
}

DBButtonEdit *TFrmRptModal::AddButtonEdit(const QString &label, const QString &name)
{
    auto *edit = new DBButtonEdit(PanelCondition);
    edit->setObjectName(name);
    edit->setMinimumWidth(120);
    AddCondition(label, edit);
    return edit;
}

QComboBox *TFrmRptModal::AddComboBox(const QString &label,
                                     const QString &name,
                                     const QStringList &items)
{
    auto *combo = new TRptComboBox(PanelCondition);
    combo->setObjectName(name);
    // Editable so the user can type a value that is not in the list. fillComboOnce keeps that
    // typed text when it fills the list.
    combo->setEditable(true);
    combo->setMinimumWidth(120);
    combo->addItems(items);
    AddCondition(label, combo);
    return combo;
}

QWidget *TFrmRptModal::ConditionControl(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    // Names match case-insensitively and the first match wins. Labels are never returned.
    for (QWidget *control : ConditionControls())
        if (control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return control;
    return nullptr;
}

QList<QWidget *> TFrmRptModal::ConditionControls() const
{
    QList<QWidget *> result;
    for (int i = 0; i < m_panelLayout->count(); ++i) {
        QWidget *widget = m_panelLayout->itemAt(i)->widget();
        // Labels are skipped, so the result holds only controls that can carry a condition.
        if (widget && !qobject_cast<QLabel *>(widget))
            result << widget;
    }
    return result;
}

void TFrmRptModal::fillComboOnce(QComboBox *combo)
{
    // A combo that already has entries, fixed or filled, is left alone. So every drop-down can
    // call this, and only the first one on an empty list runs the query.
    if (!combo || combo->count() > 0)
        return;
    const QString statement = RptConditions::ComboStatement(combo->objectName(), Rights());
    if (statement.isEmpty())
        return;
    // A failure is reported by Handle before any item is added. The combo then stays empty, so the
    // next drop-down tries again.
    Handle([&] {
        QStringList names;
        FillListFromSQL(names, statement, Data().Tmp);
        const QString typed = combo->currentText();
        // Signals are blocked so filling fires no change signals. The typed text is put back
        // afterwards, because adding items to an empty editable combo replaces its edit text with
        // the first item.
        const QSignalBlocker blocker(combo);
        combo->addItem(RptConditions::AllText());
        combo->addItems(names);
        if (combo->isEditable())
            combo->setEditText(typed);
    });
}

QString TFrmRptModal::ConditionText(bool withFromDate) const
{
    QVector<RptConditions::Control> controls;
    // Button edits also pass their Hint, the chosen ids; every other control passes text only.
    for (QWidget *widget : ConditionControls()) {
        RptConditions::Control control;
        control.name = widget->objectName();
        control.text = controlText(widget);
        if (auto *edit = qobject_cast<DBButtonEdit *>(widget))
            control.hint = edit->Hint();
        controls << control;
    }
    // The category callback is reached only for a combitemtype control with a text.
    const QString panel = RptConditions::PanelConditions(controls, [this](const QString &name) {
        return ItemTypeKeyByName(Data(), name);
    });
    // The date condition follows the panel's. withFromDate decides whether the start date takes
    // part.
    return panel + DateRangeCondition(withFromDate, dtpFrom->date(), dtpTo->date());
}

void TFrmRptModal::periodChosen(const QString &period)
{
    QDateTime from;
    QDateTime to;
    // A period name that DateRangeByName does not know leaves both pickers unchanged.
    if (!DateRangeByName(period, from, to))
        return;
    dtpFrom->setDate(from.date());
    dtpTo->setDate(to.date());
}

// --- running

void TFrmRptModal::Run()
{
    RunQuery();
}

bool TFrmRptModal::RunQuery()
{
    EnsureCreated();
    // Timings start fresh on every run, a failing one included.
    m_lastRun = RunTimes();
    bool loaded = false;
    {
        WaitBoxScope wait(WaitText());
        loaded = Handle([this] {
            QElapsedTimer timer;
            timer.start();
            // The command is the m_sql set before the run. cdsQry is closed first so the new
            // command text takes effect.
            cdsQry->Close();
            cdsQry->SetCommandText(m_sql);
            cdsQry->Open();
            // Dividing nanoseconds by 1e6 keeps fractions of a millisecond, e.g. 2,500,000 ns
            // gives 2.5 ms.
            m_lastRun.queryMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            try {
                // Every packet arrives before the table lets go of its rows,
                // so a connection lost half-way leaves the last result shown.
                cdsQry->RecordCount();
                m_lastRun.fetchMs = timer.nsecsElapsed() / 1e6;
                timer.restart();
                // mdQry is reopened only after the full fetch, and opening it pulls the fields and
                // rows from cdsQry through the loader.
                mdQry->Close();
                mdQry->Open(); // every row, through the driver
            } catch (...) {
                cdsQry->Close();
                throw;
            }
            // The table holds the rows now; the query's own copy goes.
            cdsQry->Close();
            // Reports that defined their own columns keep them. Other reports get columns from the
            // fields whenever the field set has changed.
            if (!m_ownColumns)
                columnsForFields();
            // Runs over every column after each load and replaces formatColumn's "0.00" wherever a
            // field name matches.
            applyRunFormats();
            m_lastRun.loadMs = timer.nsecsElapsed() / 1e6;
            m_lastRun.rows = mdQry->RecordCount();
        });
    }
    // Mirrors what Handle returned for the whole load.
    return loaded;
}

void TFrmRptModal::columnsForFields()
{
    QStringList fields;
    for (const Field *field : mdQry->Fields())
        fields << field->FieldName();
    QStringList shown;
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i)
        shown << DBGridEh1->Column(i)->FieldName();
    // The comparison ignores order and case: fields A,B against columns b,a count as the same, and
    // nothing is rebuilt.
    QStringList sortedFields = fields;
    QStringList sortedShown = shown;
    sortedFields.sort(Qt::CaseInsensitive);
    sortedShown.sort(Qt::CaseInsensitive);
    if (sortedFields.join(QLatin1Char(','))
            .compare(sortedShown.join(QLatin1Char(',')), Qt::CaseInsensitive)
        == 0)
        return; // the same fields as last time: the user's order and widths stay
    // Otherwise the grid is rebuilt from the fields, formatted, and given the saved widths again.
    DBGridEh1->ClearColumns();
    DBGridEh1->AddColumnsForFields();
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i)
        formatColumn(DBGridEh1->Column(i));
    RestoreLayout();
}

void TFrmRptModal::formatColumn(GridColumn *column) const
{
    column->SetTitleAlignment(Qt::AlignCenter);
    column->SetTitleButton(true);
    const QString field = column->FieldName();
    const QString title = column->Title();
    // Price and amount columns, found by title (价, 金额) or by field name (PRICE, JE), get the
    // "0.00" format.
    if (title.contains(QStringLiteral("价")) || title.contains(QStringLiteral("金额"))
        || nameHas(field, "PRICE") || nameHas(field, "JE"))
        column->SetDisplayFormat(QStringLiteral("0.00"));
    // JE columns get a sum footer unless their Tag is nonzero.
    if (nameHas(field, "JE") && column->Tag() == 0) {
        column->SetFooterValueType(FooterValueType::Sum);
        column->SetFooterDisplayFormat(QStringLiteral("#,0.00"));
    }
    // Any summed column turns the first column's footer into the static text 合计, unless the summed
    // column is that first column.
    if (column->GetFooterValueType() == FooterValueType::Sum && DBGridEh1->ColumnCount() > 0) {
        GridColumn *first = DBGridEh1->Column(0);
        if (first != column) {
            first->SetFooterValueType(FooterValueType::StaticText);
            first->SetFooterText(QStringLiteral("合计"));
        }
    }
}

void TFrmRptModal::applyRunFormats()
{
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) {
        GridColumn *column = DBGridEh1->Column(i);
        const QString field = column->FieldName();
        QString format;
        // DJ, AMOUNT and JE are tested first, so "SLJE" gets "#,0.00" even though it also contains
        // SL. Fields with SL or NZK show up to three decimals, without trailing zeros.
        if (nameHas(field, "DJ") || nameHas(field, "AMOUNT") || nameHas(field, "JE"))
            format = QStringLiteral("#,0.00");
        else if (nameHas(field, "SL") || nameHas(field, "NZK"))
            format = QStringLiteral("#,0.###");
        if (format.isEmpty())
            continue;
        column->SetDisplayFormat(format);
        // A sum footer takes its column's format, so the total reads like the cells above it.
        if (column->GetFooterValueType() == FooterValueType::Sum)
            column->SetFooterDisplayFormat(format);
    }
}

void TFrmRptModal::SetBillType(const QString &title)
{
    m_billType = title;
    // A window flagged as opened by drill-down reruns when its bill type changes. Other windows
    // wait for 统计.
    if (m_drilledDown)
        Run();
}

// --- columns and rows

GridColumn *TFrmRptModal::AddColumn(const QString &field,
                                    const QString &title,
                                    bool visible,
                                    bool sumFooter)
{
    // Once any column is added by hand, RunQuery stops regenerating columns from the fields.
    m_ownColumns = true;
    GridColumn *column = DBGridEh1->AddColumn(field, title);
    column->SetVisible(visible);
    if (sumFooter)
        column->SetFooterValueType(FooterValueType::Sum);
    if (m_created)
        formatColumn(column);
    return column;
}

int TFrmRptModal::RowCount() const
{
    // Gives zero when the table is closed, so callers need not check Active.
    return mdQry->Active() ? mdQry->RecordCount() : 0;
}

bool TFrmRptModal::HasField(const QString &field) const
{
    return mdQry->FindField(field) != nullptr;
}

QVariant TFrmRptModal::Value(int row, const QString &field) const
{
    const Field *found = mdQry->Active() ? mdQry->FindField(field) : nullptr;
    QVariant value;
    // A negative row, an unknown field or a closed table gives an invalid QVariant.
    if (found && row >= 0)
        mdQry->PeekRow(row, [&] { value = found->Value(); });
    return value;
}

void TFrmRptModal::StyleCell(int row, const QString &field, CellStyle &style)
{
    Q_UNUSED(field);
    if (mdQry->Fields().isEmpty())
        return;
    const QString first = mdQry->Fields().first()->FieldName();
    // A row whose first field reads 小计 gets blue text in every cell, whichever field is asked for.
    if (Value(row, first).toString() == QStringLiteral("小计"))
        style.text = QColor(Qt::blue);
}

void TFrmRptModal::GridDoubleClicked(int row)
{
    // Opens a bill only when the window title contains 明细 and the data has an LX column naming the
    // bill type.
    if (RowCount() == 0 || row < 0 || !windowTitle().contains(QStringLiteral("明细"))
        || !HasField(QStringLiteral("LX")))
        return;
    // ZBID is preferred over ID when both exist. An invalid value gives an empty bill id.
    const QVariant id = Value(row,
                              HasField(QStringLiteral("ZBID")) ? QStringLiteral("ZBID")
                                                               : QStringLiteral("ID"));
    const QString billId = id.isValid() ? VariantToText(id) : QString();
    BillOpening::Open(Value(row, QStringLiteral("LX")).toString(), billId);
}

// --- drill-down

TFrmRptModal *TFrmRptModal::DrillDown(const QString &targetClass,
                                      const QString &title,
                                      const QString &assignment)
{
    // A row without the key to drill by (a Null id) has no detail to show;
    // the whole report in its place would read as that row's.
    const int colon = assignment.indexOf(QLatin1Char(':'));
    // A value is accepted in the form "name:hint|text", with a non-empty name and a value that is
    // neither empty nor starts with |. For example "RzButtonEdit_KH:12|Shop" passes, while
    // "RzButtonEdit_KH:|Shop" returns nullptr before any window opens.
    if (colon <= 0 || assignment.mid(colon + 1).trimmed().isEmpty()
        || assignment.mid(colon + 1).trimmed().startsWith(QLatin1Char('|')))
        return nullptr;
    TWindowOpener *opener = m_workspace.Opener();
    if (!opener)
        return nullptr;
    // A window of another class, or no window at all, yields nullptr.
    auto *target = qobject_cast<TFrmRptModal *>(opener->OpenWindow(targetClass));
    if (!target)
        return nullptr;
    // The target is created first so its combos are hooked and its dates defaulted. The copied
    // values then override those defaults.
    target->EnsureCreated();
    CopyConditionsTo(*target);
    // Applied after the copy, so it overrides the copied value of the same control.
    target->ApplyAssignment(assignment);
    target->SetOpenedByDrillDown(true);
    // The last step, because SetBillType may run the target and all conditions must be in place by
    // then.
    target->SetBillType(title);
    return target;
}

void TFrmRptModal::CopyConditionsTo(TFrmRptModal &target) const
{
    for (QWidget *control : ConditionControls()) {
        // The period combo itself is not copied, only the dates it set.
        if (control == cbbPeriod)
            continue;
        QWidget *other = target.ConditionControl(control->objectName());
        if (!other)
            continue;
        if (auto *date = qobject_cast<QDateEdit *>(control)) {
            if (auto *to = qobject_cast<QDateEdit *>(other))
                to->setDate(date->date());
        } else if (auto *edit = qobject_cast<DBButtonEdit *>(control)) {
            if (auto *to = qobject_cast<DBButtonEdit *>(other)) {
                to->SetHint(edit->Hint());
                to->setText(edit->text());
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            if (auto *to = qobject_cast<QComboBox *>(other)) {
                // The target combo is filled first, so a non-editable one has the entry that
                // setCurrentText looks for.
                target.fillComboOnce(to);
                if (to->isEditable())
                    to->setEditText(combo->currentText());
                else
                    to->setCurrentText(combo->currentText());
            }
        }
    }
}

void TFrmRptModal::ApplyAssignment(const QString &assignment)
{
    const int colon = assignment.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    // The name before the colon finds the control case-insensitively. An unknown name changes
    // nothing.
    QWidget *control = ConditionControl(assignment.left(colon).trimmed());
    const QString value = assignment.mid(colon + 1);
    const int bar = value.indexOf(QLatin1Char('|'));
    // The value splits at the first |: "12|Shop" gives hint 12 and text Shop. With no bar, e.g.
    // "Shop", the hint and the text are both the whole value.
    const QString hint = bar < 0 ? value : value.left(bar);
    const QString text = bar < 0 ? value : value.mid(bar + 1);
    if (auto *edit = qobject_cast<DBButtonEdit *>(control)) {
        edit->SetHint(hint);
        edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        fillComboOnce(combo);
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentText(text);
    }
}

// --- toolbar commands

bool TFrmRptModal::ExportExcel()
{
    // Exports the grid as shown, titled with the window title.
    return GridExport::exportToFile(this, DBGridEh1->ToGridTable(windowTitle()), windowTitle());
}

QString TFrmRptModal::LayoutFile() const
{
    return QDir(m_workspace.ProgramFolder()).filePath(QStringLiteral("System/GridLayout.ini"));
}

void TFrmRptModal::SaveLayout()
{
    EnsureCreated();
    // The System folder is created first so the ini can be written there.
    QDir(m_workspace.ProgramFolder()).mkpath(QStringLiteral("System"));
    IniFile ini(LayoutFile());
    // The section is erased before writing, so columns no longer present leave no stale entries. A
    // failed erase is reported as 无法写入文件 with the path.
    if (!ini.eraseSection(objectName()))
        throw DataError(QStringLiteral("无法写入文件 %1").arg(LayoutFile()));
    DBGridEh1->SaveLayout(ini, objectName());
}

bool TFrmRptModal::RestoreLayout()
{
    const IniFile ini(LayoutFile());
    // False when the file is missing or the grid's restore returns false. The columns then keep
    // their current widths.
    return ini.exists() && DBGridEh1->RestoreLayout(ini, objectName());
}

GridPrinter TFrmRptModal::MakePrinter() const
{
    GridPrinter printer(DBGridEh1->ToGridTable(windowTitle()));
    printer.setPageHeader(windowTitle());
    printer.setHeaderFont(GridPrinter::font(QStringLiteral("宋体"), 14, true));
    // The caption shows the pickers' dates, which may differ from those of the last run.
    printer.setPageCaption(
        QStringLiteral("日期: ") + dtpFrom->date().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(" 至 ") + dtpTo->date().toString(QStringLiteral("yyyy-MM-dd")));
    printer.setCaptionFont(GridPrinter::font(QStringLiteral("宋体"), 11));
    QString user = m_workspace.UserName;
    // Falls back to the rights object's user name when the workspace has none.
    if (user.isEmpty())
        user = m_workspace.SystemFunctionRight()->UserName();
    printer.setPageFooter(QStringLiteral("制单: ") + user + QStringLiteral("\t\t")
                          + QStringLiteral("打印日期：")
                          + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    printer.setFooterFont(GridPrinter::font(QStringLiteral("宋体"), 11));
    return printer;
}

void TFrmRptModal::Print()
{
    // Builds the printer from the grid and shows its preview for this window.
    MakePrinter().preview(this);
}
