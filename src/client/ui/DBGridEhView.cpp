/*
 * Adapts QTableView to the data grid. Keys and clicks are handled here before the base class sees
 * them: Enter, + and - act on group rows, Insert and Down add records, Escape cancels an edit, and
 * clicks on group triangles or edit buttons are taken. When the current row changes, the dataset's
 * cursor is moved to it and the view is put back where the cursor really lands; column changes are
 * signalled. Scrolling and relayout keep the footer, the filter edits and the grid's scroll bar in
 * step.
 */
#include "client/ui/DBGridEhParts.h"

#include "client/data/DataSet.h"
#include "client/ui/GridModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

TDBGridEh::View::View(TDBGridEh *grid)
    : QTableView(grid)
    , m_grid(grid)
{}

void TDBGridEh::View::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is dropped, so keypad Enter, plus, minus and arrows count as plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter fires the first edit button, only where the current cell shows buttons.
        // Otherwise an editable grid advances, a group row opens or closes, and any other valid
        // row is activated. Enter is accepted in every case and never reaches QTableView.
        if (modifiers & Qt::ControlModifier) {
            if (m_grid->showsButtons(currentIndex().row(), currentIndex().column()))
                m_grid->fireEditButton(currentIndex().column(), 0);
        } else if (m_grid->editable()) {
            m_grid->advanceByEnter();
        } else if (m_grid->IsGroupRow(currentIndex().row())) {
            const int row = currentIndex().row();
            m_grid->SetGroupExpanded(row, !m_grid->GroupExpanded(row));
        } else if (currentIndex().isValid()) {
            Q_EMIT m_grid->rowActivated();
        }
        event->accept();
        return;
    // Plus opens and minus closes, on group rows only; elsewhere the keys go to the base class.
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (m_grid->IsGroupRow(currentIndex().row())) {
            m_grid->SetGroupExpanded(currentIndex().row(), event->key() == Qt::Key_Plus);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Insert:
        if (modifiers == Qt::NoModifier && m_grid->editable() && m_grid->m_allowInsert) {
            m_grid->insertRow();
            event->accept();
            return;
        }
        break;
    // Down on the last row appends a record: with 5 rows and row 4 current it appends. The
    // rowCount() == 0 test is needed because an empty grid has no current row, so its row is -1.
    case Qt::Key_Down:
        if (modifiers == Qt::NoModifier && m_grid->editable() && m_grid->m_allowAppend
            && (model()->rowCount() == 0 || currentIndex().row() == model()->rowCount() - 1)) {
            m_grid->appendRow();
            event->accept();
            return;
        }
        break;
    // Escape cancels the record only while the dataset edits or inserts; otherwise the base class
    // gets the key.
    case Qt::Key_Escape:
        if (const ::DataSet *dataSet = m_grid->DataSet();
            dataSet
            && (dataSet->State() == DataSetState::Edit
                || dataSet->State() == DataSetState::Insert)) {
            m_grid->cancelRecord();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void TDBGridEh::View::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous); // hands an open editor's text over
    // The flags stop re-entry: a move already under way, or the grid's own syncing of the view,
    // must not start another move of the cursor.
    if (!m_grid->m_syncingView && !m_grid->m_moving && current.isValid()
        && current.row() != m_grid->m_model->currentRow()) {
        m_grid->m_moving = true;
        m_grid->m_model->moveToRow(current.row());
        m_grid->m_moving = false;
        m_grid->syncViewToCursor(m_grid->m_model->currentRow()); // where the dataset really is
    }
    if (current.column() != previous.column()) {
        if (previous.isValid())
            Q_EMIT m_grid->columnExited(previous.column());
        if (current.isValid())
            Q_EMIT m_grid->columnEntered(current.column());
    }
    // The indicator is repainted too, since its marker follows the current row.
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TDBGridEh::View::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // A left click on a group row's triangle makes the row current and toggles it, without the
    // base class's selection handling.
    if (event->button() == Qt::LeftButton && index.isValid() && m_grid->IsGroupRow(index.row())
        && m_grid->m_delegate->groupMarkerRect(index.row()).contains(pos)) {
        const int row = index.row();
        setCurrentIndex(index);
        m_grid->SetGroupExpanded(row, !m_grid->GroupExpanded(row));
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // A click on an edit button first moves to the cell. The button fires only if the cell is
        // current afterwards.
        const int button = m_grid->buttonAt(index.row(), index.column(), pos);
        if (button >= 0) {
            event->accept();
            if (currentIndex() != index)
                setCurrentIndex(index);
            if (currentIndex() == index)
                m_grid->fireEditButton(index.column(), button);
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void TDBGridEh::View::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton && m_grid->IsGroupRow(index.row())) {
        // A double click away from the triangle toggles the group row.
        if (!m_grid->m_delegate->groupMarkerRect(index.row()).contains(event->position().toPoint()))
            m_grid->SetGroupExpanded(index.row(), !m_grid->GroupExpanded(index.row()));
        event->accept(); // the marker's own click has opened or closed it
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    // Only read-only grids signal activation on a double click, after the base class has handled
    // it.
    if (index.isValid() && event->button() == Qt::LeftButton && !m_grid->editable())
        Q_EMIT m_grid->rowActivated();
}

void TDBGridEh::View::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the columns, so only then are the footer and the filter
    // edits realigned.
    if (dx != 0) {
        m_grid->m_footer->update();
        m_grid->m_header->syncFilterEdits();
    }
}

void TDBGridEh::View::updateGeometries()
{
    QTableView::updateGeometries();
    m_grid->syncScrollBar();
    m_grid->m_footer->update();
}

void TDBGridEh::View::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // With autoFit on, the columns are fitted again to the new width.
    if (m_grid->m_autoFit)
        m_grid->applyColumns();
}
