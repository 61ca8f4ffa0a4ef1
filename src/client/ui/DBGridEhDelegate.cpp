/*
 * Paints and edits the grid's cells. Each editor is a line edit carrying its column's edit
 * buttons. Group rows get one label stretched over several columns, and ordinary cells can have
 * their colors changed or their drawing taken over by the grid's callbacks. Typed text stays in
 * the editor until setModelData writes it. commit presets m_committed, emits commitData and
 * returns whether the model accepted the text. m_committing marks that write so setEditorData and
 * the focus-out branch of the event filter leave the editor alone while it runs. The filter turns
 * Enter, Tab, Escape and loss of focus into commit-and-close steps.
 */
#include "client/ui/DBGridEhParts.h"

#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/Field.h"
#include "client/ui/GridModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Draws one raised push-button bevel with the widget's style and palette, or the application's
// when widget is null. It then adds a down arrow for DropDown or an ellipsis for any other style,
// saving and restoring the painter around the pen change.
void drawEditButton(QPainter &painter,
                    const QRect &rect,
                    EditButtonStyle style,
                    const QWidget *widget)
{
    QStyle *qstyle = widget ? widget->style() : QApplication::style();
    QStyleOptionButton option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    option.palette = widget ? widget->palette() : QApplication::palette();
    qstyle->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, widget);
    painter.save();
    if (style == EditButtonStyle::DropDown) {
        QStyleOption arrow;
        // The arrow is inset 3 px at the sides and 4 px at top and bottom, so a 16x20 button gets
        // a 10x12 arrow.
        arrow.rect = rect.adjusted(3, 4, -3, -4);
        arrow.palette = option.palette;
        arrow.state = QStyle::State_Enabled;
        qstyle->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, widget);
    } else {
        painter.setPen(option.palette.color(QPalette::ButtonText));
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("…"));
    }
    painter.restore();
}

} // namespace

// The grid is the delegate's QObject parent and also the source of every column, model and
// callback it reads.
TDBGridEh::Delegate::Delegate(TDBGridEh *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{}

// Builds an Editor with the column's edit buttons, or none when there is no column object, and
// aligns it like the column. A string field with a positive Size caps the typed length, so Size 20
// allows 20 characters.
QWidget *TDBGridEh::Delegate::createEditor(QWidget *parent,
                                           const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    const GridColumn *column = m_grid->Column(index.column());
    auto *editor = new Editor(m_grid,
                              index.column(),
                              column ? column->EditButtons() : QVector<EditButtonStyle>(),
                              parent);
    if (column) {
        editor->setAlignment(column->Alignment());
        const Field *field = column->GetField();
        if (field && field->DataType() == FieldDataType::String && field->Size() > 0)
            editor->setMaxLength(field->Size());
    }
    // The first keystroke puts the record into edit state, as the
    // platform's grid does, so a save while typing takes the text along.
    TDBGridEh *grid = m_grid;
    QObject::connect(editor, &QLineEdit::textEdited, grid, [grid] {
        ::DataSource *source = grid->DataSource();
        // Only a record in Browse state is switched, so later keystrokes in the same edit do not
        // call Edit again.
        if (!source || !source->DataSet() || source->State() != DataSetState::Browse)
            return;
        try {
            source->Edit();
        } catch (...) {
            // the record refused to be edited; the text is refused when it is written
        }
    });
    // The most recently created editor is remembered for the grid.
    m_editor = editor;
    return editor;
}

void TDBGridEh::Delegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // While a write is running, or once the user has changed the text, the model's value is not
    // pushed back. A dataChanged raised during setData, or a refused write, therefore leaves the
    // typed text in place.
    if (m_committing || static_cast<QLineEdit *>(editor)->isModified())
        return; // what the user typed stays until it is taken or refused
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
}

void TDBGridEh::Delegate::setModelData(QWidget *editor,
                                       QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    // m_committing brackets setData so that setEditorData and the focus-out handler ignore what
    // happens during the write. m_committed receives setData's result, which commit returns.
    m_committing = true;
    m_committed = model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    m_committing = false;
}

void TDBGridEh::Delegate::updateEditorGeometry(QWidget *editor,
                                               const QStyleOptionViewItem &option,
                                               const QModelIndex &) const
{
    // The editor covers the whole cell, including the strip where paint draws buttons; the
    // editor's own tool buttons sit over that strip.
    editor->setGeometry(option.rect);
}

