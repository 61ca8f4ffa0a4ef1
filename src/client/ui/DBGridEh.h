#pragma once

#include "client/ui/GridColumn.h"
#include "client/ui/GridTable.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QRect>
#include <functional>

class DataSet;
class DataSource;
class GridModel;
class IniFile;
class QLineEdit;
class QPainter;
class QScrollBar;
class QTableView;

// The data grid: the records of a data source in rows, its columns bound to
// fields. Titles of several lines ("金额|含税") over buttons with order
// markers, a footer row with static texts, sums and counts, cell edit
// buttons, whole-row selection, read-only or editable cells, and the keys of
// the bill and till windows. The grid's current row is the dataset's current
// record, both ways.
//
// Keys of an editable grid: Enter moves to the next visible editable column
// and from the last one to the first column of the next row, appending a row
// at the end when appending is allowed; Insert inserts a row; Down on the last
// row appends one; Esc gives up the changes of the record being edited;
// Ctrl+Enter clicks the current cell's edit button. In a read-only grid Enter
// and a double-click report the row (rowActivated).
class TDBGridEh : public QFrame
{
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    ::DataSource *DataSource() const;
    void SetDataSource(::DataSource *source);
    ::DataSet *DataSet() const;
    GridModel *model() const { return m_model; }
    QTableView *view() const;

    // Columns, hidden ones included, in the order shown.
    int ColumnCount() const;
    GridColumn *Column(int index) const;
    GridColumn *ColumnByFieldName(const QString &fieldName) const;
    GridColumn *AddColumn(const QString &fieldName, const QString &title = QString(), int width = 0);
    GridColumn *InsertColumn(int at,
                             const QString &fieldName,
                             const QString &title = QString(),
                             int width = 0);
    void RemoveColumn(int index);
    void ClearColumns();
    void MoveColumn(int from, int to);
    // One column for every visible field of the dataset, in field order.
    void AddColumnsForFields();
    int VisibleColumnCount() const;
    // The width the column takes on screen: its own (set, or restored from a
    // saved layout), else the width of its widest text.
    int ColumnWidth(int index) const;

