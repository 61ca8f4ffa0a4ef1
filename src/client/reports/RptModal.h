#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class DataSet;
class DataSource;
class DBButtonEdit;
class GridColumn;
class GridPrinter;
class QAction;
class QComboBox;
class QDateEdit;
class FlowLayout;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TData;
class TDBGridEh;
class TRptLoader;
class TSystemFunctionRight;
class TWorkspace;

// The report query window ("报表模板"): a condition panel, a toolbar and a
// read-only grid. Every report is a small subclass: in its constructor it
// sets its caption, adds its condition controls (AddCondition and the two
// helpers) and its columns (AddColumn), and it overrides Run to compose its
// SQL (SetSql) from ConditionText and call RunQuery.
//
// RunQuery sends the SQL through the window's own query dataset cdsQry (the
// server's general query provider pQryPub, 10000 rows per packet) and loads
// every row into the in-memory table mdQry, which the grid shows: sorting,
// filtering and grouping then work without the server. A statement the server
// refuses is told to the user and the grid keeps the rows it had.
//
// The creation steps (column formats and footers, the saved layout, the
// default dates) run once, at the first show or at EnsureCreated, after the
// subclass has made its columns.
class TFrmRptModal : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmRptModal(TWorkspace &workspace, QWidget *parent = nullptr);
    ~TFrmRptModal() override;

    TWorkspace &Workspace() const { return m_workspace; }
    TData &Data() const;
    TSystemFunctionRight &Rights() const;

    static constexpr int PacketRecords = 10000;
    static QString WaitText() { return QStringLiteral("正在查询，请稍候..."); }

    // --- components (object names as the fields)
    QToolBar *ToolBar1 = nullptr;
    QAction *aRun = nullptr;           // 统计
    QToolButton *btnOperate = nullptr; // 操作, with the menu PopOperate
    QMenu *PopOperate = nullptr;
    QAction *aExport = nullptr;     // 导出Excel
    QAction *aSaveLayout = nullptr; // 保存表格当前列宽
    QAction *aPrint = nullptr;      // 打印
    QAction *aExit = nullptr;       // 退出
    QWidget *PanelCondition = nullptr;
    QLabel *lblDate = nullptr; // 日期：
    QDateEdit *dtpFrom = nullptr;
    QLabel *lblTo = nullptr; // 至
    QDateEdit *dtpTo = nullptr;
    QComboBox *cbbPeriod = nullptr; // 时段: 今天 … 上年
    TDBGridEh *DBGridEh1 = nullptr;
    DataSet *cdsQry = nullptr; // the query on the server
    DataSet *mdQry = nullptr;  // the in-memory table the grid shows
    DataSource *dsQry = nullptr;

    // --- condition panel
    // Adds a control (found later by its objectName) after the others, with
    // a label before it when label is not empty. The named controls of
    // ConditionText and the combos filled on first drop-down are recognised
    // by that name; every combo gets the filling, every button edit its
    // picker from the shared button handler (TProcAllButtonObj).
    void AddCondition(const QString &label, QWidget *control);
    // A read-only button edit named name (typed-in ones: SetReadOnly(false)).
    DBButtonEdit *AddButtonEdit(const QString &label, const QString &name);
    // An editable combo named name; with items it keeps those, otherwise it
    // is filled on its first drop-down (ComboStatement).
    QComboBox *AddComboBox(const QString &label,
                           const QString &name,
                           const QStringList &items = QStringList());
    // The condition control with that object name (letter case ignored); null when none.
    QWidget *ConditionControl(const QString &name) const;
    template<typename Control>
    Control *Condition(const QString &name) const
    {
        return qobject_cast<Control *>(ConditionControl(name));
    }
    // The panel's own controls and the added ones, in panel order.
    QList<QWidget *> ConditionControls() const;

    // The named controls' conditions in panel order, then " and M.RQ >=" +
    // the from-date's serial at midnight (withFromDate only) and
    // " and M.RQ <=" + the to-date's serial at 23:59:59.
    QString ConditionText(bool withFromDate) const;

    // --- running
    void SetSql(const QString &sql) { m_sql = sql; }
    QString Sql() const { return m_sql; }
    // The common run step: wait box, cdsQry opened on Sql(), every row loaded
    // into mdQry, the column formats. A refused statement: the user is told,
    // mdQry keeps its rows; false then.
    bool RunQuery();
    // 统计: composes the report's SQL and calls RunQuery (the base runs Sql() as it is).
    virtual void Run();
    // How long the last RunQuery took: the statement until its first packet,
    // the other packets, and the load into the table with the formats.
    struct RunTimes
    {
        double queryMs = 0;
        double fetchMs = 0;
        double loadMs = 0;
        int rows = 0;
    };
    RunTimes LastRunTimes() const { return m_lastRun; }

    // Stores the title; when the window was opened by a drill-down it runs
    // at once. A subclass may change its caption or columns by the title first.
    virtual void SetBillType(const QString &title);
    QString BillType() const { return m_billType; }
    bool OpenedByDrillDown() const { return m_drilledDown; }
    void SetOpenedByDrillDown(bool drilled) { m_drilledDown = drilled; }

    // --- columns and rows
    // A column of the grid; a title "组|列" is drawn on two levels. With
    // sumFooter the footer sums the field (fields holding "JE" sum anyway
    // unless their column's tag is set to 1).
    GridColumn *AddColumn(const QString &field,
                          const QString &title,
                          bool visible = true,
                          bool sumFooter = false);
    // Rows are the records of mdQry that the grid's filter lets through, in
    // the grid's order (group rows not counted): the row of StyleCell and
    // GridDoubleClicked. Value is Null for a row or field that is not there.
    int RowCount() const;
    bool HasField(const QString &field) const;
    QVariant Value(int row, const QString &field) const;

    // How a cell is drawn; invalid colours keep the grid's.
    struct CellStyle
    {
        QColor text;
        QColor background;
        QFont font;
        bool textInBackground = false; // the text in the background's colour
    };
    // The base draws a row whose first field reads "小计" in blue; a report
    // with colour rules of its own calls it first.
    virtual void StyleCell(int row, const QString &field, CellStyle &style);

    // A double-click (or Enter) on a row. The base: in a window whose caption
    // holds "明细" and whose rows have LX, opens the bill of kind LX by ZBID
    // (else ID) through the bill opener.
    virtual void GridDoubleClicked(int row);
    // Opens targetClass through the window opener (or brings it forward),
    // copies the same-named condition controls, applies the assignment
    // ("Name:text" or "Name:hint|text") and sets its title, which runs it.
    // The target, or null when it could not be opened.
    TFrmRptModal *DrillDown(const QString &targetClass,
                            const QString &title,
                            const QString &assignment);
    // Copies dates, button edits (hint and text) and combo texts to the
    // target's controls of the same names.
    void CopyConditionsTo(TFrmRptModal &target) const;
    // "Name:text" or "Name:hint|text" onto this window's control of that name.
    void ApplyAssignment(const QString &assignment);

    // --- toolbar commands
    // 导出Excel: "没有数据,不能导出！" without rows, otherwise the grid export
    // with the caption as proposed file name. False when nothing was written.
    bool ExportExcel();
    // 保存表格当前列宽 / restored at creation: System/GridLayout.ini in the
    // program folder, section = the window's component name.
    void SaveLayout();
    bool RestoreLayout();
    QString LayoutFile() const;
    // 打印: the two-line header (caption, date range), the footer with the
    // user and the print date.
    GridPrinter MakePrinter() const;
    void Print();

    // Runs the creation steps once (the first show does it otherwise).
    void EnsureCreated();
    // Runs one handler; a failed request is told to the user and the window stays.
    bool Handle(const std::function<void()> &handler);

protected:
    virtual void FormCreate();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    void buildConditionPanel();
    void buildGrid();
    void formatColumn(GridColumn *column) const;
    void applyRunFormats();
    void periodChosen(const QString &period);
    void fillComboOnce(QComboBox *combo);
    void attachPickers();
    void columnsForFields();

    TWorkspace &m_workspace;
    std::unique_ptr<TRptLoader> m_loader;
    FlowLayout *m_panelLayout = nullptr;
    QString m_sql;
    RunTimes m_lastRun;
    QString m_billType;
    bool m_drilledDown = false;
    bool m_created = false;
    bool m_ownColumns = false; // the report made its columns; else they follow the fields
};
