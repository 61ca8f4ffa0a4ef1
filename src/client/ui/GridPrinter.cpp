/*
 * Lays a GridTable out on printed pages and draws it. layout() measures everything once, in the
 * printer's device pixels: the header, caption and footer bands, the header rule, the body
 * rectangle, the column widths, each row's wrapped height and the split of rows into pages.
 * drawPage() paints one page from that Layout, and print() draws the requested range from a single
 * Layout. setUp() must configure the printer (A4, margins, then an orientation chosen by comparing
 * lineWidth() with the portrait paint width) before layout() reads the page rectangle.
 * printToPdf() and preview() both go through setUp() and print().
 */
#include "client/ui/GridPrinter.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace {

// Printed pages use a font whose character map gives every Han glyph one
// character only. Qt writes a PDF's text layer from the font's map read
// backwards, lowest character first; the Noto CJK fonts map the Kangxi
// radicals (U+2F00…) and the radical supplement (U+2E80…) to the glyphs of
// the ideographs, so 水 would be copied and searched as ⽔. WenQuanYi Micro
// Hei draws simplified Chinese in its own shapes and keeps them apart.
const QString printFamily = QStringLiteral("WenQuanYi Micro Hei");
// Listed after printFamily in every font this file builds, so it only supplies glyphs the print
// font lacks.
const QString fallbackFamily = QStringLiteral("Noto Sans CJK SC");

// Cell padding and rules, in millimetres.
constexpr double cellPaddingX = 1.0;
constexpr double cellPaddingY = 0.6;
constexpr double gridLineWidth = 0.15;
constexpr double headerRuleWidth = 0.3;
constexpr double headerRuleGap = 1.0; // header text to its rule
constexpr double bodyGap = 2.5;       // rule to grid, grid to page footer
// A column wider than this wraps its texts rather than ask for a wider page.
constexpr double widestColumn = 60;

// Background of the title row and of the footer row; data rows stay unfilled.
const QColor titleFill(0xE8, 0xE8, 0xE8);

// Converts millimetres with the vertical logical DPI, and is used for horizontal sizes too; at 600
// dpi, 2.5 mm gives 2.5 × 600 / 25.4 ≈ 59.06 px.
double mm(const QPaintDevice *device, double millimetres)
{
    return millimetres * device->logicalDpiY() / 25.4;
}

