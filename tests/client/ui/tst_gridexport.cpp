// Grid export: each of the six file types written and read back (the
// workbook through XlsxReader), the export command with its save dialog and
// file names, the messages for an empty grid and a failed write, a grid table
// made from a dataset, and workbooks written by other programs read as text.
#include "client/data/DataSet.h"
#include "client/data/MessageService.h"
#include "client/ui/GridExport.h"
#include "client/ui/GridTable.h"
#include "client/ui/XlsxReader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <xlsxwriter.h>

using Lines = QVector<QStringList>;
using GridExport::Format;

namespace {

// One table that strains every format: thousands separators, a comma and quotes for CSV, a
// character beyond the BMP with braces and a backslash for RTF, a line break, markup characters
// for HTML, an empty cell, and leading and trailing spaces.
GridTable sample()
{
    GridTable table;
    table.caption = QStringLiteral("客户资料");
    // A title of two levels split by "|"; sampleLines expects them joined by "-".
    table.titles = {QStringLiteral("编号"),
                    QStringLiteral("名称"),
                    QStringLiteral("金额|一月"),
                    QStringLiteral("备注")};
    // Widths and alignments are one per column, in title order.
    table.widths = {60, 140, 90, 200};
    table.alignments = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
    table.rows = {
        {QStringLiteral("001"),
         QStringLiteral("青松贸易有限公司"),
         QStringLiteral("1,234.50"),
         QStringLiteral("老客户")},
        {QStringLiteral("002"),
         QStringLiteral("甲,乙商行"),
         QStringLiteral("-3"),
         QStringLiteral("他说\"好\"")},
        {QStringLiteral("003"),
         QStringLiteral("𠀀字号{1}\\"),
         QStringLiteral("0.125"),
         QStringLiteral("第一行\n第二行")},
        {QStringLiteral("004"),
         QStringLiteral("<东方>&西方"),
         QString(),
         QStringLiteral("  前后空格  ")},
    };
    // The footer has one cell per title, empty where there is no total.
    table.footer = {QStringLiteral("合计"), QString(), QStringLiteral("1,231.63"), QString()};
    return table;
}

// What every format holds: titles (levels joined by "-"), rows, footer.
Lines sampleLines()
{
    const GridTable table = sample();
    Lines lines{{QStringLiteral("编号"),
                 QStringLiteral("名称"),
                 QStringLiteral("金额-一月"),
                 QStringLiteral("备注")}};
    // Index 0 holds the titles, 1 to 4 the rows, and 5 the footer; roundTrip_data edits cells by
    // these indices.
    lines += table.rows;
    lines << table.footer;
    return lines;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, so every parser returns no lines and the comparison
    // fails with a diff instead of a crash.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The UTF-8 byte order mark that the CSV and text exports must start with.
const QByteArray bom("\xEF\xBB\xBF");

// Fields split on commas; quoted fields keep commas, line breaks and doubled quotes. A record is
// stored only when CRLF ends it, so a last record without CRLF is dropped and the round trip
// fails.
Lines parseCsv(QByteArray bytes)
{
    // A missing BOM gives no lines, which fails the comparison.
    if (!bytes.startsWith(bom))
        return {};
    const QString text = QString::fromUtf8(bytes.mid(3));
    Lines lines;
    QStringList line;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one character: the quoted field 他说""好"" reads as
            // 他说"好".
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            line << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            line << field;
            lines << line;
            line.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return lines;
}

Lines parseText(QByteArray bytes)
{
    // The text export must start with the BOM and end with CRLF; the final CRLF is chopped so that
    // the split yields no empty last row.
    if (!bytes.startsWith(bom) || !bytes.endsWith("\r\n"))
        return {};
    Lines lines;
    const QStringList rows = QString::fromUtf8(bytes.mid(3).chopped(2)).split(QStringLiteral("\r\n"));
    for (const QString &row : rows)
        lines << row.split(QLatin1Char('\t'));
    return lines;
}

// The cells of every table row; <br/> is a line break.
Lines parseHtml(const QByteArray &bytes)
{
    Lines lines;
    // QXmlStreamReader needs well-formed markup, so this also checks that the HTML export is
    // well-formed XML.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // Each tr opens a line; th and td both go into it, so the title row is compared just like
        // the data rows.
        if (xml.isStartElement() && xml.name() == u"tr") {
            lines << QStringList();
        } else if (xml.isStartElement() && (xml.name() == u"td" || xml.name() == u"th")) {
            QString cell;
            // Reads up to the closing td or th, collecting text and turning br into a line break;
            // any other element inside a cell adds only its text.
            while (!(xml.readNext() == QXmlStreamReader::EndElement
                     && (xml.name() == u"td" || xml.name() == u"th")))
                if (xml.isCharacters())
                    cell += xml.text();
                else if (xml.isStartElement() && xml.name() == u"br")
                    cell += QLatin1Char('\n');
            // Assumes a tr came before the cell; a cell outside any row would hit an empty list.
            lines.last() << cell;
        }
    }
    // On a parse error the result is one cell holding the error text, so the failed comparison
    // shows why.
    return xml.hasError() ? Lines{{xml.errorString()}} : lines;
}

// The text of every cell of every table row: \uN? and \line decoded, other
// control words and groups dropped.
Lines parseRtf(const QByteArray &bytes)
{
    Lines lines;
    QStringList row;
    QString cell;
    bool inRow = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '\\' && i + 1 < bytes.size() && !QChar::isLetter(uchar(bytes[i + 1]))) {
            if (bytes[i + 1] == '\'')
                i += 4; // a code-page byte (the font table only)
            else {
                cell += QLatin1Char(bytes[i + 1]);
                i += 2;
            }
        } else if (c == '\\') {
            // A control word is letters, an optional signed number, and at most one space that
            // belongs to the word.
            qsizetype j = i + 1;
            while (j < bytes.size() && QChar::isLetter(uchar(bytes[j])))
                ++j;
            const QByteArray word = bytes.mid(i + 1, j - i - 1);
            const qsizetype numberStart = j;
            if (j < bytes.size() && bytes[j] == '-')
                ++j;
            while (j < bytes.size() && QChar::isDigit(uchar(bytes[j])))
                ++j;
            const int number = bytes.mid(numberStart, j - numberStart).toInt();
            if (j < bytes.size() && bytes[j] == ' ')
                ++j;
            if (word == "u") {
                cell += QChar(char16_t(number < 0 ? number + 65536 : number));
                if (j < bytes.size() && bytes[j] == '?')
                    ++j;
            } else if (word == "line") {
                cell += QLatin1Char('\n');
            } else if (word == "tab") {
                cell += QLatin1Char('\t');
            } else if (word == "trowd") {
                inRow = true;
                row.clear();
                cell.clear();
            } else if (word == "cell") {
                row << cell;
                cell.clear();
            } else if (word == "row") {
                lines << row;
                inRow = false;
            } else if (word == "pard" || word == "intbl") {
                cell.clear();
            }
            i = j;
        } else {
            // Braces and raw line breaks are only file structure; line breaks in the text arrive
            // as \line.
            if (c != '{' && c != '}' && c != '\n' && c != '\r' && inRow)
                cell += QLatin1Char(c);
            ++i;
        }
    }
    return lines;
}

