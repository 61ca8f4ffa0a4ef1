/*
 * A horizontal header that draws multi-line titles itself. A leading line shared by adjacent
 * visible columns is drawn once across them, and each title's last line fills the rest of its
 * column with sort marker and key number. An optional filter row below holds one line edit per
 * column, keyed by column object and resynced on resize. A title dragged into the grid's group
 * panel holds back the header's own column move, and a release there calls dropTitleOnGroupPanel.
 */
#include "client/ui/DBGridEhParts.h"

#include "client/ui/GridModel.h"

#include <QMouseEvent>
#include <QPainter>

using DBGridEhDetail::TextPadding;

namespace {

constexpr int MarkerWidth = 8; // the order triangle on a title

// Titles that share the line `level` and every line above it; the last line
// of a title is its own.
bool sharesLevel(const QStringList &a, const QStringList &b, int level)
{
    // Line level can be shared only when both titles have at least level + 2 lines. ["Sales","Q1"]
    // and ["Sales","Q2"] share level 0; ["Sales"] shares nothing.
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
    // The height is half the width plus one, at least 3, so MarkerWidth 8 gives a 5 px triangle
    // centered vertically; up puts the tip on top.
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
    // The titles' height is split evenly: 60 px over 3 levels gives tops 0, 20, 40, and
    // levelTop(3) is 60.
    return level * titlesHeight() / levels;
}

int TDBGridEh::Header::filterRowHeight() const
{
    // The filter row is font height + 8 when enabled, 0 otherwise.
    return m_grid->m_filterRow ? fontMetrics().height() + 8 : 0;
}

int TDBGridEh::Header::titlesHeight() const
{
    return qMax(viewport()->height() - filterRowHeight(), 1);
}

QLineEdit *TDBGridEh::Header::filterEdit(int logical) const
{
    const GridColumn *column = m_grid->Column(logical);
    // Edits are found by column object, so a moved column keeps its edit; null when there is no
    // column or no edit.
    return column ? m_filterEdits.value(column).data() : nullptr;
}

void TDBGridEh::Header::syncFilterEdits()
{
    // Builds a new column-to-edit map, reusing each column's edit or creating one. Its text
    // changes are passed to the model's filter under the column's current index, looked up on each
    // change and skipped when negative.
    QHash<const GridColumn *, QPointer<QLineEdit>> kept;
    if (m_grid->m_filterRow) {
        const int top = titlesHeight();
        const int height = filterRowHeight();
        for (int i = 0; i < m_grid->ColumnCount(); ++i) {
            GridColumn *column = m_grid->Column(i);
            QPointer<QLineEdit> edit = m_filterEdits.value(column);
            if (!edit) {
                edit = new QLineEdit(viewport());
                edit->setClearButtonEnabled(true);
                TDBGridEh *grid = m_grid;
                QObject::connect(edit,
                                 &QLineEdit::textChanged,
                                 grid,
                                 [grid, column](const QString &text) {
                                     const int index = grid->m_model->indexOf(column);
                                     if (index >= 0)
                                         grid->m_model->setFilterText(index, text);
                                 });
            }
            edit->setObjectName(QStringLiteral("filter_") + column->FieldName());
            // An edit whose trimmed text already equals FilterText is left alone, so spaces the
            // user typed around the text stay.
            if (edit->text().trimmed() != column->FilterText())
                edit->setText(column->FilterText());
            // A hidden column's edit is hidden; a visible one sits under its section, just below
            // the titles.
            if (isSectionHidden(i)) {
                edit->hide();
            } else {
                edit->setGeometry(sectionViewportPosition(i), top, sectionSize(i), height);
                edit->show();
            }
            kept.insert(column, edit);
        }
    }
    // Edits not carried into the new map are deleted, for example when the filter row is turned
    // off or a column is gone. QPointer skips edits already destroyed.
    for (auto it = m_filterEdits.cbegin(); it != m_filterEdits.cend(); ++it) {
        if (it.value() && kept.value(it.key()) != it.value())
            delete it.value().data();
    }
    m_filterEdits = kept;
}

void TDBGridEh::Header::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    syncFilterEdits();
}

int TDBGridEh::Header::ownTop(int logical) const
{
    const GridColumn *column = m_grid->Column(logical);
    const int lines = column ? int(column->TitleLines().size()) : 1;
    // Gives the top of the title's last line. In a 3-level header, a 1-line title starts at
    // levelTop(0) and spans the full height, while a 3-line title starts at levelTop(2).
    return levelTop(qMin(lines, m_grid->titleLevelCount()) - 1);
}

QSize TDBGridEh::Header::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The height is levels × (font height + 2 × TextPadding) + 1, plus the filter row.
    size.setHeight(m_grid->titleLevelCount() * (fontMetrics().height() + 2 * TextPadding) + 1
                   + filterRowHeight());
    return size;
}

