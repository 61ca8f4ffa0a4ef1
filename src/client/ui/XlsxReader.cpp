/*
 * Reads an .xlsx workbook, a zip of XML parts, into plain text grids, one per sheet. open() first
 * reads the workbook part and its relationships to find the sheets and their order, then the
 * shared strings and the cell styles, then each sheet's cells. Each cell value is turned into text
 * according to its type attribute and, for plain numbers, according to whether its style is a date
 * format. Each open() starts over and, on any failure, leaves no sheets and an error message;
 * sheetNames, rows and cell only read the stored result.
 */
#include "client/ui/XlsxReader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cmath>
#include <optional>

namespace {

// The zip archive a workbook is; closed when it goes.
class Archive
{
public:
    // unzOpen64 gives null when the file cannot be opened as a zip; isOpen() reports that.
    explicit Archive(const QString &fileName)
        : m_zip(unzOpen64(QFile::encodeName(fileName).constData()))
    {}
    ~Archive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;
    bool isOpen() const { return m_zip != nullptr; }

    // The entry's bytes; nothing when the archive has no such entry. Names
    // are compared without regard to case.
    std::optional<QByteArray> read(const QString &name, bool *broken)
    {
        // An entry that is missing only returns nothing and leaves *broken alone; callers decide
        // whether a missing part matters.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return std::nullopt;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
            *broken = true;
            return std::nullopt;
        }
        QByteArray data;
        char buffer[65536];
        int count;
        // unzReadCurrentFile returns 0 at the end of the entry and a negative code on error; the
        // loop stops at either.
        while ((count = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, count);
        // A negative last count or a failed close marks the archive broken, and the partial data
        // is dropped.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || count < 0) {
            *broken = true;
            return std::nullopt;
        }
        return data;
    }

private:
    unzFile m_zip;
};

// Characters the workbook escapes as _xHHHH_.
QString unescape(QString text)
{
    // Each escape is four hex digits: "A_x000D_B" gives "A", the character with code 000D, then
    // "B".
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    // Text without "_x" is returned untouched, skipping the regular expression.
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    qsizetype last = 0;
    for (auto it = escaped.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // The four hex digits become one UTF-16 code unit.
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text of a string item (<si> or <is>): its <t> elements, those of
// phonetic runs left out. The reader stands on the item's start.
QString readStringItem(QXmlStreamReader &xml)
{
    const QString item = xml.name().toString();
    QString text;
    // Depth of nested <rPh> runs; <t> elements are taken only while it is zero.
    int phonetic = 0;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == item)
                break;
        }
    }
    return unescape(text);
}

// Zero-based column of a cell reference ("AB12" gives 27); -1 without letters.
int columnOf(QStringView reference)
{
    // Letters are read as base-26 digits with A as 1: "AB12" gives 1, then 1 * 26 + 2 = 28, minus
    // 1 is 27.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
        ++letters;
    }
    return letters ? column - 1 : -1;
}

// Zero-based row of a reference: the letters are skipped and the rest parsed, so "AB12" gives 11,
// while "AB", "A0" or "Ax" give -1.
int rowOf(QStringView reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter())
        ++i;
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    return ok && row > 0 ? row - 1 : -1;
}

bool isDateFormat(int id, const QString &code)
{
    // Format ids in these ranges count as dates whatever their code; any other id is judged by its
    // format code.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Quoted text, escaped characters and colour or condition brackets say
    // nothing about dates; [h], [mm], [ss] (elapsed time) do.
    static const QRegularExpression noise(QStringLiteral(
                                              "\"[^\"]*\"|\\\\.|\\[(?![hms]+\\])[^\\]]*\\]"),
                                          QRegularExpression::CaseInsensitiveOption);
    // For example "[Red]0.00" loses "[Red]" and has no date letters left, so it is not a date;
    // "[h]:mm" keeps "[h]" and is one; "\"day\" 0" loses the quoted part and is not.
    QString rest = QString(code).remove(noise);
    rest.remove(QStringLiteral("General"), Qt::CaseInsensitive);
    static const QRegularExpression dateLetters(QStringLiteral("[dmyhs]"),
                                                QRegularExpression::CaseInsensitiveOption);
    return rest.contains(dateLetters);
}

