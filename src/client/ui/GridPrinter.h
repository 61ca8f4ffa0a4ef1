#pragma once

#include "client/ui/GridTable.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

// Prints a grid: a page header (by default the grid's caption, centred and
// underlined), the grid fitted to the page width with its title row repeated
// on every page, rows as tall as their wrapped texts, the footer row after
// the last row, and a page footer. Page header and footer may hold the macros
// &[Page] and &[Pages] (the page number and the page count).
class GridPrinter
{
public:
    // Where everything goes, in the printer's device pixels, measured before
    // the first page is drawn.
    struct Layout
    {
        QRectF header;                // page header text
        QRectF caption;               // the line under it (empty without one)
        double ruleY = 0;             // the line under the page header
        QRectF body;                  // the grid
        QRectF footer;                // page footer text
        QVector<double> columnWidths; // add up to the body's width
        double titleHeight = 0;
        QVector<double> rowHeights; // one per row of the table
        double footerRowHeight = 0; // 0 without a footer row
        struct Page
        {
            int firstRow = 0;
            int rowCount = 0;
            bool footerRow = false;
        };
        QVector<Page> pages; // never empty
    };

    explicit GridPrinter(GridTable table = GridTable());

    const GridTable &table() const { return m_table; }
    void setTable(GridTable table) { m_table = std::move(table); }

    // Default: the table's caption.
    QString pageHeader() const { return m_headerSet ? m_pageHeader : m_table.caption; }
    void setPageHeader(const QString &text);
    // A second centred line under the page header, in its own font (a
    // report's date range under its title); empty: none.
    QString pageCaption() const { return m_pageCaption; }
    void setPageCaption(const QString &text) { m_pageCaption = text; }
    QFont captionFont() const { return m_captionFont; }
    void setCaptionFont(const QFont &font) { m_captionFont = font; }
    QString pageFooter() const { return m_pageFooter; }
    void setPageFooter(const QString &text) { m_pageFooter = text; }

    // Defaults: header "宋体" 12 pt bold, footer "宋体" 10 pt, body "宋体" 9 pt.
    QFont headerFont() const { return m_headerFont; }
    void setHeaderFont(const QFont &font) { m_headerFont = font; }
    QFont footerFont() const { return m_footerFont; }
    void setFooterFont(const QFont &font) { m_footerFont = font; }
    QFont bodyFont() const { return m_bodyFont; }
    void setBodyFont(const QFont &font) { m_bodyFont = font; }

    // Page margins in millimetres, set on the printer by printToPdf and preview.
    QMarginsF margins() const { return m_margins; }
    void setMargins(const QMarginsF &millimetres) { m_margins = millimetres; }

    Layout layout(QPrinter *printer) const;
    // Prints the printer's page range (all pages when it has none); returns
    // the number of pages printed, 0 when the printer cannot be opened.
    int print(QPrinter *printer) const;
    // Portrait, unless the columns with their texts on one line (a column
    // counted at most 60 mm wide) are wider than the printer's page in
    // portrait: then landscape. The grid is fitted to the page width either way.
    QPageLayout::Orientation orientation(QPrinter *printer) const;
    // An A4 PDF file in the orientation above; false when it cannot be written.
    bool printToPdf(const QString &fileName) const;
    // The print preview, from which the user prints; returns when it closes.
    void preview(QWidget *parent = nullptr) const;

    // The font a name stands for on paper: the Chinese system fonts ("宋体",
    // "黑体", …) and an empty name are the print font, WenQuanYi Micro Hei,
    // whose PDF text reads back as the characters printed; other names come
    // first with the print font behind them for what they lack.
    static QFont font(const QString &family, double pointSize, bool bold = false);
    static QString expandMacros(QString text, int page, int pages);

private:
    // The width of all columns with their texts on one line, in device pixels.
    double lineWidth(QPaintDevice *device) const;
    // A4, the margins, the document name and the orientation.
    void setUp(QPrinter &printer) const;
    void drawPage(QPainter &painter,
                  QPaintDevice *device,
                  const Layout &layout,
                  int pageIndex) const;

    GridTable m_table;
    QString m_pageHeader;
    bool m_headerSet = false;
    QString m_pageCaption;
    QString m_pageFooter;
    QFont m_headerFont;
    QFont m_footerFont;
    QFont m_bodyFont;
    QFont m_captionFont;
    QMarginsF m_margins;
};
