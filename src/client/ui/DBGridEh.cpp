/*
 * Builds a data grid by wrapping a table view around a GridModel, with the grid's own header, row
 * indicator, delegate, footer, grouping panel and an outer horizontal scroll bar, and keeps these
 * in step through the model's signals. Column definitions live in the model. applyColumns pushes
 * their order, visibility and widths into the header, using content widths that are measured when
 * first needed and cached until the records shown change. The model's cursor moves the view's
 * current cell through syncViewToCursor. Enter, append, insert and cancel act on the dataset
 * through the model's tryDataSetAction. While m_applying is set, the header's own move and resize
 * signals cannot feed back into the columns.
 */
#include "client/ui/DBGridEh.h"

#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/Field.h"
#include "client/data/IniFile.h"
#include "client/ui/DBGridEhParts.h"
#include "client/ui/GridModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

using DBGridEhDetail::TextPadding;

namespace {
// Upper bound for a measured column width, in advances of the digit '0'. With a 7 px zero, cells
// and footer count for at most 280 px; title lines and padding are added after this cap.
constexpr int MaxDefaultChars = 40;
// Rows read to size a column to its content: enough for a list's first
// screens without reading a long list through.
constexpr int MeasuredRows = 200;
} // namespace

TDBGridEh::TDBGridEh(QWidget *parent)
    : QFrame(parent)
    , m_footerColor(0xE7, 0xEF, 0xEF)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QFont gridFont = font();
    gridFont.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    // setFont sends a FontChange before m_footer exists, which is why changeEvent checks m_footer.
    setFont(gridFont);

    // The footer, the outer scroll bar and the group panel start hidden; only their switches show
    // them, and syncScrollBar shows the bar when there is something to scroll.
    m_model = new GridModel(this);
    m_footer = new Footer(this);
    m_footer->hide();
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->hide();
    m_groupPanel = new GroupPanel(this);
    m_groupPanel->hide();
    m_view = new View(this);
    m_header = new Header(this);
    m_indicator = new Indicator(this);
    m_delegate = new Delegate(this);
    m_view->setHorizontalHeader(m_header);
    m_view->setVerticalHeader(m_indicator);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The view's own horizontal bar stays off. m_hbar, laid out under the footer, takes its place,
    // so the footer sits between the rows and the scroll bar.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setTabKeyNavigation(true);
    // Focus given to the grid goes on to the view.
    setFocusProxy(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);

    QScrollBar *inner = m_view->horizontalScrollBar();
    // The two bars set each other's values. setValue emits valueChanged only when the value really
    // changes, so the echo stops after one round.
    connect(inner, &QScrollBar::rangeChanged, this, &TDBGridEh::syncScrollBar);
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(m_model, &GridModel::cursorMoved, this, &TDBGridEh::syncViewToCursor);
    connect(m_model, &GridModel::columnsChanged, this, &TDBGridEh::applyColumns);
    // Titles with a different number of lines change the header's height, so the header's and the
    // view's geometry are redone before repainting.
    connect(m_model, &GridModel::titlesChanged, this, [this] {
        m_header->updateGeometry();
        m_view->refreshGeometries();
        m_header->viewport()->update();
    });
    connect(m_model, &GridModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &GridModel::dataSetStateChanged, this, [this] {
        m_indicator->viewport()->update();
        m_view->viewport()->update();
    });
    connect(m_model, &GridModel::filterChanged, this, [this] {
        m_header->syncFilterEdits();
        Q_EMIT filterChanged();
    });
    connect(m_model, &GridModel::sortChanged, this, &TDBGridEh::sortChanged);
    connect(m_model, &GridModel::groupingChanged, this, [this] {
        m_groupPanel->update();
        Q_EMIT groupingChanged();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, &TDBGridEh::onSectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, &TDBGridEh::onSectionResized);
    connect(m_header, &QHeaderView::sectionClicked, this, &TDBGridEh::onTitleClicked);

    // Sets the edit triggers for an editable grid, then sizes the rows and the footer from the
    // font just set.
    SetReadOnly(false);
    updateHeights();
}

TDBGridEh::~TDBGridEh()
{
    // The view and its headers call back into the grid while they go: they
    // go first, and an open editor's text is not taken any more.
    m_closing = true;
    delete m_view;
    m_view = nullptr;
}

QTableView *TDBGridEh::view() const
{
    return m_view;
}

