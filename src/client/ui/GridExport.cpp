/*
 * Turns a GridTable into the bytes of one of five file formats and writes them to disk. Each
 * format has its own builder in the anonymous namespace: CSV, tab text, HTML, RTF, and an xlsx
 * workbook that libxlsxwriter writes into a temporary directory and that is then read back. write
 * picks a builder by Format and hands the bytes to QSaveFile. save adds the user message on
 * failure, and exportToFile runs the save dialog first. The dialog's filter list and the Format
 * enum share one order, so a filter's position is its format.
 */
#include "client/ui/GridExport.h"

#include "client/data/MessageService.h"

#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <optional>

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");
const QByteArray crlf("\r\n");

QString flatTitle(const QString &title)
{
    // Every '|' becomes '-'. A title with no '|' comes back unchanged. All five formats use this
    // for their title row.
    return QString(title).replace(QLatin1Char('|'), QLatin1Char('-'));
}

QStringList flatTitles(const GridTable &table)
{
    QStringList titles;
    for (const QString &title : table.titles)
        titles << flatTitle(title);
    return titles;
}

// Title row, rows, footer row: every line a file holds, as long as the titles.
QVector<QStringList> allLines(const GridTable &table)
{
    QVector<QStringList> lines;
    // Two more than the body rows, for the title row and a possible footer.
    lines.reserve(table.rows.size() + 2);
    lines << flatTitles(table);
    for (const QStringList &row : table.rows)
        lines << row;
    if (!table.footer.isEmpty())
        lines << table.footer;
    // Every line is padded with empty cells or cut to the column count. With 3 columns, a row of 2
    // cells gains one empty cell and a row of 4 loses its last. CSV and text lines therefore
    // always have equally many fields.
    const int columns = table.columnCount();
    for (QStringList &line : lines) {
        while (line.size() < columns)
            line << QString();
        line = line.mid(0, columns);
    }
    return lines;
}

// ---- CSV and plain text ----

QString csvField(QString text)
{
    // CR is dropped first, so a CR LF inside a cell leaves only the LF, and the cell is quoted for
    // that LF.
    text.remove(QLatin1Char('\r'));
    // Quoting is needed for a comma, a double quote or a line feed anywhere, or for whitespace at
    // either end. Any other text is written bare.
    static const QRegularExpression needsQuotes(QStringLiteral("[,\"\\n]|^\\s|\\s$"));
    if (!needsQuotes.match(text).hasMatch())
        return text;
    // Inside the quotes each quote is doubled, so a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray csvBytes(const GridTable &table)
{
    // Every line, titles and footer included, comes from allLines and ends in CR LF, after the
    // leading utf8Bom prefix.
    QByteArray out = utf8Bom;
    for (const QStringList &line : allLines(table)) {
        QStringList fields;
        for (const QString &text : line)
            fields << csvField(text);
        out += fields.join(QLatin1Char(',')).toUtf8() + crlf;
    }
    return out;
}

QByteArray textBytes(const GridTable &table)
{
    // The alternation tries CR LF first, so a Windows line break becomes one space rather than
    // two. A lone CR, a lone LF and a tab each become one space, which keeps the tab free to
    // separate cells.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n\\t]"));
    QByteArray out = utf8Bom;
    for (const QStringList &line : allLines(table)) {
        QStringList fields;
        for (const QString &text : line)
            fields << QString(text).replace(breaks, QStringLiteral(" "));
        out += fields.join(QLatin1Char('\t')).toUtf8() + crlf;
    }
    return out;
}

// ---- HTML ----

QString htmlAlign(Qt::Alignment alignment)
{
    // Right wins when both right and centre bits are set. Anything else, including no horizontal
    // flag, is left.
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

QString htmlText(QString text)
{
    text.remove(QLatin1Char('\r'));
    // Escaping happens before each LF becomes <br/>, so the inserted tags are not themselves
    // escaped.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
}

QByteArray htmlBytes(const GridTable &table)
{
    const int columns = table.columnCount();
    QString out;
    out += QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
               "</head>\n<body>\n")
               .arg(table.caption.toHtmlEscaped());
    out += QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse:collapse;"
        "font-family:'宋体','Noto Serif CJK SC',serif;font-size:9pt\">\n");
    // Writes one <tr> of exactly columns cells. The title row sets each cell's pixel width from
    // table.width; body and footer rows set the column's horizontal alignment instead.
    auto row = [&](const QStringList &cells, const QString &tag, bool titles) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            out += QLatin1Char('<') + tag;
            if (titles)
                out += QStringLiteral(" style=\"width:%1px\"").arg(table.width(c));
            else
                out += QStringLiteral(" align=\"%1\"").arg(htmlAlign(table.alignment(c)));
            out += QLatin1Char('>') + htmlText(GridTable::cell(cells, c)) + QStringLiteral("</")
                   + tag + QLatin1Char('>');
        }
        out += QStringLiteral("</tr>\n");
    };
    out += QStringLiteral("<thead>\n");
    row(flatTitles(table), QStringLiteral("th"), true);
    out += QStringLiteral("</thead>\n<tbody>\n");
    for (const QStringList &cells : table.rows)
        row(cells, QStringLiteral("td"), false);
    out += QStringLiteral("</tbody>\n");
    if (!table.footer.isEmpty()) {
        out += QStringLiteral("<tfoot>\n");
        // The footer uses th cells, but with the column alignments rather than the widths.
        row(table.footer, QStringLiteral("th"), false);
        out += QStringLiteral("</tfoot>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

// ---- Rich text ----

// ASCII as it stands (with RTF's three specials escaped), line breaks as
// \line, everything else as \uN? of its UTF-16 units.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // Other control characters, CR among them, are dropped.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + '?';
        }
    }
    return out;
}