    // Cells cannot be edited; Enter and a double-click report the row.
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool rowSelect);
    // Insert inserts a row (in an editable grid).
    bool AllowInsert() const { return m_allowInsert; }
    void SetAllowInsert(bool allow) { m_allowInsert = allow; }
    // Down on the last row, and Enter in its last column, append a row (in an editable grid).
    bool AllowAppend() const { return m_allowAppend; }
    void SetAllowAppend(bool allow) { m_allowAppend = allow; }
    // After Enter moved to another cell, its editor opens.
    bool AlwaysShowEditor() const { return m_alwaysShowEditor; }
    void SetAlwaysShowEditor(bool always) { m_alwaysShowEditor = always; }
    // With a limit of n, Enter goes on to the next row instead of moving to a
    // column at index n or beyond; -1 (the default): no limit.
    int EnterColumnLimit() const { return m_enterColumnLimit; }
    void SetEnterColumnLimit(int limit) { m_enterColumnLimit = limit; }
    // A click on a title button orders the rows (GridModel::sortByTitle).
    bool SortOnTitleClick() const { return m_sortOnTitleClick; }
    void SetSortOnTitleClick(bool sort) { m_sortOnTitleClick = sort; }
    // The columns share the grid's width in proportion to their widths when
    // they are narrower than the grid; wider ones keep their widths and the
    // grid scrolls sideways.
    bool AutoFitColWidths() const { return m_autoFit; }
    void SetAutoFitColWidths(bool autoFit);

    // 0: from the font.
    int RowHeight() const;
    void SetRowHeight(int height);
    QFont TitleFont() const;
    void SetTitleFont(const QFont &font);
    bool ShowFooter() const { return m_showFooter; }
    void SetShowFooter(bool show);
    QColor FooterColor() const { return m_footerColor; }
    void SetFooterColor(const QColor &color);
    // The narrow column left of the rows that marks the current one.
    bool ShowIndicator() const;
    void SetShowIndicator(bool show);

    // The current cell: the dataset's current record, and a column.
    int CurrentRow() const;
    int CurrentColumn() const;
    void SetCurrentColumn(int column);
    bool IsEditing() const;
    // Opens the cell editor on the current cell when it can be edited.
    void EditCurrentCell();
    // The text in the open cell editor, else the current cell's text to edit.
    QString EditText() const;
    // Where a cell is, in the grid's coordinates (to drop a list down over it).
    QRect CellRect(int row, int column) const;
    // Writes the text of the open cell editor to its field and closes the
    // editor; false when the field refused the text (the user has been told
    // and the editor stays). Called before the grid appends or inserts, and
    // for whoever posts the record while the editor is open.
    bool UpdateData();

    // How a cell looks, asked for every cell drawn while the fields read its
    // row: a text or background colour, a font (invalid colours: the grid's).
    // textInBackground draws the text in the colour of the cell's
    // background, so that it cannot be read (a "0" a report leaves out).
    // Group rows (SetGroupFieldNames) are not asked.
    struct CellParams
    {
        QColor text;
        QColor background;
        QFont font;
        bool textInBackground = false;
    };
    using GetCellParamsHandler = std::function<void(int row, GridColumn *column, CellParams &params)>;
    void SetOnGetCellParams(GetCellParamsHandler handler);
    // Draws a cell's content in rect over the background the grid has drawn,
    // while the fields read its row; false leaves the content to the grid.
    using DrawColumnCellHandler = std::function<
        bool(QPainter &painter, const QRect &rect, int row, GridColumn *column, bool selected)>;
    void SetOnDrawColumnCell(DrawColumnCellHandler handler);

    QVariant FooterValue(int column) const;
    QString FooterText(int column) const;

    // ---------------------------------------------------------------------
    // What a report grid adds; every switch is off until it is set. Rows are
    // filtered, ordered and grouped on the client, over the records the
    // dataset holds: the filter is the dataset's record filter and the order
    // its index, so footers, printing and export follow what is shown.

    // The filter row: a line of edits under the titles. Typing into a
    // column's edit keeps the records whose cell text in that column
    // contains the typed text, without regard to case (numbers by the text
    // they are shown with); the columns' filters all apply. An empty edit
    // filters nothing. The grid owns the dataset's OnFilterRecord while a
    // filter is set and gives back the one it found when all are cleared.
    bool FilterRowVisible() const { return m_filterRow; }
    void SetFilterRowVisible(bool visible);
    QString FilterText(int column) const;
    void SetFilterText(int column, const QString &text);
    void ClearFilter();
    // The edit of a column in the filter row; null while the row is hidden.
    QLineEdit *FilterEditor(int column) const;

    // Ordering by several columns: a click on a title orders by that column
    // alone (ascending, then descending on the next click); Ctrl+click adds
    // the column as a further key, or turns its direction round when it is
    // one already. The titles show the direction and, with several keys,
    // each one's place. Takes the place of SortOnTitleClick.
    bool MultiSortOnTitleClick() const { return m_multiSort; }
    void SetMultiSortOnTitleClick(bool multi);
    QVector<GridSortKey> SortKeys() const;
    // Keys whose field the dataset lacks are dropped.
    void SetSortKeys(const QVector<GridSortKey> &keys);

    // Grouping, for read-only grids: the rows come in groups by the values
    // (as shown) of the group columns, nested in their order. Each group
    // begins with a group row that holds the column's title, the value and
    // the number of records, and the group's sums in the columns whose
    // footer sums; a group row opens and closes its group (a click on its
    // marker, a double-click, Enter, + and -). The grouping panel above the
    // rows takes titles dragged into it and lets them be dragged out again.
    bool GroupPanelVisible() const;
    void SetGroupPanelVisible(bool visible);
    QStringList GroupFieldNames() const;
    // Fields without a column of the grid are dropped.
    void SetGroupFieldNames(const QStringList &fieldNames);
    // The rows the grid shows: records, and group rows while grouped.
    int RowCount() const;
    bool IsGroupRow(int row) const;
    // The place among the dataset's visible records of the record a row
    // shows (for PeekRow); -1 for a group row.
    int DataRow(int row) const;
    // The nesting level of a group row (0 outermost); -1 for other rows.
    int GroupLevel(int row) const;
    bool GroupExpanded(int row) const;
    void SetGroupExpanded(int row, bool expanded);
    void SetAllGroupsExpanded(bool expanded);

    // Column order, widths and visibility under one section of an INI file;
    // restoring leaves columns that the section does not name after the
    // others and ignores fields the grid has no column for. False when the
    // section holds no layout.
    void SaveLayout(IniFile &ini, const QString &section) const;
    bool RestoreLayout(const IniFile &ini, const QString &section);

    // The visible columns and every row shown as texts, for printing and
    // export: group rows with their label and sums, records of closed groups
    // left out.
    GridTable ToGridTable(const QString &caption = QString()) const;

