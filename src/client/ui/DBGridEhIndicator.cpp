/*
 * Paints the grid's row indicator, a vertical header of fixed width whose sections cannot be
 * clicked or highlighted. Each section gets a button-coloured background with a rule on its right
 * and bottom. Only the model's current row gets a marker: "*" while the dataset inserts, "I" while
 * it edits, and otherwise a filled triangle. With no dataset the state counts as inactive, so the
 * triangle shows.
 */
#include "client/ui/DBGridEhParts.h"

#include "client/data/DataSet.h"
#include "client/ui/GridModel.h"

#include <QPainter>

namespace {
constexpr int IndicatorWidth = 12;
} // namespace

TDBGridEh::Indicator::Indicator(TDBGridEh *grid)
    : QHeaderView(Qt::Vertical, grid)
    , m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize TDBGridEh::Indicator::sizeHint() const
{
    // The width stays fixed; only the height is taken from the base header.
    return QSize(IndicatorWidth, QHeaderView::sizeHint().height());
}

void TDBGridEh::Indicator::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const QPalette &pal = palette();
    painter->fillRect(rect, pal.button());
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (logical != m_grid->m_model->currentRow())
        return;
    const ::DataSet *dataSet = m_grid->DataSet();
    const DataSetState state = dataSet ? dataSet->State() : DataSetState::Inactive;
    const QColor ink = pal.color(QPalette::ButtonText);
    if (state == DataSetState::Insert || state == DataSetState::Edit) {
        painter->setPen(ink);
        painter->drawText(rect,
                          Qt::AlignCenter,
                          state == DataSetState::Insert ? QStringLiteral("*") : QStringLiteral("I"));
        return;
    }
    // The triangle is at most 8 px tall. For a 20 px row, h = min(16, 8) = 8, so the box is 5 wide
    // (8/2+1) and 8 tall, 3 px in from the left and centred vertically. For a 10 px row, h = 6 and
    // the width is 4.
    const int h = qMin(rect.height() - 4, 8);
    const QRect box(rect.left() + 3, rect.center().y() - h / 2, h / 2 + 1, h);
    QPolygon polygon;
    polygon << box.topLeft() << QPoint(box.right(), box.center().y()) << box.bottomLeft();
    // Saving and restoring the painter keeps the antialiasing, empty pen and brush from reaching
    // the sections painted after this one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    painter->drawPolygon(polygon);
    painter->restore();
}