QByteArray rtfBytes(const GridTable &table)
{
    // A4 with 1.27 cm margins; a grid wider than the page is narrowed to it.
    constexpr int pageWidth = 11906;
    constexpr int margin = 720;
    // Grid widths are pixels and RTF cell edges are twips; at 96 pixels per inch one pixel is 15
    // twips.
    constexpr int twipsPerPixel = 15;
    const int columns = table.columnCount();
    double total = 0;
    for (int c = 0; c < columns; ++c)
        total += table.width(c) * twipsPerPixel;
    // The printable width is 11906 - 2 * 720 = 10466 twips. Columns of 300, 300 and 200 pixels
    // give 12000 twips, so scale is 10466 / 12000, about 0.872. Columns totalling 600 pixels (9000
    // twips) keep scale 1.0.
    const double scale = total > pageWidth - 2 * margin ? (pageWidth - 2 * margin) / total : 1.0;
    QByteArray cellDefs;
    double right = 0;
    // \cellx takes each cell's right edge from the row's left, so edges accumulate: 300 then 200
    // pixels at scale 1 give 4500 and 7500. Rounding the running total, rather than each width,
    // keeps the last edge from drifting.
    for (int c = 0; c < columns; ++c) {
        right += table.width(c) * twipsPerPixel * scale;
        // Every cell gets a single border 10 twips wide on all four sides.
        cellDefs += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                    "\\clbrdrr\\brdrs\\brdrw10\\cellx"
                    + QByteArray::number(qRound(right));
    }

    QByteArray out;
    // The font is 宋体 (its name in the GB2312 code page).
    out += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}}\n";
    out += "\\paperw11906\\paperh16838\\margl720\\margr720\\margt1080\\margb1080\n";
    if (!table.caption.isEmpty())
        out += "\\pard\\qc\\b\\fs28 " + rtfText(table.caption) + "\\b0\\par\n";
    // One RTF table row. \trowd starts the row definition, and cellDefs gives every row the same
    // edges. Each cell is a paragraph closed by \cell, and the row is closed by \row. The title
    // row is marked \trhdr and centred. bold wraps each cell's text in a {\b ...} group.
    auto row = [&](const QStringList &cells, bool titles, bool bold) {
        out += "\\trowd\\trgaph60\\trleft0";
        if (titles)
            out += "\\trhdr";
        out += cellDefs + '\n';
        for (int c = 0; c < columns; ++c) {
            const Qt::Alignment alignment = titles ? Qt::AlignHCenter : table.alignment(c);
            out += "\\pard\\intbl";
            out += (alignment & Qt::AlignRight)     ? "\\qr"
                   : (alignment & Qt::AlignHCenter) ? "\\qc"
                                                    : "\\ql";
            out += "\\fs18 ";
            QString text = GridTable::cell(cells, c);
            text.remove(QLatin1Char('\r'));
            out += bold ? "{\\b " + rtfText(text) + "}" : rtfText(text);
            out += "\\cell\n";
        }
        out += "\\row\n";
    };
    // Titles and footer are bold; body rows are not.
    row(flatTitles(table), true, true);
    for (const QStringList &cells : table.rows)
        row(cells, false, false);
    if (!table.footer.isEmpty())
        row(table.footer, false, true);
    out += "\\pard\\par\n}\n";
    return out;
}

// ---- Workbook ----