::DataSource *TDBGridEh::DataSource() const
{
    return m_model->dataSource();
}

void TDBGridEh::SetDataSource(::DataSource *source)
{
    // Drops only the grid's own connections to the old source's updateRecord; other receivers keep
    // theirs.
    if (::DataSource *old = m_model->dataSource())
        disconnect(old, &::DataSource::updateRecord, this, nullptr);
    m_model->setDataSource(source);
    // A post while a cell editor is open takes the typed text along.
    if (source) {
        // The handler can only refuse. A post that is already refused stays refused, and an open
        // editor whose text the field rejects turns an accepted post into a refused one.
        connect(source, &::DataSource::updateRecord, this, [this](bool *accepted) {
            if (*accepted && !UpdateData())
                *accepted = false;
        });
    }
    // New columns are applied, and the view is placed on the new source's current record.
    applyColumns();
    syncViewToCursor(m_model->currentRow());
}

::DataSet *TDBGridEh::DataSet() const
{
    return m_model->dataSet();
}

// ---------------------------------------------------------------------------
// Columns

int TDBGridEh::ColumnCount() const
{
    return m_model->gridColumnCount();
}

GridColumn *TDBGridEh::Column(int index) const
{
    return m_model->gridColumn(index);
}

GridColumn *TDBGridEh::ColumnByFieldName(const QString &fieldName) const
{
    return m_model->columnByFieldName(fieldName);
}

GridColumn *TDBGridEh::AddColumn(const QString &fieldName, const QString &title, int width)
{
    return InsertColumn(-1, fieldName, title, width);
}

GridColumn *TDBGridEh::InsertColumn(int at,
                                    const QString &fieldName,
                                    const QString &title,
                                    int width)
{
    // An empty title or a width of 0 or less keeps the column's own value, so a column added with
    // width 0 is sized to its content by ColumnWidth.
    GridColumn *column = m_model->newColumn(at, fieldName);
    if (!title.isEmpty())
        column->SetTitle(title);
    if (width > 0)
        column->SetWidth(width);
    return column;
}

void TDBGridEh::RemoveColumn(int index)
{
    // The cache is keyed by the column's address, so the entry goes before the column is deleted;
    // a later column could otherwise inherit a stale width at the same address.
    m_contentWidths.remove(Column(index));
    m_model->deleteColumn(index);
}

void TDBGridEh::ClearColumns()
{
    m_contentWidths.clear();
    m_model->clearColumns();
}

void TDBGridEh::MoveColumn(int from, int to)
{
    m_model->relocateColumn(from, to);
}

void TDBGridEh::AddColumnsForFields()
{
    const ::DataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    for (const Field *field : dataSet->Fields()) {
        if (field->Visible())
            AddColumn(field->FieldName());
    }
}

int TDBGridEh::VisibleColumnCount() const
{
    int count = 0;
    for (int i = 0; i < ColumnCount(); ++i)
        count += Column(i)->Visible() ? 1 : 0;
    return count;
}

int TDBGridEh::ColumnWidth(int index) const
{
    const GridColumn *column = Column(index);
    if (!column)
        return 0;
    // A positive own width wins; 0 or less falls back to the measured width.
    return column->Width() > 0 ? column->Width() : defaultColumnWidth(index);
}

