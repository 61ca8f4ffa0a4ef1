/*
 * Lays out child items in rows that wrap to the available width, and keeps a label on the same row
 * as the control after it. arrange computes every row; it places items from setGeometry and only
 * measures from heightForWidth. The layout owns the items in m_items, and takeAt hands an item
 * back to the caller.
 */
#include "client/ui/FlowLayout.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent)
    : QLayout(parent)
{}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop; each item taken is deleted
    // here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

void FlowLayout::insertWidget(int index, QWidget *widget)
{
    // Reparents the widget to the layout's parent. The index is clamped, so 10 with three items
    // appends at 3, and -1 inserts at 0.
    addChildWidget(widget);
    m_items.insert(std::clamp(index, 0, int(m_items.size())), new QWidgetItem(widget));
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value gives null for an index out of range, which QLayout expects from itemAt.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Asks for no extra space in either direction, so the layout never grows past what its rows
    // need.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The rect's height is irrelevant because arrange only reads the width and the top.
    return arrange(QRect(0, 0, width, 0), true);
}

// As narrow as the widest label and control side by side.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (int i = 0; i < m_items.size(); ++i) {
        QSize unit = m_items.at(i)->minimumSize();
        // Label 40 wide, spacing 6, edit 100: the unit is 146, the narrowest width that still fits
        // a label pair on one row.
        if (qobject_cast<QLabel *>(m_items.at(i)->widget()) && i + 1 < m_items.size())
            unit.rwidth() += spacing() + m_items.at(i + 1)->minimumSize().width();
        size = size.expandedTo(unit);
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Assumes a single row: the width is the sum of the hints plus a spacing after each item, and
    // the height is the tallest hint.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        width += item->sizeHint().width() + spacing();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(),
                 height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    // Stores the rect in the base class before the items are placed inside it.
    QLayout::setGeometry(rect);
    arrange(rect, false);
}

int FlowLayout::arrange(const QRect &rect, bool testOnly) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A negative spacing() means the style supplies none; clamping it to 0 keeps the arithmetic
    // below sound.
    const int gap = std::max(spacing(), 0);
    struct Placed
    {
        QLayoutItem *item;
        QRect geometry;
    };
    QList<Placed> row;
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // A row's items are centred on its middle line, labels beside taller controls.
    const auto endRow = [&] {
        if (!testOnly) {
            for (const Placed &placed : std::as_const(row))
                placed.item->setGeometry(
                    placed.geometry.translated(0, (rowHeight - placed.geometry.height()) / 2));
        }
        row.clear();
    };
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items.at(i);
        if (item->isEmpty())
            continue;
        // Capped to the area width, so an item wider than the window is squeezed rather than
        // overflowing.
        const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        int needed = size.width();
        if (qobject_cast<QLabel *>(item->widget()) && i + 1 < m_items.size())
            needed += gap + m_items.at(i + 1)->sizeHint().width();
        // Only a row that already holds an item wraps, so an oversized item still lands at the
        // start of its own row. Width 300, x at 200, label 60 + gap 6 + edit 80 = 146: 346 > 300,
        // so the label wraps. The edit then starts at x 66 and fits.
        if (x > area.x() && x + needed > area.right() + 1) {
            endRow();
            x = area.x();
            y += rowHeight + gap;
            rowHeight = 0;
        }
        row.append({item, QRect(QPoint(x, y), size)});
        x += size.width() + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    endRow();
    const QMargins margins = contentsMargins();
    // y began at the top margin, so the height includes both margins. Top and bottom margins 5
    // with two rows of 24 and gap 6 give 35 + 24 + 5 = 64.
    return y + rowHeight - rect.y() + margins.bottom();
}