// A displayed number ("1,234.50", "-3", "0.125") and the number format that
// shows it the same way; nothing for any other text, and for numbers of more
// digits than a double keeps.
std::optional<std::pair<double, QString>> displayedNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^-?(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Example: "1,234.50" matches with group 1 "1,234" and group 2 "50", giving 1234.5 and the
    // format "#,##0.00". "0.125" gives "0.000". "1234,567" fits neither alternative and stays
    // text.
    QString plain = text;
    plain.remove(QLatin1Char(','));
    // Only digits count toward the limit, not the sign, commas or point: "-1,234.50" counts 6.
    int digits = 0;
    for (const QChar c : plain)
        digits += c.isDigit() ? 1 : 0;
    if (digits > 15)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // A grouped format is chosen only when the text had thousands separators. The decimal count is
    // kept, trailing zeros included, so the cell shows the digits the grid showed.
    QString format = match.captured(1).contains(QLatin1Char(',')) ? QStringLiteral("#,##0")
                                                                  : QStringLiteral("0");
    if (const int decimals = int(match.capturedLength(2)); decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return std::make_pair(value, format);
}

QString sheetName(const QString &caption)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    // Forbidden characters become '_'. Leading apostrophes go before the 31-character cut and
    // trailing ones after it, so a cut that ends on an apostrophe is cleaned too. "销售:一月" becomes
    // "销售_一月", and only an empty result falls back to "Sheet1".
    QString name = QString(caption).replace(forbidden, QStringLiteral("_")).trimmed();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

uint8_t workbookAlign(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return LXW_ALIGN_RIGHT;
    if (alignment & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    return LXW_ALIGN_LEFT;
}

bool writeWorkbook(const GridTable &table, const QString &path, QString *error)
{
    // The file name is passed in the local 8-bit encoding that QFile::encodeName gives.
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        *error = QStringLiteral("cannot create the workbook");
        return false;
    }
    const QByteArray name = sheetName(table.caption).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.constData());
    // If the caption-based name is refused, the library is asked for a sheet under its default
    // name instead.
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, nullptr);

    // Formats by (alignment, bold, wrap, number format); the workbook owns them.
    QHash<QString, lxw_format *> formats;
    auto format = [&](uint8_t align, bool bold, bool wrap, const QString &numberFormat) {
        // Each distinct combination of alignment, bold, wrap and number format is created once and
        // reused by every cell that needs it.
        const QString key
            = QStringLiteral("%1/%2/%3/%4").arg(align).arg(bold).arg(wrap).arg(numberFormat);
        if (lxw_format *known = formats.value(key))
            return known;
        lxw_format *made = workbook_add_format(workbook);
        format_set_align(made, align);
        // Every format also centres vertically, whatever the horizontal alignment.
        format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        if (bold)
            format_set_bold(made);
        if (wrap)
            format_set_text_wrap(made);
        if (!numberFormat.isEmpty())
            format_set_num_format(made, numberFormat.toUtf8().constData());
        formats.insert(key, made);
        return made;
    };

    const int columns = table.columnCount();
    lxw_error result = LXW_NO_ERROR;
    // Only the first failure is kept, and writing goes on after it. workbook_close still runs, and
    // its own error is reported only when nothing failed before.
    auto keep = [&](lxw_error e) {
        if (result == LXW_NO_ERROR && e != LXW_NO_ERROR)
            result = e;
    };
    // Sheet columns take the grid's pixel widths.
    for (int c = 0; c < columns; ++c)
        keep(worksheet_set_column_pixels(sheet,
                                         lxw_col_t(c),
                                         lxw_col_t(c),
                                         uint32_t(table.width(c)),
                                         nullptr));

    auto writeRow = [&](lxw_row_t row, const QStringList &cells, bool titles, bool bold) {
        for (int c = 0; c < columns; ++c) {
            QString text = GridTable::cell(cells, c);
            text.remove(QLatin1Char('\r'));
            // Empty cells are skipped and stay blank in the sheet.
            if (text.isEmpty())
                continue;
            const Qt::Alignment alignment = titles ? Qt::AlignHCenter : table.alignment(c);
            const lxw_col_t col = lxw_col_t(c);
            // Only body and footer cells of right-aligned columns are tried as numbers. A match is
            // written as a number with a right-aligned displayed format, so "1,234.50" becomes
            // 1234.5 shown as 1,234.50. Everything else is written as a string.
            if (!titles && (alignment & Qt::AlignRight)) {
                if (const auto number = displayedNumber(text)) {
                    keep(
                        worksheet_write_number(sheet,
                                               row,
                                               col,
                                               number->first,
                                               format(LXW_ALIGN_RIGHT, bold, false, number->second)));
                    continue;
                }
            }
            // Longer text is cut to 32767 characters, the most a sheet cell holds. Wrapping is
            // switched on only for text containing a line feed.
            const QByteArray utf8 = text.left(32767).toUtf8();
            keep(worksheet_write_string(sheet,
                                        row,
                                        col,
                                        utf8.constData(),
                                        format(workbookAlign(alignment),
                                               bold,
                                               text.contains(QLatin1Char('\n')),
                                               QString())));
        }
    };
    lxw_row_t row = 0;
    // Row 0 holds the titles, centred and bold. The body follows from row 1, and a non-empty
    // footer comes after the last body row, in bold. Freezing one row keeps the titles in view
    // while scrolling.
    writeRow(row++, flatTitles(table), true, true);
    for (const QStringList &cells : table.rows)
        writeRow(row++, cells, false, false);
    if (!table.footer.isEmpty())
        writeRow(row++, table.footer, false, true);
    worksheet_freeze_panes(sheet, 1, 0);

    keep(workbook_close(workbook));
    if (result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

std::optional<QByteArray> workbookBytes(const GridTable &table, QString *error)
{
    // The workbook is written to a file in a temporary directory and read back whole. The
    // directory goes when dir leaves scope, after the read.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = dir.errorString();
        return std::nullopt;
    }
    const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
    if (!writeWorkbook(table, path, error))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

namespace GridExport {

QStringList fileTypes()
{
    return {workbookFileType(),
            QStringLiteral("逗号分隔文件(*.csv)"),
            QStringLiteral("网页文件(*.htm)"),
            QStringLiteral("RTF 文件(*.rtf)"),
            QStringLiteral("文本文件(*.txt)")};
}

QString workbookFileType()
{
    return QStringLiteral("Excel 2007-2010(*.xlsx)");
}

Format formatOfFileType(int index)
{
    // Any index outside the enum, including -1 for a filter not found in the list, falls back to
    // Excel.
    return index >= 0 && index <= int(Format::Text) ? Format(index) : Format::Excel;
}

QString extension(Format format)
{
    switch (format) {
    case Format::Excel:
        return QStringLiteral("xlsx");
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Html:
        return QStringLiteral("htm");
    case Format::Rtf:
        return QStringLiteral("rtf");
    case Format::Text:
        return QStringLiteral("txt");
    }
    return QString();
}

QString fileNameFor(const QString &chosen, Format format)
{
    const QString ext = extension(format);
    return chosen.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0
               ? chosen
               : chosen + QLatin1Char('.') + ext;
}

bool write(const GridTable &table, const QString &fileName, Format format, QString *error)
{
    // reason collects the cause from whichever step fails: the workbook builder or the save file.
    QString reason;
    std::optional<QByteArray> bytes;
    switch (format) {
    case Format::Excel:
        bytes = workbookBytes(table, &reason);
        break;
    case Format::Csv:
        bytes = csvBytes(table);
        break;
    case Format::Html:
        bytes = htmlBytes(table);
        break;
    case Format::Rtf:
        bytes = rtfBytes(table);
        break;
    case Format::Text:
        bytes = textBytes(table);
        break;
    }
    // bytes is empty only when the workbook could not be built; the other builders always return
    // bytes.
    if (bytes) {
        QSaveFile file(fileName);
        // A failed open, a short write or a failed commit counts as failure, and the cause is then
        // taken from the save file.
        if (file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.commit())
            return true;
        reason = file.errorString();
    }
    // The message reads "fileName: reason". error may be null, as it is when save calls write.
    if (error)
        *error = QStringLiteral("%1: %2").arg(fileName, reason);
    return false;
}

bool save(const GridTable &table, const QString &fileName, Format format)
{
    if (write(table, fileName, format))
        return true;
    MessageService::instance().error(writeFailedMessage());
    return false;
}

bool exportToFile(QWidget *parent, const GridTable &table, const QString &caption)
{
    // A table without body rows is refused before any dialog, even when it has titles or a footer.
    if (table.rows.isEmpty()) {
        MessageService::instance().information(noDataMessage());
        return false;
    }
    // The caption is only a proposal: characters no file name may hold become "_".
    static const QRegularExpression notInNames(QStringLiteral("[/\\\\:*?\"<>|]"));
    const QStringList types = fileTypes();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The extension is added after the dialog, so the dialog cannot know the
    // final name to ask about; the file is replaced as chosen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(types);
    // The workbook type is preselected, so a user who only types a name gets an .xlsx file.
    dialog.selectNameFilter(types.first());
    dialog.selectFile(QString(caption).replace(notInNames, QStringLiteral("_")));
    // A cancelled dialog, or one that returns no file, writes nothing and returns false without a
    // message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The chosen filter's position in types is its Format. fileNameFor then appends the extension
    // when the typed name lacks it.
    const Format format = formatOfFileType(int(types.indexOf(dialog.selectedNameFilter())));
    return save(table, fileNameFor(dialog.selectedFiles().first(), format), format);
}

} // namespace GridExport
