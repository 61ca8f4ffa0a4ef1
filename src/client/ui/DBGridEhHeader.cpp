#include "client/ui/DBGridEhParts.h"

#include <QMouseEvent>
#include <QPainter>

using DBGridEhDetail::TextPadding;

namespace {

constexpr int MarkerWidth = 8; // the order triangle on a title

// Titles that share the line `level` and every line above it; the last line
// of a title is its own.
bool sharesLevel(const QStringList &a, const QStringList &b, int level)
{
    if (a.size() <= level + 1 || b.size() <= level + 1)
        return false;
    for (int k = 0; k <= level; ++k) {
        if (a.at(k) != b.at(k))
            return false;
    }
    return true;
}

void drawTriangle(QPainter &painter, const QRect &box, bool up, const QColor &color)
{
    const int w = box.width();
    const int h = qMax(3, w / 2 + 1);
    const int top = box.center().y() - h / 2;
    QPolygon polygon;
    if (up)
        polygon << QPoint(box.left(), top + h) << QPoint(box.left() + w, top + h)
                << QPoint(box.left() + w / 2, top);
    else
        polygon << QPoint(box.left(), top) << QPoint(box.left() + w, top)
                << QPoint(box.left() + w / 2, top + h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(polygon);
    painter.restore();
}

} // namespace

TDBGridEh::Header::Header(TDBGridEh *grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setMinimumSectionSize(8);
    setDefaultAlignment(Qt::AlignCenter);
}

int TDBGridEh::Header::levelTop(int level) const
{
    const int levels = m_grid->titleLevelCount();
    return level * viewport()->height() / levels;
}

int TDBGridEh::Header::ownTop(int logical) const
{
    const GridColumn *column = m_grid->Column(logical);
    const int lines = column ? int(column->TitleLines().size()) : 1;
    return levelTop(qMin(lines, m_grid->titleLevelCount()) - 1);
}

QSize TDBGridEh::Header::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(m_grid->titleLevelCount() * (fontMetrics().height() + 2 * TextPadding) + 1);
    return size;
}

void TDBGridEh::Header::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().button());
    QVector<int> shown;
    QVector<QStringList> lines;
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i) || !m_grid->Column(i))
            continue;
        shown << i;
        lines << m_grid->Column(i)->TitleLines();
    }
    const int height = viewport()->height();
    for (int s = 0; s < shown.size(); ++s) {
        const int logical = shown.at(s);
        const GridColumn *column = m_grid->Column(logical);
        const int x = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        const QStringList &parts = lines.at(s);
        const int top = ownTop(logical);
        const bool pressed = logical == m_pressed && column->TitleButton();
        drawCell(painter,
                 QRect(x, top, w, height - top),
                 parts.last(),
                 column->TitleAlignment(),
                 column->GetSortMarker(),
                 pressed);
        for (int level = 0; level + 1 < parts.size(); ++level) {
            if (s > 0 && sharesLevel(lines.at(s - 1), parts, level))
                continue; // drawn with the column on the left
            int right = x + w;
            for (int t = s + 1; t < shown.size() && sharesLevel(parts, lines.at(t), level); ++t)
                right = sectionViewportPosition(shown.at(t)) + sectionSize(shown.at(t));
            drawCell(painter,
                     QRect(x, levelTop(level), right - x, levelTop(level + 1) - levelTop(level)),
                     parts.at(level),
                     Qt::AlignCenter,
                     SortMarker::None,
                     false);
        }
    }
}

void TDBGridEh::Header::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    m_pressed = logicalIndexAt(m_pressPos);
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

void TDBGridEh::Header::mouseReleaseEvent(QMouseEvent *event)
{
    QHeaderView::mouseReleaseEvent(event);
    m_pressed = -1;
    viewport()->update();
}

void TDBGridEh::Header::drawCell(QPainter &painter,
                                 const QRect &rect,
                                 const QString &text,
                                 Qt::Alignment alignment,
                                 SortMarker marker,
                                 bool pressed) const
{
    const QPalette &pal = palette();
    painter.fillRect(rect, pressed ? pal.button().color().darker(112) : pal.button().color());
    painter.setPen(pal.color(pressed ? QPalette::Mid : QPalette::Light));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    QRect textRect = rect.adjusted(TextPadding, 1, -TextPadding, -1);
    if (marker != SortMarker::None) {
        const QRect box(textRect.right() - MarkerWidth + 1, rect.top(), MarkerWidth, rect.height());
        drawTriangle(painter, box, marker == SortMarker::Up, pal.color(QPalette::Dark));
        textRect.setRight(box.left() - 2);
    }
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(textRect,
                     int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextWordWrap,
                     text);
}