void TDBGridEh::Header::paintEvent(QPaintEvent *)
{
    // Every visible section is painted here; QHeaderView's own section painting is not used.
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
    const int height = titlesHeight();
    // Key numbers are shown only when more than one sort key is active.
    const bool numbered = m_grid->m_model->sortKeys().size() > 1;
    for (int s = 0; s < shown.size(); ++s) {
        const int logical = shown.at(s);
        const GridColumn *column = m_grid->Column(logical);
        const int x = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        const QStringList &parts = lines.at(s);
        const int top = ownTop(logical);
        // The pressed look applies only to columns whose title is a button.
        const bool pressed = logical == m_pressed && column->TitleButton();
        drawCell(painter,
                 QRect(x, top, w, height - top),
                 parts.last(),
                 column->TitleAlignment(),
                 column->GetSortMarker(),
                 numbered ? column->SortIndex() : 0,
                 pressed);
        // Each upper line is drawn by the first of a run of neighbouring columns that share it,
        // reaching to the right edge of the run's last column. With A ["Sales","Q1"] and B
        // ["Sales","Q2"], A draws "Sales" across both and B skips it.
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
                     0,
                     false);
        }
    }
}

void TDBGridEh::Header::mousePressEvent(QMouseEvent *event)
{
    // The pressed section is recorded and any earlier group drag cleared before the base class
    // starts its own handling.
    m_pressPos = event->position().toPoint();
    m_pressed = logicalIndexAt(m_pressPos);
    m_groupDrag = false;
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

std::optional<QPoint> TDBGridEh::Header::inGroupPanel(const QPoint &pos) const
{
    const QWidget *panel = m_grid->m_groupPanel;
    if (!panel || panel->isHidden())
        return std::nullopt;
    // The viewport point is mapped through the grid into the panel. nullopt comes back when the
    // panel is missing, hidden, or does not contain the point.
    const QPoint at = panel->mapFrom(m_grid, viewport()->mapTo(m_grid, pos));
    if (!panel->rect().contains(at))
        return std::nullopt;
    return at;
}

// A title dragged up into the grouping panel leaves the header's own moving
// of columns: the header hears of the drag again only when it comes back.
void TDBGridEh::Header::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The group panel is considered only while the left button is held after a press on a section.
    const auto panelPos = (event->buttons() & Qt::LeftButton) && m_pressed >= 0 ? inGroupPanel(pos)
                                                                                : std::nullopt;
    if (panelPos) {
        if (!m_groupDrag) {
            m_groupDrag = true;
            // On first entering the panel, the base class gets one move back at the press point.
            // Further moves over the panel are not passed on.
            QMouseEvent back(QEvent::MouseMove,
                             QPointF(m_pressPos),
                             event->globalPosition(),
                             Qt::NoButton,
                             event->buttons(),
                             event->modifiers());
            QHeaderView::mouseMoveEvent(&back); // the column stays where it was
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        m_grid->m_groupPanel->setDropHint(panelPos->x());
        return;
    }
    // Leaving the panel clears the cursor and hint, and the base class resumes with the real
    // position.
    if (m_groupDrag) {
        m_groupDrag = false;
        viewport()->unsetCursor();
        if (m_grid->m_groupPanel)
            m_grid->m_groupPanel->setDropHint(-1);
    }
    QHeaderView::mouseMoveEvent(event);
}

void TDBGridEh::Header::mouseReleaseEvent(QMouseEvent *event)
{
    // The modifiers are stored before the base class handles the release.
    m_clickModifiers = event->modifiers();
    const auto panelPos = m_groupDrag ? inGroupPanel(event->position().toPoint()) : std::nullopt;
    if (m_groupDrag) {
        m_groupDrag = false;
        viewport()->unsetCursor();
        m_grid->m_groupPanel->setDropHint(-1);
        // Ends the header's own handling where no title is, so nothing is
        // clicked or moved.
        QMouseEvent away(QEvent::MouseButtonRelease,
                         QPointF(-1, m_pressPos.y()),
                         event->globalPosition(),
                         event->button(),
                         event->buttons(),
                         event->modifiers());
        QHeaderView::mouseReleaseEvent(&away);
    } else {
        QHeaderView::mouseReleaseEvent(event);
    }
    // m_pressed is cleared before the drop call so the repaint shows no pressed title.
    const int pressed = m_pressed;
    m_pressed = -1;
    viewport()->update();
    if (panelPos && pressed >= 0)
        m_grid->dropTitleOnGroupPanel(pressed, panelPos->x());
}

// Draws a bevelled cell with light top and left edges and mid right and bottom edges; a pressed
// cell is darker(112) and uses mid on top and left. A sort marker takes MarkerWidth at the right
// of the text area, and a key number at 0.75 size sits left of it. The text area shrinks past
// both, and the title wraps.
void TDBGridEh::Header::drawCell(QPainter &painter,
                                 const QRect &rect,
                                 const QString &text,
                                 Qt::Alignment alignment,
                                 SortMarker marker,
                                 int order,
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
        if (order > 0) { // the key's place, with several keys
            QFont small = painter.font();
            small.setPointSizeF(small.pointSizeF() * 0.75);
            painter.save();
            painter.setFont(small);
            painter.setPen(pal.color(QPalette::Dark));
            const QString number = QString::number(order);
            const int w = QFontMetrics(small).horizontalAdvance(number);
            painter.drawText(QRect(textRect.right() - w + 1, rect.top(), w, rect.height()),
                             Qt::AlignVCenter | Qt::AlignRight,
                             number);
            painter.restore();
            textRect.setRight(textRect.right() - w - 1);
        }
    }
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(textRect,
                     int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextWordWrap,
                     text);
}
