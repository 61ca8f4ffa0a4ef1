// Grid printing: pages of a real PDF with the caption, the repeated title row
// and the page footer "第n页，共m页"; columns fitted to the page width; rows as
// tall as their wrapped texts; the printer's page range; the print preview.
#include "client/ui/GridPrinter.h"

#include <QApplication>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString itemCode(int row)
{
    // Gives the 0-based row its code as "HP" plus four zero-padded decimal digits, so row 0 is
    // "HP0001" and row 119 is "HP0120". At a fixed width with the prefix, no code is contained in
    // another, so pages() can find each row with a plain contains() search.
    return QStringLiteral("HP%1").arg(row + 1, 4, 10, QLatin1Char('0'));
}

// A goods list as the list window shows it; row `longRow` carries a remark
// long enough to wrap over several lines.
GridTable goodsTable(int rows, int longRow = -1)
{
    GridTable table;
    table.caption = QStringLiteral("货品资料");
    table.titles = {QStringLiteral("编号"),
                    QStringLiteral("名称"),
                    QStringLiteral("规格型号"),
                    QStringLiteral("单位"),
                    QStringLiteral("单价"),
                    QStringLiteral("数量"),
                    QStringLiteral("金额"),
                    QStringLiteral("备注")};
    // Eight widths for the eight titles; their sum is 704. fitsPageWidth shows that the layout
    // scales widths to the page and keeps their ratios, so only the proportions matter here.
    table.widths = {64, 150, 90, 40, 70, 50, 80, 160};
    table.alignments = {Qt::AlignLeft,
                        Qt::AlignLeft,
                        Qt::AlignLeft,
                        Qt::AlignLeft,
                        Qt::AlignRight,
                        Qt::AlignRight,
                        Qt::AlignRight,
                        Qt::AlignLeft};
    // Each row has eight cells, matching the titles. The quantity runs 1 to 7 by r % 7 + 1, the
    // amount text changes with the row, and the remark stays empty unless it is the long row.
    for (int r = 0; r < rows; ++r) {
        table.rows << QStringList{itemCode(r),
                                  QStringLiteral("青松牌办公用品%1号").arg(r + 1),
                                  QStringLiteral("A4/80g"),
                                  QStringLiteral("箱"),
                                  QStringLiteral("125.50"),
                                  QString::number(r % 7 + 1),
                                  QStringLiteral("1,%1.50").arg(100 + r),
                                  QString()};
    }
    // A longRow outside 0..rows-1, including the default -1, adds no remark. That lets pages()
    // pass 2 even when the grid has 0 rows.
    if (longRow >= 0 && longRow < rows)
        table.rows[longRow][7] = QStringLiteral(
            "这批货品需要在月底之前送到城东仓库，收货时请核对数量与规格，"
            "如有破损请当场拍照并通知采购部门处理。");
    // The footer row has one cell per column. Its "合计" must appear on the last page only, as
    // pages() checks.
    table.footer = {QStringLiteral("合计"),
                    QString(),
                    QString(),
                    QString(),
                    QString(),
                    QString(),
                    QStringLiteral("99,999.00"),
                    QString()};
    return table;
}

// A list of many columns, each text a few characters long.
GridTable wideTable(int columns, int rows)
{
    GridTable table;
    table.caption = QStringLiteral("供应商资料");
    for (int c = 0; c < columns; ++c) {
        table.titles << QStringLiteral("栏目%1").arg(c + 1);
        // Every column gets width 80, so 18 columns ask for 1440 in all. No alignments or footer
        // are set.
        table.widths << 80;
    }
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("青松贸易%1").arg(r * columns + c);
        table.rows << row;
    }
    return table;
}