// A column without a width of its own is as wide as its widest text: the
// title lines, the cells of the first rows and the footer, up to the width of
// MaxDefaultChars digits. Without rows the field's display width stands in
// for the cells.
int TDBGridEh::defaultColumnWidth(int index) const
{
    const GridColumn *column = Column(index);
    const QFontMetrics cells = m_view->fontMetrics();
    const int limit = MaxDefaultChars * cells.horizontalAdvance(QLatin1Char('0'));
    int width = 0;
    // The cache holds only the cells-and-footer part, so title text, the sort marker and padding
    // are added fresh on every call.
    const auto measured = m_contentWidths.constFind(column);
    if (measured != m_contentWidths.constEnd()) {
        width = *measured;
    } else {
        const Field *field = column->GetField();
        // At most MeasuredRows rows are read. With a field and rows, the width starts at 0 and
        // comes from the texts alone.
        const int rows = qMin(m_model->rowCount(), MeasuredRows);
        if (field && rows == 0) {
            // Without rows, the field's display width in digits stands in; DisplayWidth 10 with a
            // 7 px zero gives 70 px. A column without a field starts at 64 px.
            width = qMin(field->DisplayWidth() * cells.horizontalAdvance(QLatin1Char('0')), limit);
        } else if (!field) {
            width = 64;
        }
        for (int row = 0; row < rows; ++row) {
            // Each cell's text is split at line breaks, and only its widest line counts.
            for (const QString &line : m_model->cellText(row, index).split(QLatin1Char('\n')))
                width = qMax(width, cells.horizontalAdvance(line));
        }
        if (m_showFooter)
            width = qMax(width, cells.horizontalAdvance(m_model->footerText(index)));
        // Capped before caching, so the cached value never exceeds the limit.
        width = qMin(width, limit);
        m_contentWidths.insert(column, width);
    }
    const QFontMetrics titles = m_header->fontMetrics();
    // Room for the order marker and its number beside the title's own line.
    const int marker = m_multiSort && column->TitleButton()
                           ? titles.horizontalAdvance(QLatin1String("0")) + 12
                           : 0;
    const QStringList lines = column->TitleLines();
    for (int i = 0; i < lines.size(); ++i)
        width = qMax(width,
                     titles.horizontalAdvance(lines[i]) + (i + 1 == lines.size() ? marker : 0));
    // Padding on both sides plus 2 px: 100 px of text becomes 102 + 2 × TextPadding.
    return width + 2 * TextPadding + 2;
}

// Content widths are measured again when the grid shows other records: a
// dataset opened, closed or exchanged, or rows where there were none.
void TDBGridEh::forgetContentWidthsWhenRowsChanged()
{
    const ::DataSet *dataSet = m_model->dataSet();
    const bool active = m_model->isActive();
    const bool rows = m_model->rowCount() > 0;
    // Only three facts are compared. Rows going from 5 to 12 keep the cache; rows going from 0 to
    // 1, or the dataset opening, clearing it.
    if (dataSet == m_measuredDataSet && active == m_measuredActive && rows == m_measuredRows)
        return;
    m_contentWidths.clear();
    m_measuredDataSet = dataSet;
    m_measuredActive = active;
    m_measuredRows = rows;
}

void TDBGridEh::applyColumns()
{
    // moveSection and resizeSection below emit header signals. With m_applying set, onSectionMoved
    // and onSectionResized ignore them, and a nested applyColumns returns at once.
    if (m_applying)
        return;
    m_applying = true;
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i) { // the header shows the columns in their own order
        // The model decides the order. If logical column 0 shows at visual place 2, the section at
        // 2 is moved back to 0.
        const int visual = m_header->visualIndex(i);
        if (visual != i && visual >= 0)
            m_header->moveSection(visual, i);
    }
    // Checked before widths are read, so ColumnWidth measures against the records now shown.
    forgetContentWidthsWhenRowsChanged();
    QVector<int> widths(count);
    int total = 0;
    int lastShown = -1;
    for (int i = 0; i < count; ++i) {
        widths[i] = ColumnWidth(i);
        if (Column(i)->Visible()) {
            total += widths[i];
            lastShown = i;
        }
    }
    // Fitting widens the columns to fill the grid but never narrows them
    // below their texts: a grid wider than its window scrolls instead.
    const int available = m_view->viewport()->width();
    // Fitting applies only when the visible columns are narrower than the viewport. With 600
    // available and widths 100, 100, 200, the scale is 1.5: the sections become 150 and 150, and
    // the last visible one gets 600 − 300 = 300, so rounding leaves no gap.
    const bool fit = m_autoFit && total > 0 && available > total;
    m_fitScale = fit ? double(available) / total : 1.0;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const bool visible = Column(i)->Visible();
        m_header->setSectionHidden(i, !visible);
        if (!visible)
            continue;
        int size = widths[i];
        if (fit)
            size = i == lastShown ? available - used : int(std::lround(widths[i] * m_fitScale));
        // No section goes below the header's minimum size.
        size = qMax(size, m_header->minimumSectionSize());
        m_header->resizeSection(i, size);
        used += size;
    }
    // Cleared before the refreshes, so resizes caused by them reach onSectionResized again.
    m_applying = false;
    m_header->updateGeometry();
    m_view->refreshGeometries();
    m_header->viewport()->update();
    m_view->viewport()->update();
    m_footer->update();
    // The filter edits follow the new section positions and sizes.
    m_header->syncFilterEdits();
}

