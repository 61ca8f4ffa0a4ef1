/*
 * Paints the grid's footer strip. It fills it with the footer color, covers the part left of the
 * table's viewport with the button color and draws a top line. Then, for each visible column, it
 * draws a right divider and the model's footer text with the column's footer alignment.
 */
#include "client/ui/DBGridEhParts.h"

#include "client/ui/GridModel.h"

#include <QPainter>

using DBGridEhDetail::TextPadding;

TDBGridEh::Footer::Footer(TDBGridEh *grid)
    : QWidget(grid)
    , m_grid(grid)
{}

void TDBGridEh::Footer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), m_grid->m_footerColor);
    const QTableView *view = m_grid->view();
    const QRect viewport = view->viewport()->geometry();
    // left is where the table's viewport begins, measured from the footer's left edge. A view at x
    // 0 with its viewport at 30, and the footer at 0, gives 30.
    const int left = view->x() + viewport.x() - x();
    if (left > 0)
        painter.fillRect(QRect(0, 0, left, height()), pal.button());
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    // The clip keeps scrolled columns within the viewport's width, so they never paint over the
    // left block; sectionViewportPosition already includes the scroll offset.
    painter.setClipRect(QRect(left, 0, viewport.width(), height()));
    for (int i = 0; i < m_grid->ColumnCount(); ++i) {
        if (m_grid->m_header->isSectionHidden(i))
            continue;
        const QRect cell(left + m_grid->m_header->sectionViewportPosition(i),
                         0,
                         m_grid->m_header->sectionSize(i),
                         height());
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m_grid->m_model->footerText(i);
        if (text.isEmpty())
            continue;
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(cell.adjusted(TextPadding, 1, -TextPadding, 0),
                         int(m_grid->Column(i)->FooterAlignment() & Qt::AlignHorizontal_Mask)
                             | Qt::AlignVCenter,
                         text);
    }
}
