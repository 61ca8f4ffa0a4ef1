/*
 * Shows the grid's grouping fields as a row of chips, outermost on the left, with an arrow between
 * neighbours, and a placeholder text when there are none. Chip rects are recomputed from the names
 * and font on every call, not stored. A press on a chip sets m_dragged, moving past the drag
 * distance sets m_dragging, and m_dropX holds the hint x or -1; the header sets that hint too.
 * Release reorders or removes the field and passes the new list to SetGroupFieldNames.
 */
#include "client/ui/DBGridEhParts.h"

#include "client/ui/GridModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int Margin = 4;
constexpr int Gap = 12; // between two titles, room for the arrow from outer to inner
constexpr int ChipPadding = 8;
const char *const EmptyText = "拖动列标题到这里，按该列分组";
} // namespace

TDBGridEh::GroupPanel::GroupPanel(TDBGridEh *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("GroupPanel"));
    setAutoFillBackground(true);
}

QSize TDBGridEh::GroupPanel::sizeHint() const
{
    // Chips are font height + 8 tall, and the panel is font height + 16, leaving 4 px above and
    // below a centered chip.
    return QSize(200, fontMetrics().height() + 2 * (Margin + 4));
}

QString TDBGridEh::GroupPanel::chipText(int index) const
{
    const QStringList fields = m_grid->GroupFieldNames();
    // The title lines are joined with no separator. An index past the list, or a field with no
    // column, gives empty text.
    const GridColumn *column = index < fields.size() ? m_grid->ColumnByFieldName(fields[index])
                                                     : nullptr;
    return column ? column->TitleLines().join(QString()) : QString();
}

QRect TDBGridEh::GroupPanel::chipRect(int index) const
{
    int x = Margin;
    const int height = fontMetrics().height() + 8;
    // Walks the chips left to right, adding each width plus Gap. With widths 60 and 80, Margin 4
    // and Gap 12, chip 1 starts at x 76.
    for (int i = 0;; ++i) {
        const int width = fontMetrics().horizontalAdvance(chipText(i)) + 2 * ChipPadding;
        if (i == index)
            return QRect(x, (this->height() - height) / 2, width, height);
        x += width + Gap;
    }
}

// The insertion slot is the first chip whose center lies right of x, or count when x is past all
// of them.
int TDBGridEh::GroupPanel::insertPosition(int x) const
{
    const int count = int(m_grid->GroupFieldNames().size());
    for (int i = 0; i < count; ++i) {
        if (x < chipRect(i).center().x())
            return i;
    }
    return count;
}

void TDBGridEh::GroupPanel::setDropHint(int x)
{
    // Repaints only when the hint actually moves.
    if (m_dropX == x)
        return;
    m_dropX = x;
    update();
}

void TDBGridEh::GroupPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(),
                     m_dropX >= 0 ? pal.color(QPalette::Midlight) : pal.color(QPalette::Window));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    const int count = int(m_grid->GroupFieldNames().size());
    if (count == 0) {
        painter.setPen(pal.color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(Margin + 2, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromUtf8(EmptyText));
    }
    for (int i = 0; i < count; ++i) {
        const QRect chip = chipRect(i);
        painter.setPen(pal.color(QPalette::Mid));
        painter.setBrush(i == m_dragged && m_dragging ? pal.midlight() : pal.button());
        painter.drawRoundedRect(chip.adjusted(0, 0, -1, -1), 3, 3);
        painter.setPen(pal.color(QPalette::ButtonText));
        painter.drawText(chip, Qt::AlignCenter, chipText(i));
        if (i + 1 < count) {
            painter.setPen(pal.color(QPalette::Dark));
            painter.drawText(QRect(chip.right() + 1, chip.top(), Gap, chip.height()),
                             Qt::AlignCenter,
                             QStringLiteral("›"));
        }
    }
    if (m_dropX >= 0) { // where a dropped title would go
        const int at = insertPosition(m_dropX);
        // The hint line sits mid-gap before chip at, mid-gap after the last chip, or at Margin
        // when there are no chips.
        const int x = at < count ? chipRect(at).left() - Gap / 2
                                 : (count > 0 ? chipRect(count - 1).right() + Gap / 2 : Margin);
        painter.setPen(QPen(pal.color(QPalette::Highlight), 2));
        painter.drawLine(x, Margin, x, height() - Margin);
    }
}

void TDBGridEh::GroupPanel::mousePressEvent(QMouseEvent *event)
{
    // Any press clears the previous drag; only the left button selects the chip under the pointer.
    m_dragged = -1;
    m_dragging = false;
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = event->position().toPoint();
    for (int i = 0; i < m_grid->GroupFieldNames().size(); ++i) {
        if (chipRect(i).contains(m_pressPos))
            m_dragged = i;
    }
}

void TDBGridEh::GroupPanel::mouseMoveEvent(QMouseEvent *event)
{
    // A drag begins only once the pointer has moved startDragDistance (Manhattan) from the press.
    // After that the hint follows the pointer, or -1 outside the panel.
    if (m_dragged < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    setCursor(Qt::DragMoveCursor);
    setDropHint(rect().contains(pos) ? pos.x() : -1);
}

// A title let go outside the panel ends its grouping; inside, it moves to
// its new place among the groups.
void TDBGridEh::GroupPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag state is copied and cleared first, so the panel resets even on the early returns.
    const int dragged = m_dragged;
    const bool dragging = m_dragging;
    m_dragged = -1;
    m_dragging = false;
    unsetCursor();
    setDropHint(-1);
    if (dragged < 0 || !dragging)
        return;
    QStringList fields = m_grid->GroupFieldNames();
    if (dragged >= fields.size())
        return;
    const QPoint pos = event->position().toPoint();
    const QString field = fields.takeAt(dragged);
    if (rect().contains(pos)) {
        int at = insertPosition(pos.x());
        // at comes from the list as it was before takeAt, so slots after the dragged chip shift
        // down one. Dragging A of A,B,C to slot 3 gives at 2 and the order B,C,A.
        if (at > dragged)
            --at;
        fields.insert(at, field);
    }
    m_grid->SetGroupFieldNames(fields);
}