void TDBGridEh::onSectionMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    if (m_applying)
        return;
    m_applying = true;
    // A user's drag is first undone in the header, under the guard so this handler ignores the
    // reverse move. The model is then asked to move the column, so its column list remains the one
    // order.
    m_header->moveSection(newVisual, oldVisual); // the columns move, and the header follows them
    m_applying = false;
    MoveColumn(oldVisual, newVisual);
}

void TDBGridEh::onSectionResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    if (m_applying || !Column(logical))
        return;
    // While fitting, the dragged size is divided back by the scale, so the stored width is
    // unscaled: a drag to 180 px at scale 1.5 stores 120.
    const int width = m_autoFit && m_fitScale > 0 ? int(std::lround(newSize / m_fitScale))
                                                  : newSize;
    Column(logical)->SetWidth(width);
    m_header->syncFilterEdits();
}

void TDBGridEh::onTitleClicked(int logical)
{
    GridColumn *column = Column(logical);
    if (!column)
        return;
    // Presses above this column's own title lines, on lines shared with its neighbours, or at or
    // below titlesHeight, in the filter row, neither sort nor emit titleClicked.
    if (m_header->pressPos().y() < m_header->ownTop(logical)
        || m_header->pressPos().y() >= m_header->titlesHeight())
        return; // a title line shared with the neighbours is no button, nor is the filter row
    Q_EMIT titleClicked(logical);
    // Multi-sort takes precedence over single sorting; Ctrl held at the press adds a key instead
    // of replacing the order.
    if (m_multiSort && column->TitleButton())
        multiSortClick(logical, m_header->clickModifiers() & Qt::ControlModifier);
    else if (m_sortOnTitleClick && column->TitleButton())
        m_model->sortByTitle(logical);
}

int TDBGridEh::titleLevelCount() const
{
    // The deepest title among visible columns, and never less than one line.
    int levels = 1;
    for (int i = 0; i < ColumnCount(); ++i) {
        if (Column(i)->Visible())
            levels = qMax(levels, int(Column(i)->TitleLines().size()));
    }
    return levels;
}

void TDBGridEh::syncScrollBar()
{
    const QScrollBar *inner = m_view->horizontalScrollBar();
    // The outer bar copies range, steps and value, and is shown only when the range is not empty.
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    m_hbar->setVisible(inner->maximum() > inner->minimum());
}

// ---------------------------------------------------------------------------
// Behaviour and looks

bool TDBGridEh::ReadOnly() const
{
    return m_model->readOnly();
}

void TDBGridEh::SetReadOnly(bool readOnly)
{
    // An open editor is closed with RevertModelCache before the model turns read-only, so its
    // typed text is dropped rather than written.
    if (readOnly && IsEditing())
        Q_EMIT m_delegate->closeEditor(m_delegate->openEditor(),
                                       QAbstractItemDelegate::RevertModelCache);
    m_model->setReadOnly(readOnly);
    m_view->setEditTriggers(
        readOnly ? QAbstractItemView::NoEditTriggers
                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                       | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->viewport()->update();
}

bool TDBGridEh::editable() const
{
    // Editing also needs an active dataset.
    return !m_model->readOnly() && m_model->isActive();
}

void TDBGridEh::SetRowSelect(bool rowSelect)
{
    m_rowSelect = rowSelect;
    m_view->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows
                                           : QAbstractItemView::SelectItems);
    syncViewToCursor(m_model->currentRow());
}

void TDBGridEh::SetAutoFitColWidths(bool autoFit)
{
    m_autoFit = autoFit;
    applyColumns();
}

int TDBGridEh::RowHeight() const
{
    return m_indicator->defaultSectionSize();
}

void TDBGridEh::SetRowHeight(int height)
{
    // A negative height is treated as 0, which means the height comes from the font.
    m_rowHeight = qMax(height, 0);
    updateHeights();
}

QFont TDBGridEh::TitleFont() const
{
    return m_header->font();
}

void TDBGridEh::SetTitleFont(const QFont &font)
{
    m_titleFontSet = true;
    m_header->setFont(font);
    updateHeights();
    applyColumns();
}

void TDBGridEh::SetShowFooter(bool show)
{
    m_showFooter = show;
    m_footer->setVisible(show);
}

void TDBGridEh::SetFooterColor(const QColor &color)
{
    m_footerColor = color;
    m_footer->update();
}