void pdfPrinter(QPrinter &printer, const QString &fileName)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // The page is A4 with 12 mm left and right margins and 15 mm top and bottom margins. The
    // layout tests read the printable width from this device.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(12, 15, 12, 15), QPageLayout::Millimeter);
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A process that cannot start, runs past 60 seconds or exits non-zero yields an empty string.
    // Callers then see -1 pages or no text, and their comparisons fail rather than hang.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QString &file)
{
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(info);
    // pdfinfo prints a line such as "Pages: 3". Without that line the result is -1, which never
    // equals an expected count.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of one page in reading order, without white space (the extraction
// spaces glyphs as it likes).
QString pdfPageText(const QString &file, int page)
{
    // -f and -l with the same number extract that single page. -layout keeps the cells of a row in
    // their left-to-right order, and "-" writes to standard output.
    QString text = run(QStringLiteral("pdftotext"),
                       {QStringLiteral("-f"),
                        QString::number(page),
                        QStringLiteral("-l"),
                        QString::number(page),
                        QStringLiteral("-layout"),
                        QStringLiteral("-enc"),
                        QStringLiteral("UTF-8"),
                        file,
                        QStringLiteral("-")});
    // With all white space removed, the title row can be matched as the one run "编号名称…备注".
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The poppler tools must be on the PATH. The failure message names the tool that is
        // missing.
        for (const char *tool : {"pdfinfo", "pdftotext", "pdftoppm"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
        // Every PDF and shot below is written into this temporary directory.
        QVERIFY(m_dir.isValid());
    }

    void pages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // Even an empty grid prints one page, carrying the caption, titles and page footer.
        QTest::newRow("empty grid: one page with the titles") << 0 << 1;
        QTest::newRow("a short list") << 30 << 1;
        // With this A4 layout, 120 rows fill exactly three pages.
        QTest::newRow("120 rows") << 120 << 3;
    }

    // Every page: the caption, the title row and its own page footer; the
    // rows in order across the pages; the footer row after the last one.
    void pages()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        // Row 2 gets the long remark, so one row on page 1 is taller than the rest.
        const GridPrinter printer(goodsTable(rows, 2));
        const QString file = m_dir.filePath(QStringLiteral("list%1.pdf").arg(rows));
        QVERIFY(printer.printToPdf(file));
        QCOMPARE(pdfPageCount(file), pages);

        // nextRow is the first row not yet found. Each page must contain it and then consumes
        // consecutive codes; if page 1 ends at HP0050, nextRow is 50 and page 2 must contain
        // HP0051. A row missing from every page leaves nextRow short of rows.
        int nextRow = 0;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfPageText(file, page);
            QVERIFY2(text.startsWith(QStringLiteral("货品资料")), qPrintable(text.left(40)));
            QVERIFY2(text.contains(QStringLiteral("编号名称规格型号单位单价数量金额备注")),
                     qPrintable(text));
            // The page footer must be the last text on the page, after the footer row on the last
            // page. Both numbers are 1-based, for example "第2页，共3页".
            QVERIFY2(text.endsWith(QStringLiteral("第%1页，共%2页").arg(page).arg(pages)),
                     qPrintable(text));
            // The footer row shows on the last page and on no other.
            QCOMPARE(text.contains(QStringLiteral("合计")), page == pages);
            // The page continues with the row after the last one of the page before.
            if (nextRow < rows)
                QVERIFY2(text.contains(itemCode(nextRow)), qPrintable(itemCode(nextRow)));
            while (nextRow < rows && text.contains(itemCode(nextRow)))
                ++nextRow;
        }
        // All rows were found, in order, across the pages.
        QCOMPARE(nextRow, rows);
    }

    // Text copied or searched in the PDF is the text printed: Han characters
    // whose glyphs the CJK fonts share with radicals (水 ⽔, 用 ⽤, 高 ⾼,
    // 长 ⻓, 金 ⾦, 页 ⻚) come back as themselves.
    void textReadsBack_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("radical look-alikes") << QStringLiteral("水用高长金页门马")
                                             << QStringList{QStringLiteral("矿泉水"),
                                                            QStringLiteral("办公用品"),
                                                            QStringLiteral("高钙饼干"),
                                                            QStringLiteral("长城葡萄酒"),
                                                            QStringLiteral("金龙鱼")};
        QTest::newRow("codes and amounts") << QStringLiteral("货品资料")
                                           << QStringList{QStringLiteral("HP0001"),
                                                          QStringLiteral("6901234567892"),
                                                          QStringLiteral("2024-01-02"),
                                                          QStringLiteral("1,234.50"),
                                                          QStringLiteral("移动加权平均")};
    }
    void textReadsBack()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, cells);
        GridTable table;
        table.caption = caption;
        for (int c = 0; c < cells.size(); ++c) {
            // Each title is 列1, 列2 and so on, and each column asks for 120, one column per cell.
            table.titles << QStringLiteral("列%1").arg(c + 1);
            table.widths << 120;
        }
        table.rows << cells;
        // Both fonts print into the same file, which is overwritten on each pass.
        for (const QString &font : {QStringLiteral("宋体"), QStringLiteral("黑体")}) {
            GridPrinter printer(table);
            printer.setHeaderFont(GridPrinter::font(font, 12, true));
            printer.setBodyFont(GridPrinter::font(font, 9));
            const QString file = m_dir.filePath(QStringLiteral("readback.pdf"));
            QVERIFY(printer.printToPdf(file));
            // An exact comparison means the page holds nothing but the caption, titles, cells and
            // page footer, in that order. A look-alike radical extracted in place of a Han
            // character would break the match.
            QCOMPARE(pdfPageText(file, 1),
                     caption + table.titles.join(QString()) + cells.join(QString())
                         + QStringLiteral("第1页，共1页"));
        }
    }

    void fitsPageWidth_data()
    {
        QTest::addColumn<QVector<int>>("widths");
        // These widths sum to 140, far less than the page, while the second row's sum to 2450, far
        // more. Both must end up filling the page width exactly.
        QTest::newRow("narrow grid is widened") << QVector<int>{40, 80, 20};
        QTest::newRow("wide grid is narrowed") << QVector<int>{400, 900, 300, 600, 250};
    }

    void fitsPageWidth()
    {
        QFETCH(QVector<int>, widths);
        GridTable table;
        for (int c = 0; c < widths.size(); ++c)
            table.titles << QStringLiteral("列%1").arg(c + 1);
        table.widths = widths;
        table.rows << QStringList{QStringLiteral("甲")};
        QPrinter device(QPrinter::HighResolution);
        pdfPrinter(device, m_dir.filePath(QStringLiteral("fit.pdf")));
        // layout() measures against the device without printing anything.
        const GridPrinter::Layout layout = GridPrinter(table).layout(&device);

        // In device pixels, the page rect is the printable area inside the margins.
        const double pageWidth = device.pageRect(QPrinter::DevicePixel).width();
        double total = 0;
        for (double w : layout.columnWidths)
            total += w;
        // The column widths together must come within one device pixel of the page width.
        QVERIFY(qAbs(total - pageWidth) < 1);
        // Each width relative to the first must match the asked ratio to 1e-9. So the scaling is
        // one factor for all columns, with no per-column rounding.
        for (int c = 1; c < widths.size(); ++c)
            QVERIFY(qAbs(layout.columnWidths[c] / layout.columnWidths[0]
                         - double(widths[c]) / widths[0])
                    < 1e-9);
    }

    // A grid whose columns do not fit a portrait page is printed across a
    // landscape one; a narrow grid stays upright.
    void orientationFollowsTheColumns_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        // Zero columns selects the eight-column goods list with 5 rows.
        QTest::newRow("goods list") << 0 << false;
        QTest::newRow("18 supplier columns") << 18 << true;
    }
    void orientationFollowsTheColumns()
    {
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        const GridTable table = columns > 0 ? wideTable(columns, 2) : goodsTable(5);
        const QString file = m_dir.filePath(QStringLiteral("orientation.pdf"));
        QVERIFY(GridPrinter(table).printToPdf(file));
        // pdfinfo reports "Page size: W x H pts". The page is landscape when W is greater than H.
        const QRegularExpressionMatch size = QRegularExpression(
                                                 QStringLiteral(
                                                     "Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                                                 .match(run(QStringLiteral("pdfinfo"), {file}));
        QVERIFY(size.hasMatch());
        QCOMPARE(size.captured(1).toDouble() > size.captured(2).toDouble(), landscape);
        // Every column is on the page, the last one too.
        QVERIFY(pdfPageText(file, 1).contains(table.titles.last()));
    }

    void wrapsLongCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minLines");
        // minLines is the least number of lines the text must take in its column.
        QTest::newRow("Chinese sentence")
            << QStringLiteral("这批货品需要在月底之前送到城东仓库，收货时请核对数量与规格。") << 3;
        QTest::newRow("one long Latin word")
            << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOP") << 3;
        // Explicit newlines force four lines however wide the column is.
        QTest::newRow("line breaks") << QStringLiteral("一\n二\n三\n四") << 4;
    }

    // A cell too long for its column makes its row as tall as its lines.
    void wrapsLongCells()
    {
        QFETCH(QString, text);
        QFETCH(int, minLines);
        // Row 1 holds only the remark and leaves the other seven cells empty, so only its last
        // column can grow the row.
        GridTable table = goodsTable(3);
        table.rows[1] = QStringList{QString(),
                                    QString(),
                                    QString(),
                                    QString(),
                                    QString(),
                                    QString(),
                                    QString(),
                                    text};
        QPrinter device(QPrinter::HighResolution);
        pdfPrinter(device, m_dir.filePath(QStringLiteral("wrap.pdf")));
        const GridPrinter::Layout layout = GridPrinter(table).layout(&device);
        // Row 0 is a plain one-line row; its height is one line plus the cell padding.
        const double plain = layout.rowHeights[0];
        // The padding is 0.6 mm above and below, in device pixels. At 1200 dpi this is 2 * 0.6 *
        // 1200 / 25.4, about 56.7.
        const double padding = 2 * 0.6 * device.logicalDpiY() / 25.4;
        // The rows around the tall row keep the one-line height.
        QCOMPARE(layout.rowHeights[2], plain);
        // Without padding, the tall row must hold minLines one-line heights, with a 1-pixel
        // tolerance. With plain 200 and padding 57, three lines need at least 3 * 143 - 1 = 428.
        QVERIFY2(layout.rowHeights[1] - padding >= minLines * (plain - padding) - 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(layout.rowHeights[1]).arg(plain)));

        // Nothing of the text is lost on the page.
        const QString file = m_dir.filePath(QStringLiteral("wrap.pdf"));
        QVERIFY(GridPrinter(table).printToPdf(file));
        const QString page = pdfPageText(file, 1);
        // The newlines are dropped before the search because pdfPageText removes all white space.
        QVERIFY2(page.contains(QString(text).remove(QLatin1Char('\n'))), qPrintable(page));
    }

    // The printer's page range prints those pages only, numbered as in the whole.
    void pageRange()
    {
        const QString file = m_dir.filePath(QStringLiteral("range.pdf"));
        QPrinter device(QPrinter::HighResolution);
        pdfPrinter(device, file);
        // Only pages 2 to 3 of the three-page list are asked for.
        device.setPrintRange(QPrinter::PageRange);
        device.setFromTo(2, 3);
        // print() returns the number of pages it printed, and the file holds only those two pages.
        QCOMPARE(GridPrinter(goodsTable(120)).print(&device), 2);
        QCOMPARE(pdfPageCount(file), 2);
        // The first printed page still reads as page 2 of 3, since the numbering counts the whole
        // grid.
        QVERIFY2(pdfPageText(file, 1).endsWith(QStringLiteral("第2页，共3页")),
                 qPrintable(pdfPageText(file, 1)));
        QVERIFY(pdfPageText(file, 2).endsWith(QStringLiteral("第3页，共3页")));
    }

    void unwritablePdf()
    {
        // A plain file takes the place of a folder, so the path "plain/list.pdf" cannot be
        // created. printToPdf must then return false.
        QFile blocker(m_dir.filePath(QStringLiteral("plain")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!GridPrinter(goodsTable(5))
                     .printToPdf(blocker.fileName() + QStringLiteral("/list.pdf")));
    }

    // The print command opens the preview with every page of the grid.
    void preview()
    {
        int previewPages = -1;
        bool seen = false;
        // A zero-delay timer fires only once the preview's modal loop is running. If the active
        // modal widget is not a preview dialog, nothing is recorded and QVERIFY(seen) fails.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            if (auto *widget = dialog->findChild<QPrintPreviewWidget *>())
                previewPages = widget->pageCount();
            // Rejecting ends the modal loop, so preview() returns.
            dialog->reject();
        });
        GridPrinter(goodsTable(120, 2)).preview();
        QVERIFY(seen);
        QCOMPARE(previewPages, 3);
    }

    // The first printed page and the preview, to look at.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        // The test is skipped unless the environment variable names an output folder.
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        const QVector<std::pair<QString, GridTable>> pages
            = {{QStringLiteral("gridprint-page1"), goodsTable(120, 2)},
               {QStringLiteral("gridprint-landscape"), wideTable(18, 30)}};
        for (const auto &[name, table] : pages) {
            const QString file = m_dir.filePath(QStringLiteral("shot.pdf"));
            QVERIFY(GridPrinter(table).printToPdf(file));
            // pdftoppm renders page 1 at 60 dpi. -singlefile leaves the page number out of the
            // name, giving "<name>.png". Its result is not checked.
            run(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"),
                 QStringLiteral("-r"),
                 QStringLiteral("60"),
                 QStringLiteral("-f"),
                 QStringLiteral("1"),
                 QStringLiteral("-l"),
                 QStringLiteral("1"),
                 QStringLiteral("-singlefile"),
                 file,
                 QDir(folder).filePath(name)});
        }
        bool saved = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The grabbed dialog is saved as a PNG, and saved records whether saving worked.
            saved = dialog->grab().save(
                QDir(folder).filePath(QStringLiteral("gridprint-preview.png")));
            dialog->reject();
        });
        GridPrinter(goodsTable(120, 2)).preview();
        QVERIFY(saved);
    }

private:
    // The directory and all files in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