// Group rows go to paintGroupCell. Other cells apply the color callback, draw the background,
// narrow the rect for the buttons, let the draw callback paint or fall back to the style, and
// finally draw the buttons.
void TDBGridEh::Delegate::paint(QPainter *painter,
                                const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (m_grid->m_model->isGroupRow(index.row())) {
        paintGroupCell(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    GridColumn *column = m_grid->Column(index.column());
    const int row = index.row();
    const bool selected = cell.state & QStyle::State_Selected;
    // CellParams starts with invalid colors and the cell's font, and an invalid color means "leave
    // as is". The text color goes to HighlightedText on a selected cell, and a background applies
    // only when unselected, so selection stays visible. The callback runs inside the model's
    // readRow for this row.
    if (m_grid->m_onGetCellParams && column) {
        CellParams params{QColor(), QColor(), cell.font};
        m_grid->m_model->readRow(row, [&] { m_grid->m_onGetCellParams(row, column, params); });
        if (params.text.isValid())
            cell.palette.setColor(selected ? QPalette::HighlightedText : QPalette::Text,
                                  params.text);
        if (params.background.isValid() && !selected)
            cell.backgroundBrush = params.background;
        // Text and HighlightedText take the color of the ground under them: the highlight when
        // selected, otherwise the chosen background or Base. The text is therefore drawn
        // invisible.
        if (params.textInBackground) {
            const QColor ground = selected ? cell.palette.color(QPalette::Highlight)
                                  : params.background.isValid()
                                      ? params.background
                                      : cell.palette.color(QPalette::Base);
            cell.palette.setColor(QPalette::Text, ground);
            cell.palette.setColor(QPalette::HighlightedText, ground);
        }
        cell.font = params.font;
    }
    // Buttons are counted only where showsButtons allows for this row and column. Each one takes
    // buttonWidth px from the right of the text area, so 2 buttons of 16 px move its right edge 32
    // px left.
    const int buttons = column && m_grid->showsButtons(row, index.column())
                            ? int(column->EditButtons().size())
                            : 0;
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    // The background is drawn first over the full cell with the text cleared. The callback or the
    // default drawing then paints only the narrowed rect on top of it.
    QStyleOptionViewItem background = cell;
    background.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, cell.widget);
    cell.rect.setRight(cell.rect.right() - buttons * m_grid->buttonWidth());
    bool drawn = false;
    // The draw callback returns true when it painted the cell itself. The painter is clipped to
    // the text area and restored afterwards.
    if (m_grid->m_onDrawColumnCell && column) {
        painter->save();
        painter->setClipRect(cell.rect);
        m_grid->m_model->readRow(row, [&] {
            drawn = m_grid->m_onDrawColumnCell(*painter, cell.rect, row, column, selected);
        });
        painter->restore();
    }
    if (!drawn) {
        // The brush and Selected state are dropped so the style does not paint a second
        // background. A selected cell keeps readable text by taking HighlightedText as its Text
        // color.
        cell.backgroundBrush = Qt::NoBrush;
        cell.state &= ~QStyle::State_Selected; // the background is there already
        if (selected)
            cell.palette.setColor(QPalette::Text, cell.palette.color(QPalette::HighlightedText));
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }
    // buttonRect places each button from the full cell rect in option, not from the narrowed one.
    for (int i = 0; i < buttons; ++i)
        drawEditButton(*painter,
                       m_grid->buttonRect(option.rect, i),
                       column->EditButtons().at(i),
                       cell.widget);
}

// Returns the strip of the label column's cell that holds the expand triangle. Its left edge is
// TextPadding plus GroupIndent per level, so level 2 starts at left + TextPadding + 2*GroupIndent;
// it is GroupMarker wide and full height. An empty rect comes back when there is no label column
// or the level is negative.
QRect TDBGridEh::Delegate::groupMarkerRect(int row) const
{
    const GridModel *model = m_grid->m_model;
    const int column = model->groupLabelColumn();
    const int level = model->groupLevel(row);
    if (column < 0 || level < 0)
        return QRect();
    const QRect cell = m_grid->m_view->visualRect(model->index(row, column));
    return QRect(cell.left() + DBGridEhDetail::TextPadding + level * DBGridEhDetail::GroupIndent,
                 cell.top(),
                 DBGridEhDetail::GroupMarker,
                 cell.height());
}

// A group row: its label runs from the first visible column over the
// columns up to the first that holds a sum. Every cell of that stretch draws
// the whole label clipped to itself, so the cells can be drawn in any order.
void TDBGridEh::Delegate::paintGroupCell(QPainter *painter,
                                         const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const GridModel *model = m_grid->m_model;
    const QHeaderView *header = m_grid->m_header;
    const int row = index.row();
    const int column = index.column();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &pal = option.palette;
    painter->save();
    painter->setClipRect(option.rect);
    // The group row gets a fixed fill, or the highlight when selected, and a bottom separator
    // line.
    painter->fillRect(option.rect,
                      selected ? pal.color(QPalette::Highlight) : QColor(0xE8, 0xEE, 0xF6));
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const QColor textColor = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    const int labelColumn = model->groupLabelColumn();
    // The stretch ends at the last visible column before the first sum column. With no label
    // column (-1) the loop does not run.
    int spanEnd = labelColumn; // the last column of the label's stretch
    for (int c = labelColumn + 1; c < model->columnCount() && labelColumn >= 0; ++c) {
        if (header->isSectionHidden(c))
            continue;
        if (model->groupSumColumn(c))
            break;
        spanEnd = c;
    }
    const bool inSpan = labelColumn >= 0
                        && header->visualIndex(column) >= header->visualIndex(labelColumn)
                        && header->visualIndex(column) <= header->visualIndex(spanEnd);
    if (inSpan) {
        // left and right give the stretch in this cell's frame. With the label section at 100 and
        // this section at 180, a cell rect starting at 180 gives left 100. Every cell of the
        // stretch computes the same span, and the clip keeps only its own part.
        const int left = option.rect.left()
                         - (header->sectionViewportPosition(column)
                            - header->sectionViewportPosition(labelColumn));
        const int right = header->sectionViewportPosition(spanEnd) + header->sectionSize(spanEnd)
                          + (option.rect.left() - header->sectionViewportPosition(column));
        const QRect span(left, option.rect.top(), right - left, option.rect.height());
        const QRect marker = groupMarkerRect(row).translated(0, 0);
        QPolygon triangle;
        const int cx = marker.center().x();
        const int cy = span.center().y();
        // An expanded group gets a downward-pointing triangle, a collapsed one a right-pointing
        // triangle, centered on the marker strip and the row.
        if (model->groupExpanded(row))
            triangle << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        else
            triangle << QPoint(cx - 2, cy - 4) << QPoint(cx - 2, cy + 4) << QPoint(cx + 3, cy);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(textColor);
        painter->drawPolygon(triangle);
        painter->setPen(textColor);
        // The label starts 4 px after the marker's right edge and stops TextPadding short of the
        // stretch's end.
        painter->drawText(span.adjusted(marker.right() - span.left() + 4,
                                        0,
                                        -DBGridEhDetail::TextPadding,
                                        0),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          model->groupLabel(row));
    } else if (model->groupSumColumn(column)) {
        // A sum cell outside the stretch shows the model's cellText with the column's horizontal
        // alignment; any other cell keeps only the fill and line.
        const GridColumn *gridColumn = model->gridColumn(column);
        painter->setPen(textColor);
        painter->drawText(option.rect.adjusted(DBGridEhDetail::TextPadding,
                                               0,
                                               -DBGridEhDetail::TextPadding,
                                               0),
                          int(gridColumn->Alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                          model->cellText(row, column));
    }
    painter->restore();
}

// m_committed is preset to true, so if nothing runs setModelData in answer to commitData, the
// commit counts as accepted. setModelData overwrites it with setData's result.
bool TDBGridEh::Delegate::commit(QWidget *editor)
{
    m_committed = true;
    Q_EMIT commitData(editor);
    return m_committed;
}

// Only line-edit editors are handled here. Ctrl+Enter fires button 0 of the current column without
// committing. Enter commits, closes and lets the grid advance. Tab and Backtab commit and move to
// the next or previous item. Escape closes with RevertModelCache. A refused commit keeps the
// editor open.
bool TDBGridEh::Delegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (key->modifiers() & Qt::ControlModifier) {
                m_grid->fireEditButton(m_grid->CurrentColumn(), 0);
                // Returning true swallows the key so the line edit never sees it.
                return true;
            }
            if (!commit(editor))
                return true; // refused: the editor stays with the text
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_grid->advanceByEnter();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!commit(editor))
                return true;
            Q_EMIT closeEditor(editor,
                               key->key() == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                         : QAbstractItemDelegate::EditPreviousItem);
            return true;
        case Qt::Key_Escape:
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Focus lost during a write, while the grid is in a button or closing, or to another
        // window leaves the editor open. Returning false lets the line edit still process the
        // focus-out.
        if (m_committing || m_grid->m_inButton || m_grid->m_closing || !editor->isActiveWindow())
            return false; // a message box, or another window: the editor stays
        const QWidget *focus = QApplication::focusWidget();
        // Focus moving into a child of the editor does not end editing.
        if (focus && editor->isAncestorOf(focus))
            return false;
        commit(editor); // a refused text has been reported and is dropped
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