bool TDBGridEh::ShowIndicator() const
{
    return !m_indicator->isHidden();
}

void TDBGridEh::SetShowIndicator(bool show)
{
    m_indicator->setVisible(show);
    m_view->refreshGeometries();
}

void TDBGridEh::updateHeights()
{
    const QFontMetrics metrics(font());
    // Without a set height, a row is the grid font's height plus 6. The indicator's minimum is the
    // smaller of that and 8, so a short set height is not raised. The footer is the font height
    // plus 8; the title font does not enter here.
    const int row = m_rowHeight > 0 ? m_rowHeight : metrics.height() + 6;
    m_indicator->setMinimumSectionSize(qMin(row, 8));
    m_indicator->setDefaultSectionSize(row);
    m_footer->setFixedHeight(metrics.height() + 8);
    m_header->updateGeometry();
    m_view->refreshGeometries();
}

void TDBGridEh::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // m_footer is null during construction, when setFont already sends a FontChange; the guard
    // skips that one.
    if (event->type() == QEvent::FontChange && m_footer) {
        updateHeights();
        applyColumns();
    }
}

// ---------------------------------------------------------------------------
// The current cell and the dataset's cursor

int TDBGridEh::CurrentRow() const
{
    return m_model->currentRow();
}

int TDBGridEh::CurrentColumn() const
{
    // -1 while the view has no current cell.
    return m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
}

void TDBGridEh::SetCurrentColumn(int column)
{
    const int row = m_model->currentRow();
    // Does nothing without a current record or for an index the grid has no column for.
    if (row < 0 || !Column(column))
        return;
    m_view->setCurrentIndex(m_model->index(row, column));
}

void TDBGridEh::syncViewToCursor(int row)
{
    // The indicator is repainted on every cursor move, even when the row is out of range.
    m_indicator->viewport()->update();
    if (row < 0 || row >= m_model->rowCount() || !m_view->selectionModel())
        return;
    int column = CurrentColumn();
    // A hidden or missing current column is replaced by the first visible column, or by 0 when
    // none is visible.
    if (column < 0 || !Column(column) || !Column(column)->Visible()) {
        column = 0;
        for (int i = 0; i < ColumnCount(); ++i) {
            if (Column(i)->Visible()) {
                column = i;
                break;
            }
        }
    }
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid() || m_view->currentIndex() == index)
        return;
    // Marks the view's move as following the dataset (see m_syncingView); in row-select mode the
    // whole row is selected.
    m_syncingView = true;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_rowSelect)
        flags |= QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(index, flags);
    m_syncingView = false;
}

bool TDBGridEh::IsEditing() const
{
    // True only when the view is in editing state and the delegate holds an open editor.
    return m_view->editing() && m_delegate->openEditor();
}

void TDBGridEh::EditCurrentCell()
{
    const QModelIndex index = m_view->currentIndex();
    // Opens nothing on cells the model does not flag as editable.
    if (index.isValid() && (m_model->flags(index) & Qt::ItemIsEditable))
        m_view->edit(index);
}

QString TDBGridEh::EditText() const
{
    // While an edit button's handler runs, this returns the text captured before the handler
    // started.
    if (m_inButton)
        return m_buttonEditText;
    if (IsEditing())
        return m_delegate->openEditor()->text();
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? m_model->cellEditText(index.row(), index.column()) : QString();
}

QRect TDBGridEh::CellRect(int row, int column) const
{
    const QRect rect = m_view->visualRect(m_model->index(row, column));
    // visualRect is in viewport coordinates; shifting by the viewport's offset inside the grid
    // gives grid coordinates.
    return rect.translated(m_view->viewport()->mapTo(this, QPoint(0, 0)));
}

// ---------------------------------------------------------------------------
// Keys

bool TDBGridEh::columnCanEdit(int column) const
{
    const GridColumn *gridColumn = Column(column);
    // Enter stops only on visible columns that are neither read-only nor in a read-only grid, and
    // that are bound to a writable field of data kind.
    if (!gridColumn || !gridColumn->Visible() || gridColumn->ReadOnly() || m_model->readOnly())
        return false;
    const Field *field = gridColumn->GetField();
    return field && !field->ReadOnly() && field->Kind() == FieldKind::Data;
}