// XlsxReader leaves out trailing empty cells, as with the footer's last cell, so rows are padded
// to the column count before comparing.
Lines padded(Lines lines, int columns)
{
    for (QStringList &line : lines)
        while (line.size() < columns)
            line << QString();
    return lines;
}

// Answers the next modal file dialog: checks what it offers, then picks the
// file type and the name.
struct DialogAnswer
{
    // The name filters that the dialog listed.
    QStringList offeredTypes;
    // The file name part of the dialog's first selected file when it opened, taken from the
    // caption.
    QString proposedName;
    // Set only if a QFileDialog was the active modal widget when the timer fired.
    bool shown = false;
};

void answerSaveDialog(DialogAnswer *answer, int fileType, const QString &path)
{
    // A zero timer fires inside the modal dialog's own event loop, so it must be queued before the
    // call that opens the dialog.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer->shown = true;
        answer->offeredTypes = dialog->nameFilters();
        answer->proposedName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        // Picks the filter by its index in GridExport::fileTypes, so fileType counts in the order
        // of offeredTypes.
        dialog->selectNameFilter(GridExport::fileTypes().value(fileType));
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, which checks the name
    });
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Messages are recorded instead of shown for the whole class; init empties the record
        // before each test.
        MessageService::install(&m_messages);
    }
    void cleanupTestCase() { MessageService::install(nullptr); }
    void init() { m_messages.clear(); }

    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<Lines>("expected");
        const Lines lines = sampleLines();
        // The workbook holds the amounts as numbers.
        Lines numbers = lines;
        // The workbook stores "1,234.50" as the number 1234.5, which reads back as "1234.5"; row
        // 004's empty amount stays empty.
        numbers[1][2] = QStringLiteral("1234.5");
        numbers[2][2] = QStringLiteral("-3");
        numbers[5][2] = QStringLiteral("1231.63");
        Lines plain = lines;
        // Index 3 is row 003 and column 3 its note: the text format puts a space in place of the
        // line break.
        plain[3][3] = QStringLiteral("第一行 第二行");
        QTest::newRow("Excel workbook") << int(Format::Excel) << "表.xlsx" << numbers;
        QTest::newRow("CSV") << int(Format::Csv) << "表.csv" << lines;
        QTest::newRow("HTML") << int(Format::Html) << "表.htm" << lines;
        QTest::newRow("RTF") << int(Format::Rtf) << "表.rtf" << lines;
        QTest::newRow("text") << int(Format::Text) << "表.txt" << plain;
    }

    void roundTrip()
    {
        QFETCH(int, format);
        QFETCH(QString, fileName);
        QFETCH(Lines, expected);
        const QString path = m_dir.filePath(fileName);
        // Success means a true result and no message.
        QVERIFY(GridExport::save(sample(), path, Format(format)));
        QVERIFY(m_messages.messages.isEmpty());

        const QByteArray bytes = readAll(path);
        Lines read;
        switch (Format(format)) {
        case Format::Excel: {
            XlsxReader reader;
            QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
            QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("客户资料")});
            // The one sheet takes its name from the table's caption.
            read = padded(reader.rows(0), 4);
            break;
        }
        case Format::Csv:
            read = parseCsv(bytes);
            break;
        case Format::Html:
            QVERIFY(bytes.contains("<meta charset=\"utf-8\"/>"));
            read = parseHtml(bytes);
            break;
        case Format::Rtf:
            // Only ASCII in the file: Chinese as \uN?, beyond the BMP as two units.
            QVERIFY(std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }));
            QVERIFY(
                bytes.contains("\\u23458?\\u25143?\\u-29372?\\u26009?")); // 客户资料: 资 is U+8D44
            QVERIFY(bytes.contains("\\u-10176?\\u-9216?"));               // 𠀀
            read = parseRtf(bytes);
            break;
        case Format::Text:
            read = parseText(bytes);
            break;
        }
        QCOMPARE(read, expected);
    }

    void fileNames_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The extension is added unless the name already ends with it in any case: "a.xls" does
        // not end in xlsx, so it becomes "a.xls.xlsx".
        QTest::newRow("extension added") << int(Format::Html) << "list"
                                         << "list.htm";
        QTest::newRow("extension in other case kept") << int(Format::Html) << "list.HTM"
                                                      << "list.HTM";
        QTest::newRow("workbook name kept") << int(Format::Excel) << "a.XLSX"
                                            << "a.XLSX";
        QTest::newRow("old workbook name gets the new extension") << int(Format::Excel) << "a.xls"
                                                                  << "a.xls.xlsx";
        QTest::newRow("other extension kept, ours added") << int(Format::Csv) << "a.txt"
                                                          << "a.txt.csv";
        // The last characters decide, a dot or not.
        QTest::newRow("letters without the dot count") << int(Format::Csv) << "报表csv"
                                                       << "报表csv";
        QTest::newRow("workbook letters without the dot count") << int(Format::Excel) << "报表xlsx"
                                                                << "报表xlsx";
    }

    void fileNames()
    {
        QFETCH(int, format);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(GridExport::fileNameFor(chosen, Format(format)), written);
    }

    void unwritable_data()
    {
        QTest::addColumn<int>("format");
        // One row for each format from Excel to Text, named by its file type; fileTypes is indexed
        // by the format's value.
        for (int f = int(Format::Excel); f <= int(Format::Text); ++f)
            QTest::newRow(qPrintable(GridExport::fileTypes()[f])) << f;
    }

    // A path that cannot be written (here: below a plain file, which stops root too).
    void unwritable()
    {
        QFETCH(int, format);
        // A plain file in the shared directory, opened for writing and so truncated again on each
        // row.
        const QString blocker = m_dir.filePath(QStringLiteral("plain"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path goes below a plain file, so no directory can exist there and the write fails
        // whatever the process may write.
        const QString path = blocker + QStringLiteral("/客户资料.")
                             + GridExport::extension(Format(format));
        QVERIFY(!GridExport::save(sample(), path, Format(format)));
        // Exactly one error message, and no partial file left behind.
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!")});
        QVERIFY(!QFileInfo::exists(path));
    }

    void exportCommand_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        // The expected first bytes: a workbook is a zip archive starting with PK, CSV and text
        // start with the BOM, and HTML and RTF start with their headers.
        QTest::newRow("Excel workbook") << 0 << "清单"
                                        << "清单.xlsx" << QByteArray("PK");
        QTest::newRow("CSV") << 1 << "清单"
                             << "清单.csv" << bom;
        QTest::newRow("HTML") << 2 << "list"
                              << "list.htm" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("HTML, typed extension") << 2 << "list.HTM"
                                               << "list.HTM" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("RTF") << 3 << "清单"
                             << "清单.rtf" << QByteArray("{\\rtf1");
        QTest::newRow("Excel workbook, typed old extension") << 0 << "a.xls"
                                                             << "a.xls.xlsx" << QByteArray("PK");
        QTest::newRow("text") << 4 << "清单"
                              << "清单.txt" << bom;
    }

    // The save dialog offers the five types, named in Chinese, with the
    // caption as name; the chosen type decides format and extension.
    void exportCommand()
    {
        QFETCH(int, fileType);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        // A fresh directory per row, so the single file found in it is the one that this export
        // wrote.
        QTemporaryDir dir;
        DialogAnswer answer;
        answerSaveDialog(&answer, fileType, dir.filePath(typed));
        // With no parent widget; the caption holds a slash, which cannot be part of a file name.
        QVERIFY(GridExport::exportToFile(nullptr, sample(), QStringLiteral("银行存款/取款单总表")));
        QVERIFY(answer.shown);
        QCOMPARE(answer.offeredTypes,
                 QStringList({QStringLiteral("Excel 2007-2010(*.xlsx)"),
                              QStringLiteral("逗号分隔文件(*.csv)"),
                              QStringLiteral("网页文件(*.htm)"),
                              QStringLiteral("RTF 文件(*.rtf)"),
                              QStringLiteral("文本文件(*.txt)")}));
        // The slash in the caption becomes an underscore in the proposed file name.
        QCOMPARE(answer.proposedName, QStringLiteral("银行存款_取款单总表"));
        // The written name follows the same rules that fileNames tests through fileNameFor.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QVERIFY(readAll(dir.filePath(written)).startsWith(start));
        QVERIFY(m_messages.messages.isEmpty());
    }

    void exportCommandWithoutRows()
    {
        GridTable table = sample();
        table.rows.clear();
        DialogAnswer answer;
        answerSaveDialog(&answer, 0, m_dir.filePath(QStringLiteral("none")));
        // With no rows the export stops and reports before any dialog opens.
        QVERIFY(!GridExport::exportToFile(nullptr, table, QStringLiteral("客户资料")));
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("没有数据,不能导出！")});
        // Lets the queued timer run; with no modal dialog it returns at once, so shown still false
        // proves no dialog appeared.
        QCoreApplication::processEvents();
        QVERIFY(!answer.shown);
    }

    // A dataset's visible fields with their labels and display texts; the
    // cursor stays on its record.
    void tableFromDataSet()
    {
        DataSet data;
        // A hidden field, left out of a table built with an empty field list.
        data.addField(QStringLiteral("ID"), FieldDataType::Integer)->SetVisible(false);
        data.addField(QStringLiteral("BH"), FieldDataType::String, 10)
            ->SetDisplayLabel(QStringLiteral("编号"));
        data.addField(QStringLiteral("MC"), FieldDataType::String, 30)
            ->SetDisplayLabel(QStringLiteral("名称"));
        Field *je = data.addField(QStringLiteral("JE"), FieldDataType::Currency);
        je->SetDisplayLabel(QStringLiteral("金额"));
        je->SetDisplayFormat(QStringLiteral("#,0.00"));
        data.addField(QStringLiteral("RQ"), FieldDataType::Date)
            ->SetDisplayLabel(QStringLiteral("日期"));
        data.CreateDataSet();
        // Dates in UTC, so the display text does not depend on the machine's time zone.
        const QDateTime day(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
        data.AppendRecord({1, QStringLiteral("001"), QStringLiteral("青松"), 1234.5, day});
        // A null amount and a null date give empty texts, not zero.
        data.AppendRecord(
            {2, QStringLiteral("002"), QStringLiteral("东方"), QVariant(), QVariant()});
        data.AppendRecord({3, QStringLiteral("003"), QStringLiteral("西方"), -2, day.addDays(1)});
        // The cursor is moved first, so the check afterwards shows that building the table
        // restores it.
        data.SetRecNo(2);

        const GridTable table = gridTableFromDataSet(data, {}, QStringLiteral("客户资料"));
        QCOMPARE(data.RecNo(), 2);
        QCOMPARE(table.caption, QStringLiteral("客户资料"));
        QCOMPARE(table.titles, (QStringList{"编号", "名称", "金额", "日期"}));
        QCOMPARE(table.alignments,
                 (QVector<Qt::Alignment>{Qt::AlignLeft,
                                         Qt::AlignLeft,
                                         Qt::AlignRight,
                                         Qt::AlignLeft}));
        // The amount uses the display format #,0.00: 1234.5 gives "1,234.50" and -2 gives "-2.00";
        // dates show as yyyy-MM-dd.
        QCOMPARE(table.rows,
                 (Lines{{"001", "青松", "1,234.50", "2024-03-05"},
                        {"002", "东方", "", ""},
                        {"003", "西方", "-2.00", "2024-03-06"}}));
        QVERIFY(table.widths[2] < table.widths[1]); // 30 characters against 10

        // Given fields override visibility and order: the hidden ID is included, after JE. No
        // caption is passed.
        const GridTable chosen = gridTableFromDataSet(data,
                                                      {data.FieldByName(QStringLiteral("JE")),
                                                       data.FieldByName(QStringLiteral("ID"))});
        QCOMPARE(chosen.titles, (QStringList{"金额", "ID"}));
        QCOMPARE(chosen.rows.first(), (QStringList{"1,234.50", "1"}));
    }

    // A workbook as a spreadsheet program writes it: several sheets, gaps,
    // numbers, dates and times by their formats, booleans, formula results.
    void readsWorkbooks()
    {
        const QString path = m_dir.filePath(QStringLiteral("外来.xlsx"));
        // Written by libxlsxwriter, not GridExport, so the reader is checked on a workbook it did
        // not produce.
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *first = workbook_add_worksheet(book, "货品");
        lxw_worksheet *second = workbook_add_worksheet(book, "第二页");
        auto numberFormat = [&](const char *code) {
            lxw_format *format = workbook_add_format(book);
            format_set_num_format(format, code);
            return format;
        };
        // Row 1 and cell (0, 2) are left empty, making the gaps the reader must keep.
        worksheet_write_string(first, 0, 0, "名称", nullptr);
        worksheet_write_number(first, 0, 1, 0.1, nullptr);
        worksheet_write_number(first, 0, 3, 42, nullptr);
        lxw_datetime date{2024, 3, 5, 0, 0, 0};
        lxw_datetime moment{2024, 3, 5, 13, 45, 30};
        worksheet_write_datetime(first, 2, 0, &date, numberFormat("yyyy-mm-dd"));
        worksheet_write_datetime(first, 2, 1, &moment, numberFormat("yyyy/m/d h:mm"));
        // Half a day formatted hh:mm reads back as "12:00:00": a time reads with seconds whatever
        // its format.
        worksheet_write_number(first, 2, 2, 0.5, numberFormat("hh:mm"));
        worksheet_write_boolean(first, 2, 3, 1, nullptr);
        worksheet_write_formula_num(first, 2, 4, "=1+1", nullptr, 2);
        // Both the quoted-text date format and the colour format read as plain values:
        // "2024-03-05" and "3.5".
        worksheet_write_datetime(first, 3, 0, &date, numberFormat("yyyy\"年\"m\"月\"d\"日\""));
        worksheet_write_number(first, 3, 1, 3.5, numberFormat("[Red]0.00"));
        worksheet_write_string(second, 0, 0, "x", nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        XlsxReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.sheetNames(), (QStringList{"货品", "第二页"}));
        // The empty row comes back as an empty list, and the gap at (0, 2) as an empty string.
        QCOMPARE(reader.rows(0),
                 (Lines{{"名称", "0.1", "", "42"},
                        {},
                        {"2024-03-05", "2024-03-05 13:45:30", "12:00:00", "TRUE", "2"},
                        {"2024-03-05", "3.5"}}));
        QCOMPARE(reader.cell(1, 0, 0), QStringLiteral("x"));
        // A cell beyond the sheet's data reads as an empty string.
        QCOMPARE(reader.cell(1, 5, 5), QString());

        // A text file named as an old workbook: open fails, an error is given, and no sheets are
        // listed.
        QFile text(m_dir.filePath(QStringLiteral("不是工作簿.xls")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("编号,名称\r\n");
        text.close();
        XlsxReader notABook;
        QVERIFY(!notABook.open(text.fileName()));
        QVERIFY(!notABook.errorString().isEmpty());
        QCOMPARE(notABook.sheetCount(), 0);
    }

private:
    // One temporary directory shared by every test in the class and removed when the object is
    // destroyed.
    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