// Line breaks become the layout's own separator; carriage returns go.
QString layoutString(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Breaks the text into lines of the given width, at word boundaries where it
// can and anywhere where a word is longer than the line; returns the height.
double breakLines(QTextLayout &layout, double width, Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Lines are taken until the layout runs out of text; each one is placed directly under the
    // previous one, so the returned y is the sum of all line heights.
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

double textHeight(const QString &text,
                  const QFont &font,
                  QPaintDevice *device,
                  double width,
                  Qt::Alignment alignment)
{
    QTextLayout layout(layoutString(text), font, device);
    // A width of at least 1 keeps a column narrower than its padding from asking for zero or
    // negative line widths. The result is at least one font line, so an empty text still counts
    // one line of height.
    return std::max(breakLines(layout, std::max(width, 1.0), alignment),
                    QFontMetricsF(font, device).height());
}

// The text wrapped in the rectangle, centred vertically, cut at its edges.
void drawText(QPainter &painter,
              QPaintDevice *device,
              const QRectF &rect,
              const QString &text,
              const QFont &font,
              Qt::Alignment alignment)
{
    // An empty cell draws nothing, but its border and fill are drawn by the caller.
    if (text.isEmpty())
        return;
    QTextLayout layout(layoutString(text), font, device);
    const double height = breakLines(layout, std::max(rect.width(), 1.0), alignment);
    // Clipping is set up only when the wrapped text is taller than the rectangle; save/restore
    // keep the clip from leaking into later cells.
    const bool overflows = height > rect.height();
    if (overflows) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    layout.draw(&painter,
                QPointF(rect.left(), rect.top() + std::max(0.0, (rect.height() - height) / 2)));
    if (overflows)
        painter.restore();
}

// A title's levels ("金额|一月") one above the other.
QString titleText(const QString &title)
{
    // Every "|" becomes a line break, so a title with two separators prints on three lines.
    return QString(title).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

} // namespace

// The default page footer uses both macros, and every font goes through font(), so "宋体" ends up as
// the print font. The margins are 12 mm left and right and 15 mm top and bottom.
GridPrinter::GridPrinter(GridTable table)
    : m_table(std::move(table))
    , m_pageFooter(QStringLiteral("第&[Page]页，共&[Pages]页"))
    , m_headerFont(font(QStringLiteral("宋体"), 12, true))
    , m_footerFont(font(QStringLiteral("宋体"), 10))
    , m_bodyFont(font(QStringLiteral("宋体"), 9))
    , m_captionFont(font(QStringLiteral("宋体"), 11))
    , m_margins(12, 15, 12, 15)
{}

void GridPrinter::setPageHeader(const QString &text)
{
    m_pageHeader = text;
    // The flag lets an explicitly set header override the table caption, even when it is empty,
    // which suppresses the header.
    m_headerSet = true;
}

QFont GridPrinter::font(const QString &family, double pointSize, bool bold)
{
    static const QStringList chineseNames = {QStringLiteral("宋体"),
                                             QStringLiteral("新宋体"),
                                             QStringLiteral("SimSun"),
                                             QStringLiteral("NSimSun"),
                                             QStringLiteral("黑体"),
                                             QStringLiteral("SimHei"),
                                             QStringLiteral("微软雅黑"),
                                             QStringLiteral("Microsoft YaHei")};
    QStringList families;
    // The Chinese system names, matched without regard to case, and an empty name are dropped. The
    // list then holds only the print family and its fallback.
    if (!family.isEmpty() && !chineseNames.contains(family, Qt::CaseInsensitive))
        families << family;
    families << printFamily << fallbackFamily;
    QFont result;
    result.setFamilies(families);
    result.setPointSizeF(pointSize);
    result.setBold(bold);
    // Without shaping Latin runs keep the plain glyphs of their characters:
    // the CJK fonts otherwise substitute digits after letters by glyphs that
    // a PDF's text layer cannot map back, so "HP0001" would read as "HP".
    result.setStyleStrategy(QFont::PreferNoShaping);
    return result;
}

QString GridPrinter::expandMacros(QString text, int page, int pages)
{
    // The numbers are inserted without padding, and every occurrence of each macro is replaced.
    text.replace(QStringLiteral("&[Pages]"), QString::number(pages));
    text.replace(QStringLiteral("&[Page]"), QString::number(page));
    return text;
}

GridPrinter::Layout GridPrinter::layout(QPrinter *printer) const
{
    QPaintDevice *device = printer;
    // This is the paintable area inside the margins. Every rectangle in the Layout is measured
    // from its top-left corner at (0, 0).
    const QSizeF page = printer->pageRect(QPrinter::DevicePixel).size();
    Layout result;

    // Page header and footer, measured with three-digit page numbers.
    double top = 0;
    const QString header = pageHeader();
    if (!header.isEmpty()) {
        // Measuring with 888 reserves a band at least as tall as the wrapped text would be with
        // three-digit numbers in the real page numbers.
        const double height = textHeight(expandMacros(header, 888, 888),
                                         m_headerFont,
                                         device,
                                         page.width(),
                                         Qt::AlignHCenter);
        result.header = QRectF(0, 0, page.width(), height);
        top = height;
    }
    if (!m_pageCaption.isEmpty()) {
        const double height = textHeight(expandMacros(m_pageCaption, 888, 888),
                                         m_captionFont,
                                         device,
                                         page.width(),
                                         Qt::AlignHCenter);
        result.caption = QRectF(0, top, page.width(), height);
        top += height;
    }
    // The rule exists only when a header or a caption takes space. A ruleY of −1 tells drawPage to
    // draw none.
    if (top > 0) {
        result.ruleY = top + mm(device, headerRuleGap);
        top = result.ruleY + mm(device, bodyGap);
    } else {
        result.ruleY = -1;
    }
    double bottom = page.height();
    if (!m_pageFooter.isEmpty()) {
        const double height = textHeight(expandMacros(m_pageFooter, 888, 888),
                                         m_footerFont,
                                         device,
                                         page.width(),
                                         Qt::AlignHCenter);
        result.footer = QRectF(0, page.height() - height, page.width(), height);
        bottom = result.footer.top() - mm(device, bodyGap);
    }
    // The body keeps at least 20 mm of height even when the header and footer leave less; it may
    // then overlap the footer band.
    result.body = QRectF(0, top, page.width(), std::max(bottom - top, mm(device, 20)));

    // Columns share the page width in the proportions of their widths.
    const int columns = m_table.columnCount();
    double total = 0;
    // GridTable::width() returns 64 for missing or non-positive widths, so total is positive
    // whenever there are columns. Example: widths 100 and 300 on an 1800 px body give 450 and 1350
    // px.
    for (int c = 0; c < columns; ++c)
        total += m_table.width(c);
    for (int c = 0; c < columns; ++c)
        result.columnWidths << result.body.width() * m_table.width(c) / total;

    const double padX = mm(device, cellPaddingX);
    const double padY = mm(device, cellPaddingY);
    QFont titleFont = m_bodyFont;
    titleFont.setBold(true);
    // A row is as tall as its tallest cell, each wrapped at the column width minus both paddings,
    // or one font line if it is taller. Vertical padding is then added above and below. Title
    // cells are centred and split at "|"; other cells use their column's alignment.
    auto rowHeight = [&](const QStringList &cells, const QFont &font, bool titles) {
        double height = QFontMetricsF(font, device).height();
        for (int c = 0; c < columns; ++c) {
            const QString text = titles ? titleText(GridTable::cell(cells, c))
                                        : GridTable::cell(cells, c);
            if (!text.isEmpty())
                height = std::max(height,
                                  textHeight(text,
                                             font,
                                             device,
                                             result.columnWidths[c] - 2 * padX,
                                             titles ? Qt::AlignHCenter : m_table.alignment(c)));
        }
        return height + 2 * padY;
    };
    // A row never takes more than a page: the title row at most half of one,
    // a record the rest (what does not fit is cut off).
    const double available = result.body.height();
    // Capping both heights means any single row fits on a page together with the title row.
    result.titleHeight = std::min(rowHeight(m_table.titles, titleFont, true), available / 2);
    const double rowLimit = available - result.titleHeight;
    result.rowHeights.reserve(m_table.rows.size());
    for (const QStringList &row : m_table.rows)
        result.rowHeights << std::min(rowHeight(row, m_bodyFont, false), rowLimit);
    // The footer row is bold like the titles, but its "|" are not turned into line breaks and its
    // cells keep the column alignment.
    if (!m_table.footer.isEmpty())
        result.footerRowHeight = std::min(rowHeight(m_table.footer, titleFont, false), rowLimit);

    // Pages: as many rows as fit under the title row; the footer row follows
    // the last row, on a page of its own when it does not fit.
    Layout::Page current;
    double y = result.titleHeight;
    // Example with available 1000 and titleHeight 100: rows of 400, 400 and 400 reach y = 900, and
    // the third would end at 1300, so it starts a new page at r = 2.
    for (int r = 0; r < result.rowHeights.size(); ++r) {
        const double height = result.rowHeights[r];
        // The rowCount check puts at least one row on every page, so a row as tall as rowLimit is
        // never pushed forward endlessly.
        if (current.rowCount > 0 && y + height > available) {
            result.pages << current;
            current = Layout::Page{r, 0, false};
            y = result.titleHeight;
        }
        y += height;
        ++current.rowCount;
    }
    if (result.footerRowHeight > 0) {
        if (current.rowCount > 0 && y + result.footerRowHeight > available) {
            result.pages << current;
            // A footer row that does not fit gets a page with rowCount 0, starting after the last
            // row. With no rows at all, it shares the first page with the title row.
            current = Layout::Page{int(result.rowHeights.size()), 0, false};
        }
        current.footerRow = true;
    }
    // The last page is always appended, so pages has at least one entry even for an empty table.
    result.pages << current;
    return result;
}

void GridPrinter::drawPage(QPainter &painter,
                           QPaintDevice *device,
                           const Layout &layout,
                           int pageIndex) const
{
    // The total used for &[Pages] is the full page count, not the printed range.
    const int pages = int(layout.pages.size());
    const Layout::Page &page = layout.pages[pageIndex];
    painter.setPen(Qt::black);

    const QString header = pageHeader();
    if (!header.isEmpty())
        drawText(painter,
                 device,
                 layout.header,
                 expandMacros(header, pageIndex + 1, pages),
                 m_headerFont,
                 Qt::AlignHCenter);
    if (!m_pageCaption.isEmpty())
        drawText(painter,
                 device,
                 layout.caption,
                 expandMacros(m_pageCaption, pageIndex + 1, pages),
                 m_captionFont,
                 Qt::AlignHCenter);
    if (layout.ruleY >= 0) {
        painter.setPen(QPen(Qt::black, mm(device, headerRuleWidth)));
        painter.drawLine(QPointF(layout.body.left(), layout.ruleY),
                         QPointF(layout.body.right(), layout.ruleY));
    }
    // This resets the pen after the header rule's wider pen.
    if (!m_pageFooter.isEmpty()) {
        painter.setPen(Qt::black);
        drawText(painter,
                 device,
                 layout.footer,
                 expandMacros(m_pageFooter, pageIndex + 1, pages),
                 m_footerFont,
                 Qt::AlignHCenter);
    }

    const int columns = m_table.columnCount();
    // A table without columns still gets its header, caption, rule and footer, but no grid.
    if (columns == 0)
        return;
    const double padX = mm(device, cellPaddingX);
    const double padY = mm(device, cellPaddingY);
    const QPen gridPen(Qt::black, mm(device, gridLineWidth));
    QFont titleFont = m_bodyFont;
    titleFont.setBold(true);

    // The row lambda captures y by reference and moves it down by each row's height.
    double y = layout.body.top();
    auto drawRow =
        [&](const QStringList &cells, double height, const QFont &font, bool titles, bool filled) {
            double x = layout.body.left();
            for (int c = 0; c < columns; ++c) {
                const QRectF cell(x, y, layout.columnWidths[c], height);
                // The fill goes first so that the border drawn after it stays visible. The pen is
                // switched to the grid pen for the border and back to black for the text.
                if (filled)
                    painter.fillRect(cell, titleFill);
                painter.setPen(gridPen);
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                const QString text = titles ? titleText(GridTable::cell(cells, c))
                                            : GridTable::cell(cells, c);
                drawText(painter,
                         device,
                         cell.adjusted(padX, padY, -padX, -padY),
                         text,
                         font,
                         titles ? Qt::AlignHCenter : m_table.alignment(c));
                x += layout.columnWidths[c];
            }
            y += height;
        };

    // The title row is repeated at the top of every page, filled.
    drawRow(m_table.titles, layout.titleHeight, titleFont, true, true);
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r)
        drawRow(m_table.rows[r], layout.rowHeights[r], m_bodyFont, false, false);
    if (page.footerRow)
        drawRow(m_table.footer, layout.footerRowHeight, titleFont, false, true);
}

int GridPrinter::print(QPrinter *printer) const
{
    // The Layout is computed once, so every printed page shares the same page count and row split.
    const Layout pageLayout = layout(printer);
    const int pages = int(pageLayout.pages.size());
    int from = 1;
    int to = pages;
    // A fromPage of 0 means no range was chosen; toPage is read only when fromPage is set.
    // Example: with 5 pages and a range of 3–9, pages 3–5 print.
    if (printer->fromPage() > 0) {
        from = std::max(from, printer->fromPage());
        if (printer->toPage() > 0)
            to = std::min(to, printer->toPage());
    }
    // A range starting past the last page prints nothing and never opens the painter.
    if (from > to)
        return 0;
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    for (int p = from; p <= to; ++p) {
        // Each page after the first needs newPage(); if it fails, the count of pages already drawn
        // is returned.
        if (p > from && !printer->newPage())
            return p - from;
        drawPage(painter, printer, pageLayout, p - 1);
    }
    // If end() fails, 0 is returned even though the pages were drawn.
    return painter.end() ? to - from + 1 : 0;
}

double GridPrinter::lineWidth(QPaintDevice *device) const
{
    const double padX = mm(device, cellPaddingX);
    const double widest = mm(device, widestColumn);
    QFont titleFont = m_bodyFont;
    titleFont.setBold(true);
    const QFontMetricsF titles(titleFont, device);
    const QFontMetricsF cells(m_bodyFont, device);
    // The width of the longest line of a text; carriage returns are dropped and the text is split
    // at line feeds.
    auto widthOf = [](const QFontMetricsF &metrics, const QString &text) {
        double width = 0;
        for (const QString &line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    double total = 0;
    for (int c = 0; c < m_table.columnCount(); ++c) {
        // Titles and the footer row are measured in the bold font and data cells in the body font.
        // Each column adds its widest text plus both paddings, capped at 60 mm.
        double width = widthOf(titles, titleText(GridTable::cell(m_table.titles, c)));
        for (const QStringList &row : m_table.rows)
            width = std::max(width, widthOf(cells, GridTable::cell(row, c)));
        width = std::max(width, widthOf(titles, GridTable::cell(m_table.footer, c)));
        total += std::min(width + 2 * padX, widest);
    }
    return total;
}

QPageLayout::Orientation GridPrinter::orientation(QPrinter *printer) const
{
    // The orientation is changed on a copy, so the printer's own layout stays as it is. The width
    // of the portrait paint rectangle, in printer-resolution pixels, is the limit.
    QPageLayout portrait = printer->pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    const double pageWidth = portrait.paintRectPixels(printer->resolution()).width();
    return lineWidth(printer) > pageWidth ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void GridPrinter::setUp(QPrinter &printer) const
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The printer is set to portrait with its margins before orientation() runs, because that
    // comparison reads the printer's page layout.
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(m_margins, QPageLayout::Millimeter);
    printer.setDocName(pageHeader());
    printer.setPageOrientation(orientation(&printer));
}

bool GridPrinter::printToPdf(const QString &fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    setUp(printer);
    // This is true only when at least one page was printed.
    return print(&printer) > 0;
}

void GridPrinter::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.resize(1000, 760);
    // Each paintRequested signal reprints into the dialog's printer, and print() recomputes the
    // layout from that printer's current settings. The page count print() returns is discarded.
    QObject::connect(&dialog,
                     &QPrintPreviewDialog::paintRequested,
                     &dialog,
                     [this](QPrinter *target) { print(target); });
    dialog.exec();
}