int TDBGridEh::nextEnterColumn(int from) const
{
    for (int column = from + 1; column < ColumnCount(); ++column) {
        // The limit ends the scan. With a limit of 3, starting from column 1, only column 2 is
        // tried, even if columns beyond 3 are editable.
        if (m_enterColumnLimit >= 0 && column >= m_enterColumnLimit)
            return -1;
        if (columnCanEdit(column))
            return column;
    }
    return -1;
}

int TDBGridEh::firstEnterColumn() const
{
    int firstShown = -1;
    for (int column = 0; column < ColumnCount(); ++column) {
        if (columnCanEdit(column))
            return column;
        if (firstShown < 0 && Column(column)->Visible())
            firstShown = column;
    }
    // Falls back to the first visible column, then to 0.
    return qMax(firstShown, 0);
}

void TDBGridEh::advanceByEnter()
{
    const QModelIndex current = m_view->currentIndex();
    // Without a current cell, the model's row is used and the scan starts before column 0; with no
    // row at all, the code goes straight to appending.
    const int row = current.isValid() ? current.row() : m_model->currentRow();
    const int next = row >= 0 ? nextEnterColumn(current.isValid() ? current.column() : -1) : -1;
    if (next >= 0) {
        SetCurrentColumn(next);
    } else {
        if (row >= 0 && row + 1 < m_model->rowCount()) {
            // If the dataset refuses the move, for example because the record cannot be posted,
            // the cell stays where it is.
            if (!m_model->moveToRow(row + 1))
                return;
        } else if (!m_allowAppend || !appendRow()) {
            return;
        }
        // The next or new row starts at its first editable column.
        SetCurrentColumn(firstEnterColumn());
    }
    if (m_alwaysShowEditor)
        EditCurrentCell();
}