Q_SIGNALS:
    // A column title was clicked (before any sorting).
    void titleClicked(int column);
    // The first edit button of a cell was clicked (or Ctrl+Enter pressed).
    void editButtonClicked(int column);
    // A further edit button (numbered from 1) was clicked.
    void extraEditButtonClicked(int column, int button);
    // Enter or a double-click on a record's row of a read-only grid (not on
    // a group row).
    void rowActivated();
    // The filter, the order or the grouping changed (by the user or the owner).
    void filterChanged();
    void sortChanged();
    void groupingChanged();
    // The current column changed from one to another.
    void columnExited(int column);
    void columnEntered(int column);

protected:
    void changeEvent(QEvent *event) override;

private:
    class View;
    class Header;
    class Indicator;
    class Footer;
    class Delegate;
    class Editor;
    class GroupPanel;

    void applyColumns();
    void updateHeights();
    void syncViewToCursor(int row);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onSectionResized(int logical, int oldSize, int newSize);
    void onTitleClicked(int logical);
    void multiSortClick(int column, bool add);
    // A title dropped on the grouping panel at x (panel coordinates).
    void dropTitleOnGroupPanel(int column, int x);
    void syncScrollBar();
    int titleLevelCount() const;
    int defaultColumnWidth(int index) const;
    void forgetContentWidthsWhenRowsChanged();
    bool columnCanEdit(int column) const;
    int nextEnterColumn(int from) const;
    int firstEnterColumn() const;
    bool editable() const;
    void advanceByEnter();
    bool appendRow();
    bool insertRow();
    void cancelRecord();
    void fireEditButton(int column, int button);
    bool showsButtons(int row, int column) const;
    QRect buttonRect(const QRect &cell, int button) const;
    int buttonWidth() const;
    int buttonAt(int row, int column, const QPoint &viewportPos) const;

    GridModel *m_model = nullptr;
    View *m_view = nullptr;
    Header *m_header = nullptr;
    Indicator *m_indicator = nullptr;
    Footer *m_footer = nullptr;
    QScrollBar *m_hbar = nullptr;
    Delegate *m_delegate = nullptr;
    bool m_rowSelect = false;
    bool m_allowInsert = true;
    bool m_allowAppend = true;
    bool m_alwaysShowEditor = false;
    int m_enterColumnLimit = -1;
    bool m_sortOnTitleClick = false;
    bool m_multiSort = false;
    bool m_filterRow = false;
    GroupPanel *m_groupPanel = nullptr;
    bool m_autoFit = false;
    double m_fitScale = 1.0; // section size per column width while fitting
    // Widest cell text per column without a width of its own, measured for
    // the dataset, its being open and its having rows, as noted here.
    mutable QHash<const GridColumn *, int> m_contentWidths;
    const ::DataSet *m_measuredDataSet = nullptr;
    bool m_measuredActive = false;
    bool m_measuredRows = false;
    int m_rowHeight = 0;
    bool m_titleFontSet = false;
    bool m_showFooter = false;
    QColor m_footerColor;
    bool m_applying = false;    // the grid itself sets section sizes and order
    bool m_syncingView = false; // the view follows the dataset
    bool m_moving = false;      // the dataset follows the view
    QString m_buttonEditText;   // the editor's text while its button is being handled
    bool m_inButton = false;
    bool m_closing = false;
    GetCellParamsHandler m_onGetCellParams;
    DrawColumnCellHandler m_onDrawColumnCell;
};