QString dateText(double serial, bool date1904)
{
    // The serial's whole part is the day and its fraction the time of day, rounded to whole
    // seconds.
    double days = std::floor(serial);
    qint64 seconds = qRound64((serial - days) * 86400.0);
    // Rounding can reach a full day: a fraction just under 1 gives 86400 seconds, which becomes
    // the next day at 00:00:00.
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    // In the 1900 system a serial below 1 is a time only: 0.75 gives "18:00:00".
    if (serial < 1 && !date1904)
        return time.toString(QStringLiteral("hh:mm:ss"));
    // Day 60 of the 1900 system is a 29 February that never was; the days
    // before it count from 31 December 1899.
    QDate base = date1904 ? QDate(1904, 1, 1)
                          : (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    const QDate date = base.addDays(qint64(days));
    // A whole-day serial shows the date alone, without the time.
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + time.toString(QStringLiteral("hh:mm:ss"));
}

struct Styles
{
    // Indexed by a cell's s attribute, that is, by the position of its xf within cellXfs.
    QVector<bool> dateStyles; // per cell format index
};

Styles readStyles(const QByteArray &data)
{
    // Custom codes are looked up as each xf is met, so only numFmt elements read before cellXfs
    // count.
    QHash<int, QString> codes;
    Styles styles;
    QXmlStreamReader xml(data);
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt")
                codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                             xml.attributes().value(QLatin1String("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inCellFormats = true;
            else if (xml.name() == u"xf" && inCellFormats) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // An id with no custom code looks up an empty code, so only the built-in id ranges
                // decide.
                styles.dateStyles << isDateFormat(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellFormats = false;
        }
    }
    return styles;
}

} // namespace

QStringList XlsxReader::sheetNames() const
{
    QStringList names;
    for (const Sheet &sheet : m_sheets)
        names << sheet.name;
    return names;
}

const QVector<QStringList> &XlsxReader::rows(int sheet) const
{
    // A static empty list lets an out-of-range sheet still return a reference.
    static const QVector<QStringList> none;
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets[sheet].rows : none;
}

QString XlsxReader::cell(int sheet, int row, int column) const
{
    const QVector<QStringList> &all = rows(sheet);
    // Rows are ragged and hold only cells up to their last nonempty one, so anything past that
    // reads as an empty string.
    if (row < 0 || row >= all.size() || column < 0 || column >= all[row].size())
        return QString();
    return all[row][column];
}

bool XlsxReader::open(const QString &fileName)
{
    // Cleared first, so a failed open never leaves the sheets of a previous workbook.
    m_sheets.clear();
    m_error.clear();
    Archive zip(fileName);
    if (!zip.isOpen()) {
        m_error = QStringLiteral("无法打开工作簿 %1").arg(fileName);
        return false;
    }
    // Shared by every read below; set when an entry exists but cannot be read in full.
    bool broken = false;
    // Clears any sheets read so far and records which part failed; returns false so a caller can
    // return it directly.
    auto fail = [&](const QString &what) {
        m_sheets.clear();
        m_error = QStringLiteral("工作簿 %1 有误：%2").arg(fileName, what);
        return false;
    };

    // Sheets in workbook order, through the workbook's relationships.
    struct SheetEntry
    {
        QString name;
        QString path;
    };
    QVector<SheetEntry> entries;
    bool date1904 = false;
    if (const auto workbook = zip.read(QStringLiteral("xl/workbook.xml"), &broken)) {
        QHash<QString, QString> targets;
        if (const auto rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &broken)) {
            QXmlStreamReader xml(*rels);
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"Relationship") {
                    QString target = xml.attributes().value(QLatin1String("Target")).toString();
                    // Targets are relative to the xl folder unless they start with "/", which
                    // makes them relative to the archive's root.
                    target = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                                 : QStringLiteral("xl/") + target;
                    targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
                }
            }
        }
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QString value = xml.attributes().value(QLatin1String("date1904")).toString();
                date1904 = value == u"1" || value == u"true";
            } else if (xml.name() == u"sheet") {
                QString id;
                // The relationship id is the namespaced "id" attribute, told apart from the plain
                // sheetId by having a namespace.
                for (const QXmlStreamAttribute &attribute : xml.attributes())
                    if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                        id = attribute.value().toString();
                // A sheet whose relationship is not found is left out.
                if (targets.contains(id))
                    entries << SheetEntry{xml.attributes().value(QLatin1String("name")).toString(),
                                          targets.value(id)};
            }
        }
        if (xml.hasError())
            return fail(xml.errorString());
    }
    if (broken)
        return fail(QStringLiteral("xl/workbook.xml"));
    // With no sheets found (no workbook part or no resolvable relationships), the usual
    // first-sheet path is tried.
    if (entries.isEmpty())
        entries << SheetEntry{QStringLiteral("Sheet1"), QStringLiteral("xl/worksheets/sheet1.xml")};

    QStringList shared;
    // A missing shared-strings part leaves the list empty; each <si> in order takes the next
    // index.
    if (const auto strings = zip.read(QStringLiteral("xl/sharedStrings.xml"), &broken)) {
        QXmlStreamReader xml(*strings);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                shared << readStringItem(xml);
        }
        if (xml.hasError())
            return fail(xml.errorString());
    }
    Styles styles;
    // Without a styles part no cell counts as a date, and numbers are shown as numbers.
    if (const auto data = zip.read(QStringLiteral("xl/styles.xml"), &broken))
        styles = readStyles(*data);
    if (broken)
        return fail(QStringLiteral("xl/sharedStrings.xml"));

    for (const SheetEntry &entry : entries) {
        // Unlike the other parts, a sheet that is missing or unreadable fails the whole open.
        const auto data = zip.read(entry.path, &broken);
        if (!data)
            return fail(entry.path);
        Sheet sheet;
        sheet.name = entry.name;
        QXmlStreamReader xml(*data);
        // Row and column are kept between elements so that rows and cells without a reference take
        // the next position.
        int row = -1;
        int column = -1;
        QString type;
        int style = -1;
        QString value;
        // Empty text is never stored, so grids end at their last nonempty cell. On an empty sheet
        // put(2, 3, "x") makes three rows, the third with four cells.
        auto put = [&](int r, int c, const QString &text) {
            if (text.isEmpty() || r < 0 || c < 0)
                return;
            while (sheet.rows.size() <= r)
                sheet.rows << QStringList();
            QStringList &cells = sheet.rows[r];
            while (cells.size() <= c)
                cells << QString();
            cells[c] = text;
        };
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"row") {
                    const int given = xml.attributes().value(QLatin1String("r")).toInt();
                    // The r attribute is one-based; without it the row follows the previous one.
                    row = given > 0 ? given - 1 : row + 1;
                    // Reset so that the row's first unreferenced cell lands in column 0.
                    column = -1;
                } else if (xml.name() == u"c") {
                    const QString reference = xml.attributes().value(QLatin1String("r")).toString();
                    const int given = columnOf(reference);
                    column = given >= 0 ? given : column + 1;
                    // A reference with a valid row number also sets the row, overriding the row
                    // element's.
                    if (rowOf(reference) >= 0)
                        row = rowOf(reference);
                    type = xml.attributes().value(QLatin1String("t")).toString();
                    style = xml.attributes().hasAttribute(QLatin1String("s"))
                                ? xml.attributes().value(QLatin1String("s")).toInt()
                                : -1;
                    // Cleared so that a cell without <v> or <is> gives no text instead of the
                    // previous cell's value.
                    value.clear();
                } else if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    value = readStringItem(xml);
                } else if (xml.name() == u"f") {
                    // Formulas are skipped; their cached result is in the cell's <v>.
                    xml.skipCurrentElement();
                }
            } else if (xml.isEndElement() && xml.name() == u"c") {
                QString text;
                if (type == u"s") {
                    bool ok = false;
                    const int index = value.toInt(&ok);
                    // A shared-string index that is not a number or is out of range gives empty
                    // text.
                    text = ok && index >= 0 && index < shared.size() ? shared[index] : QString();
                } else if (type == u"inlineStr" || type == u"str" || type == u"e") {
                    // Only formula string results need unescaping here; inline strings were
                    // unescaped by readStringItem, and error codes are kept as written.
                    text = type == u"str" ? unescape(value) : value;
                } else if (type == u"b") {
                    text = value.isEmpty() ? QString()
                           : value == u"1" ? QStringLiteral("TRUE")
                                           : QStringLiteral("FALSE");
                } else if (type == u"d") {
                    // ISO date-times keep their date and time, separated by a space instead of
                    // "T".
                    text = value.replace(QLatin1Char('T'), QLatin1Char(' '));
                } else if (!value.isEmpty()) {
                    bool ok = false;
                    const double number = value.toDouble(&ok);
                    // A value that is not a number is kept as it stands.
                    if (!ok)
                        text = value;
                    else if (style >= 0 && style < styles.dateStyles.size()
                             && styles.dateStyles[style])
                        text = dateText(number, date1904);
                    else
                        text = QString::number(number, 'g', 15);
                }
                put(row, column, text);
            }
        }
        // The message names the sheet part in which the XML error occurred.
        if (xml.hasError())
            return fail(QStringLiteral("%1: %2").arg(entry.path, xml.errorString()));
        m_sheets << sheet;
    }
    return true;
}