bool TDBGridEh::UpdateData()
{
    if (!IsEditing())
        return true;
    QLineEdit *editor = m_delegate->openEditor();
    // On a refused commit the editor stays open with its text and false is returned.
    if (!m_delegate->commit(editor))
        return false;
    Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool TDBGridEh::appendRow()
{
    ::DataSet *dataSet = DataSet();
    if (!dataSet || !m_model->isActive() || !UpdateData())
        return false;
    // A fresh, unmodified insert already at the last row is reused instead of appending a second
    // empty record.
    if (dataSet->State() == DataSetState::Insert && !dataSet->Modified()
        && m_model->insertRow() == m_model->rowCount() - 1)
        return true; // already on a new, untouched row at the end
    return m_model->tryDataSetAction([dataSet] { dataSet->Append(); });
}

bool TDBGridEh::insertRow()
{
    ::DataSet *dataSet = DataSet();
    if (!dataSet || !m_model->isActive() || !UpdateData())
        return false;
    return m_model->tryDataSetAction([dataSet] { dataSet->Insert(); });
}

void TDBGridEh::cancelRecord()
{
    if (::DataSet *dataSet = DataSet())
        m_model->tryDataSetAction([dataSet] { dataSet->Cancel(); });
}

// ---------------------------------------------------------------------------
// Edit buttons

int TDBGridEh::buttonWidth() const
{
    // Row height minus 2, kept between 10 and 16: a 22 px row gives 16, a 10 px row gives 10.
    return qMin(16, qMax(RowHeight() - 2, 10));
}

bool TDBGridEh::showsButtons(int row, int column) const
{
    const GridColumn *gridColumn = Column(column);
    // Buttons appear only on editable cells of columns that have buttons, and only on the current
    // cell unless the column always shows them.
    if (!gridColumn || gridColumn->EditButtons().isEmpty() || !m_model->cellEditable(row, column))
        return false;
    if (gridColumn->AlwaysShowEditButton())
        return true;
    const QModelIndex current = m_view->currentIndex();
    return current.row() == row && current.column() == column;
}

QRect TDBGridEh::buttonRect(const QRect &cell, int button) const
{
    const int width = buttonWidth();
    // Buttons are laid out from the right, with button 0 rightmost: for a cell ending at x 199 and
    // width 16, button 0 covers 184–199 and button 1 covers 168–183.
    return QRect(cell.right() - (button + 1) * width + 1, cell.top(), width, cell.height());
}

int TDBGridEh::buttonAt(int row, int column, const QPoint &viewportPos) const
{
    if (!showsButtons(row, column))
        return -1;
    const QRect cell = m_view->visualRect(m_model->index(row, column));
    for (int i = 0; i < Column(column)->EditButtons().size(); ++i) {
        if (buttonRect(cell, i).contains(viewportPos))
            return i;
    }
    return -1;
}

void TDBGridEh::fireEditButton(int column, int button)
{
    const GridColumn *gridColumn = Column(column);
    if (m_inButton || !gridColumn || button < 0 || button >= gridColumn->EditButtons().size())
        return;
    // The edit text is captured before the signal so handlers read it through EditText. m_inButton
    // also blocks a nested click during the handler.
    m_buttonEditText = EditText();
    m_inButton = true;
    if (button == 0)
        Q_EMIT editButtonClicked(column);
    else
        Q_EMIT extraEditButtonClicked(column, button);
    m_inButton = false;
}

// ---------------------------------------------------------------------------
// Footer, layout, export

void TDBGridEh::SetOnGetCellParams(GetCellParamsHandler handler)
{
    m_onGetCellParams = std::move(handler);
    // Repaints so the new handler applies at once.
    m_view->viewport()->update();
}

void TDBGridEh::SetOnDrawColumnCell(DrawColumnCellHandler handler)
{
    m_onDrawColumnCell = std::move(handler);
    m_view->viewport()->update();
}

QVariant TDBGridEh::FooterValue(int column) const
{
    return m_model->footerValue(column);
}

QString TDBGridEh::FooterText(int column) const
{
    return m_model->footerText(column);
}

void TDBGridEh::SaveLayout(IniFile &ini, const QString &section) const
{
    ini.writeInteger(section, QStringLiteral("Count"), ColumnCount());
    for (int i = 0; i < ColumnCount(); ++i) {
        const GridColumn *column = Column(i);
        // Entries are numbered from 1, as fieldname,width,visible. ColumnWidth is saved, so a
        // measured width comes back as the column's own width.
        ini.writeString(section,
                        QStringLiteral("Column%1").arg(i + 1),
                        QStringLiteral("%1,%2,%3")
                            .arg(column->FieldName())
                            .arg(ColumnWidth(i))
                            .arg(column->Visible() ? 1 : 0));
    }
}

bool TDBGridEh::RestoreLayout(const IniFile &ini, const QString &section)
{
    const int count = ini.readInteger(section, QStringLiteral("Count"), -1);
    // A missing Count, which reads as -1, means no layout.
    if (count < 0)
        return false;
    int position = 0;
    for (int i = 1; i <= count; ++i) {
        const QStringList parts = ini.readString(section, QStringLiteral("Column%1").arg(i))
                                      .split(QLatin1Char(','));
        GridColumn *column = parts.size() == 3 ? ColumnByFieldName(parts.at(0)) : nullptr;
        // position counts the columns placed so far. A column already placed, because its field is
        // named twice, has an index below position and is skipped. Malformed entries and unknown
        // fields do not advance position, so unnamed columns end up after the placed ones.
        if (!column || column->Index() < position)
            continue; // a field the grid does not show, or named twice
        MoveColumn(column->Index(), position++);
        bool ok = false;
        const int width = parts.at(1).trimmed().toInt(&ok);
        // Only a positive integer replaces the width.
        if (ok && width > 0)
            column->SetWidth(width);
        // Any value but "0" makes the column visible.
        column->SetVisible(parts.at(2).trimmed() != QLatin1String("0"));
    }
    return true;
}

GridTable TDBGridEh::ToGridTable(const QString &caption) const
{
    GridTable table;
    table.caption = caption;
    QVector<int> shown;
    for (int i = 0; i < ColumnCount(); ++i) {
        const GridColumn *column = Column(i);
        if (!column->Visible())
            continue;
        shown << i;
        table.titles << column->Title();
        // Widths are the header's section sizes, so a fitted grid exports its fitted widths; only
        // the horizontal part of the alignment is kept.
        table.widths << m_header->sectionSize(i);
        table.alignments << (column->Alignment() & Qt::AlignHorizontal_Mask);
    }
    const int rows = m_model->rowCount();
    table.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        cells.reserve(shown.size());
        for (int column : std::as_const(shown))
            cells << m_model->cellText(row, column);
        table.rows << cells;
    }
    // Footer texts are included only while the footer is shown.
    if (m_showFooter) {
        for (int column : std::as_const(shown))
            table.footer << m_model->footerText(column);
    }
    return table;
}
