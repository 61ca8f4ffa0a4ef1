/*
 * Renders values as text the way Jet's Format and text conversions do. formatValue tries named
 * formats first, then treats the pattern as a date pattern or a number pattern. A number pattern
 * is split into ";" sections, and the chosen section is scanned twice by NumberPieces: shapeOf
 * counts its placeholders and scaling, then a second pass writes the rounded digits into place. A
 * date pattern is scanned by DateTokens once to look for an AM/PM marker and once to write each
 * field. Both scanners read the pattern through string views, so the pattern's QString must
 * outlive them.
 */
#include "server/jet/functions/JetFormat.h"

#include "common/WireValue.h"
#include "server/jet/functions/JetCalendar.h"
#include "server/jet/functions/JetNumbers.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace Jet::Functions {

// Serves the empty pattern and "General Date". A date kind writes serials and date-like text
// through dateText, and a boolean kind writes numbers as True or False. Everything else falls to
// textOf, including serials out of range and text that is not a date.
QString convertToText(const Value &v, Kind kind)
{
    if (kind == Kind::Date) {
        if (v.isNumber() && serialInRange(v.number()))
            return dateText(v.number());
        if (v.kind == Value::Text) {
            if (const auto serial = parseDateText(v.text))
                return dateText(*serial);
        }
    } else if (kind == Kind::Boolean && v.isNumber()) {
        return v.number() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    }
    return textOf(v);
}

// Splits on ";" except inside quotes or after a backslash, keeping both in the section for the
// later passes. The result always has at least one entry: "" gives one empty section and "0;;"
// gives three.
QStringList formatSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            const qsizetype close = pattern.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close + 1;
            current += pattern.mid(i, end - i);
            // Steps back one so that the loop's increment lands just past the closing quote; an
            // unclosed quote runs to the end.
            i = end - 1;
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            current += pattern.mid(i, 2);
            ++i;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

// Returns a section as it would be shown: quotes are removed around their text, and each backslash
// is dropped before the character it escapes.
QString literalText(const QString &section)
{
    QString out;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const qsizetype close = section.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            out += section.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            out += section[++i];
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// One piece of a number section where it stands. A section is read twice,
// once for its shape and once to write the number, and never held as a list:
// a pattern as long as a text may be costs no more than the pattern itself.
struct NumberPiece
{
    enum Kind {
        End,
        Literal,
        Percent,
        WholeDigit,
        FractionDigit,
        Point,
        Comma,
        Exponent,
        ExponentDigit
    };
    Kind kind = End;
    QStringView text;  // Literal
    bool zero = false; // a "0" placeholder (always shown) rather than "#"
    bool plus = false; // Exponent "E+" rather than "E-"
    QChar letter;      // Exponent
};

// A cursor over one section. Its point and exponent flags decide whether a "0" or "#" is a whole,
// fraction or exponent digit, so pieces must be taken in order from the start.
class NumberPieces
{
public:
    explicit NumberPieces(QStringView section)
        : m_section(section)
    {}

    NumberPiece next()
    {
        NumberPiece piece;
        while (m_pos < m_section.size()) {
            const QChar c = m_section[m_pos];
            if (c == u'"') {
                const qsizetype close = m_section.indexOf(u'"', m_pos + 1);
                const qsizetype end = close < 0 ? m_section.size() : close;
                piece.kind = NumberPiece::Literal;
                piece.text = m_section.mid(m_pos + 1, end - m_pos - 1);
                m_pos = end + 1;
                return piece;
            }
            if (c == u'\\') {
                // Skips the backslash and the character it escapes, then reports that character
                // alone as a literal.
                m_pos += 2;
                if (m_pos > m_section.size())
                    continue; // a backslash at the end shows nothing
                piece.kind = NumberPiece::Literal;
                piece.text = m_section.mid(m_pos - 1, 1);
                return piece;
            }
            ++m_pos;
            if (c == u'0' || c == u'#') {
                piece.kind = m_afterExponent ? NumberPiece::ExponentDigit
                             : m_afterPoint  ? NumberPiece::FractionDigit
                                             : NumberPiece::WholeDigit;
                piece.zero = c == u'0';
            } else if (c == u'.' && !m_afterPoint && !m_afterExponent) {
                piece.kind = NumberPiece::Point;
                m_afterPoint = true;
            } else if (c == u',' && !m_afterPoint && !m_afterExponent) {
                piece.kind = NumberPiece::Comma;
            } else if (c == u'%') {
                piece.kind = NumberPiece::Percent;
            } else if ((c == u'E' || c == u'e') && !m_afterExponent && m_pos < m_section.size()
                       && (m_section[m_pos] == u'+' || m_section[m_pos] == u'-')) {
                piece.kind = NumberPiece::Exponent;
                piece.letter = c;
                piece.plus = m_section[m_pos] == u'+';
                ++m_pos;
                m_afterExponent = true;
            } else {
                piece.kind = NumberPiece::Literal;
                piece.text = m_section.mid(m_pos - 1, 1);
            }
            return piece;
        }
        return piece;
    }

private:
    QStringView m_section;
    qsizetype m_pos = 0;
    bool m_afterPoint = false;
    bool m_afterExponent = false;
};

struct NumberShape
{
    int wholeDigits = 0;
    // Under "#0#" the first zero is the second of three placeholders, so two whole digits are
    // always shown.
    int shownWhole = 0; // whole digits from the first "0" on
    int fractionDigits = 0;
    int shownFraction = 0; // fraction digits up to the last "0"
    int shift = 0;         // +2 per "%", -3 per scaling comma
    bool grouping = false;
    bool scientific = false;
    int exponentZeros = 0; // "0" placeholders of the exponent
    // Characters the section writes besides digits; used only to bound the output length.
    qint64 literalLength = 0;
};

// A comma between whole-number digits groups thousands; one after the last of
// them divides by a thousand; any other comma is shown as it stands.
NumberShape shapeOf(QStringView section)
{
    NumberShape f;
    int firstZero = -1;
    int pendingCommas = 0; // commas since the last whole-number digit, after one
    NumberPieces pieces(section);
    for (NumberPiece p = pieces.next(); p.kind != NumberPiece::End; p = pieces.next()) {
        switch (p.kind) {
        case NumberPiece::WholeDigit:
            // A comma followed by a further whole digit turns on grouping, so "#,##0" groups
            // thousands and the comma itself writes nothing.
            f.grouping = f.grouping || pendingCommas > 0;
            pendingCommas = 0;
            if (p.zero && firstZero < 0)
                firstZero = f.wholeDigits;
            ++f.wholeDigits;
            break;
        case NumberPiece::Comma:
            // Commas before the first whole digit are shown as they stand.
            if (f.wholeDigits > 0)
                ++pendingCommas;
            else
                ++f.literalLength;
            break;
        case NumberPiece::FractionDigit:
            ++f.fractionDigits;
            if (p.zero)
                f.shownFraction = f.fractionDigits;
            break;
        case NumberPiece::Percent:
            f.shift += 2;
            ++f.literalLength;
            break;
        case NumberPiece::Exponent:
            f.scientific = true;
            break;
        case NumberPiece::ExponentDigit:
            if (p.zero)
                ++f.exponentZeros;
            break;
        case NumberPiece::Literal:
            f.literalLength += p.text.size();
            break;
        case NumberPiece::Point:
        case NumberPiece::End:
            break;
        }
    }
    // Commas left after the last whole digit scale the value: "#,##0," divides by a thousand
    // (shift -3) and "0,," by a million.
    f.shift -= 3 * pendingCommas;
    f.shownWhole = firstZero < 0 ? 0 : f.wholeDigits - firstZero;
    return f;
}

// One section applied to a number. Halves round away from zero, as Format
// does. Unlike Jet, a negative number that rounds to zero loses its minus
// sign: "-0.00" in a report or a bill total reads as a fault.
QString formatWithSection(double value, const QString &section, bool withMinus)
{
    const NumberShape f = shapeOf(section);
    const double magnitude = std::fabs(value);
    int exponent = 0;
    Fixed fixed;
    // In scientific form the exponent is chosen so that the rounded value fills the whole
    // placeholders, with at least one; a zero keeps exponent 0.
    if (f.scientific && magnitude != 0) {
        const int wholeSlots = std::max(f.wholeDigits, 1);
        exponent = digits15(magnitude).exponent + f.shift - (wholeSlots - 1);
        fixed = roundFixed(magnitude, f.fractionDigits, Halves::AwayFromZero, f.shift - exponent);
        // Rounding can carry into an extra digit, as 9.99 with one whole and one fraction digit
        // gives 10.0; the exponent then rises by one and the value is rounded again.
        if (int(fixed.whole.size()) > wholeSlots) {
            ++exponent;
            fixed = roundFixed(magnitude,
                               f.fractionDigits,
                               Halves::AwayFromZero,
                               f.shift - exponent);
        }
    } else {
        // Outside scientific form the shift from "%" and commas scales the value; a scientific
        // zero is not scaled.
        fixed = roundFixed(magnitude,
                           f.fractionDigits,
                           Halves::AwayFromZero,
                           f.scientific ? 0 : f.shift);
    }
    const bool zero = fixed.isZero();
    std::string whole = fixed.whole;
    // Pads with zeros up to the placeholders from the first "0" on: 5 under "000" becomes "005".
    if (int(whole.size()) < f.shownWhole)
        whole.insert(0, std::size_t(f.shownWhole) - whole.size(), '0');
    std::string fraction = fixed.fraction;
    // Drops zero digits past the last "0" placeholder: under "0.0#" a fraction "50" becomes "5",
    // while "05" stays.
    while (int(fraction.size()) > f.shownFraction && fraction.back() == '0')
        fraction.pop_back();

    // What the pieces show, the digits with their thousands commas and the
    // exponent: nothing past the limit is built.
    const qint64 digitsShown = std::max<qint64>(qint64(whole.size()), f.wholeDigits);
    // Bounds the output before any of it is built: literals, digits, one comma per three digits,
    // the fraction, room for the exponent and a minus sign.
    checkTextLength(f.literalLength + digitsShown + digitsShown / 3 + qint64(fraction.size())
                    + (f.scientific ? f.exponentZeros + 12 : 0) + 1);

    QString out;
    const int length = int(whole.size());
    // Writes whole digit i, then a comma while a multiple of three digits remains to its right.
    // For "¥#,##0.00" and 1234.5 this writes "1," then "2", "3", "4", giving "¥1,234.50".
    auto emitWhole = [&](int i) {
        out += QLatin1Char(whole[std::size_t(i)]);
        const int fromRight = length - 1 - i;
        if (f.grouping && fromRight > 0 && fromRight % 3 == 0)
            out += u',';
    };
    int wholeIndex = 0;
    int fractionIndex = 0;
    NumberPieces pieces(section);
    for (NumberPiece p = pieces.next(); p.kind != NumberPiece::End; p = pieces.next()) {
        switch (p.kind) {
        case NumberPiece::Literal:
            out += p.text;
            break;
        case NumberPiece::Percent:
            out += u'%';
            break;
        case NumberPiece::Comma:
            // Only commas standing before the first whole digit are written here; the others are
            // drawn by emitWhole or scale the value.
            if (wholeIndex == 0)
                out += u',';
            break;
        case NumberPiece::FractionDigit:
            if (fractionIndex < int(fraction.size()))
                out += QLatin1Char(fraction[std::size_t(fractionIndex)]);
            ++fractionIndex;
            break;
        case NumberPiece::WholeDigit:
            if (wholeIndex == 0) {
                // The first placeholder takes every digit the others have no room for.
                for (int i = 0; i <= length - f.wholeDigits; ++i)
                    emitWhole(i);
            } else {
                // Placeholders align from the right: "12345" under "#0" writes "1234" at the first
                // placeholder and i = 4 ("5") here. When the number is shorter, the leading
                // placeholders get a negative i and write nothing.
                const int i = length - f.wholeDigits + wholeIndex;
                if (i >= 0)
                    emitWhole(i);
            }
            ++wholeIndex;
            break;
        case NumberPiece::Point:
            // A section with no whole placeholders, such as ".00", writes the whole digits just
            // before the point.
            if (f.wholeDigits == 0) {
                for (int i = 0; i < length; ++i)
                    emitWhole(i);
            }
            out += u'.';
            break;
        case NumberPiece::Exponent:
            out += p.letter;
            // A negative exponent always shows its minus; a positive one shows "+" only under
            // "E+", so 3 is "E03" under "E-00" and "E+03" under "E+00".
            if (exponent < 0)
                out += u'-';
            else if (p.plus)
                out += u'+';
            out += QString::number(std::abs(exponent)).rightJustified(f.exponentZeros, u'0');
            break;
        case NumberPiece::ExponentDigit:
        case NumberPiece::End:
            break;
        }
    }
    // Only the first section adds the minus; a negative section writes whatever signs its own
    // literals hold.
    if (withMinus && value < 0 && !zero)
        out.prepend(u'-');
    return out;
}

// Chooses the section: a negative value uses a non-empty second section, zero uses a non-empty
// third, and otherwise the first applies. An empty first section falls back to WireValue's general
// number text.
QString formatNumberPattern(double value, const QString &pattern)
{
    const QStringList sections = formatSections(pattern);
    // The test is made on the value before rounding, so -0.001 under "0.00;(0.00)" takes the
    // second section even though it rounds to zero.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatWithSection(value, sections[1], false);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatWithSection(value, sections[2], false);
    if (sections[0].isEmpty())
        return WireValue::formatNumber(value);
    return formatWithSection(value, sections[0], true);
}

const char16_t *const monthNames[] = {u"一月",
                                      u"二月",
                                      u"三月",
                                      u"四月",
                                      u"五月",
                                      u"六月",
                                      u"七月",
                                      u"八月",
                                      u"九月",
                                      u"十月",
                                      u"十一月",
                                      u"十二月"};
// Indexed by dayOfWeek() % 7, which maps Qt's Sunday (7) to 0.
const char16_t *const weekdayNames[]
    = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
const char16_t *const weekdayShortNames[]
    = {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"};

// One piece of a date pattern where it stands, read as the number sections
// are: one pass after the other, never held as a list.
struct DateToken
{
    bool end = false;
    char letter = 0; // 0: literal text
    // The length of a run of one letter: "yyyy" is 'y' with count 4.
    int count = 0;
    QStringView text; // literal; for 'a' the two markers, "AM|PM"
};

// A cursor over a date pattern. A copy scans ahead without moving the original, and
// formatDatePattern uses this to find the next lettered token.
class DateTokens
{
public:
    explicit DateTokens(QStringView pattern)
        : m_pattern(pattern)
    {}

    DateToken next()
    {
        DateToken t;
        while (m_pos < m_pattern.size()) {
            const QChar c = m_pattern[m_pos];
            const QStringView rest = m_pattern.mid(m_pos);
            if (c == u'"') {
                const qsizetype close = m_pattern.indexOf(u'"', m_pos + 1);
                const qsizetype end = close < 0 ? m_pattern.size() : close;
                t.text = m_pattern.mid(m_pos + 1, end - m_pos - 1);
                m_pos = end + 1;
            } else if (c == u'\\') {
                m_pos += 2;
                if (m_pos > m_pattern.size())
                    continue; // a backslash at the end shows nothing
                t.text = m_pattern.mid(m_pos - 1, 1);
            } else if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                t.letter = 'a';
                t.text = c.isUpper() ? u"AM|PM" : u"am|pm";
                m_pos += 5;
            } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
                t.letter = 'a';
                t.text = c.isUpper() ? u"A|P" : u"a|p";
                m_pos += 3;
            } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
                t.letter = 'a';
                t.text = u"上午|下午";
                m_pos += 4;
            } else if (QStringView(u"ymdhnswqct").contains(c.toLower())) {
                const QChar lower = c.toLower();
                qsizetype end = m_pos + 1;
                // A run gathers the same letter in either case, so "Mm" is one 'm' token of count
                // 2.
                while (end < m_pattern.size() && m_pattern[end].toLower() == lower)
                    ++end;
                t.letter = char(lower.unicode());
                t.count = int(end - m_pos);
                // Only a run of exactly five t's is a token; any other run is written as it
                // stands.
                if (t.letter == 't' && t.count != 5) {
                    t.letter = 0;
                    t.count = 0;
                    t.text = m_pattern.mid(m_pos, end - m_pos);
                }
                m_pos = end;
            } else {
                t.text = m_pattern.mid(m_pos, 1);
                ++m_pos;
            }
            return t;
        }
        t.end = true;
        return t;
    }

private:
    QStringView m_pattern;
    qsizetype m_pos = 0;
};

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString formatDatePattern(double serial, const QString &pattern)
{
    const QDateTime dt = dateTimeOf(serial);
    const QDate date = dt.date();
    const QTime time = dt.time();
    // The first pass only looks for an AM/PM marker, which switches hours to the 12-hour clock:
    // hour 0 shows as 12 and hour 13 as 1.
    bool twelveHours = false;
    DateTokens scan(pattern);
    for (DateToken t = scan.next(); !t.end; t = scan.next())
        twelveHours = twelveHours || t.letter == 'a';
    const int hour = twelveHours ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
    QString out;
    QString wholeDate; // "c", written once however often the pattern asks for it
    char before = 0;   // the letter of the last lettered token
    DateTokens tokens(pattern);
    for (DateToken t = tokens.next(); !t.end; t = tokens.next()) {
        // A token writes a few characters at most; a long pattern may repeat them.
        checkTextLength(out.size());
        // "m" right after an hour, or right before seconds, is minutes. Looking
        // ahead stops at the next letter, so each piece is read at most twice.
        bool minute = false;
        // "before" tracks lettered tokens only, so literals in between do not count: "h:m" and
        // "mm:ss" write minutes, while "yyyy-mm-dd" writes the month. "mmm" and longer always mean
        // the month.
        if (t.letter == 'm' && t.count <= 2) {
            DateTokens ahead = tokens;
            DateToken after = ahead.next();
            while (!after.end && !after.letter)
                after = ahead.next();
            minute = before == 'h' || after.letter == 's';
        }
        if (t.letter)
            before = t.letter;
        switch (t.letter) {
        case 0:
            out += t.text;
            break;
        // y is the day of the year, yy the two-digit year, and yyy both run together (1 February
        // 2024 gives "2432"); four or more write the full year.
        case 'y':
            if (t.count == 1)
                out += QString::number(date.dayOfYear());
            else if (t.count <= 3)
                out += twoDigits(date.year() % 100)
                       + (t.count == 3 ? QString::number(date.dayOfYear()) : QString());
            else
                out += QString::number(date.year());
            break;
        // mmm writes "2月" for February, and four or more write the month's name.
        case 'm':
            if (minute)
                out += t.count == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            else if (t.count == 1)
                out += QString::number(date.month());
            else if (t.count == 2)
                out += twoDigits(date.month());
            else if (t.count == 3)
                out += QString::number(date.month()) + u'月';
            else
                out += QString::fromUtf16(monthNames[date.month() - 1]);
            break;
        // d and dd are the day, ddd and dddd the short and long weekday name, ddddd the yyyy-MM-dd
        // date, and six or more the 年月日 form.
        case 'd':
            if (t.count == 1)
                out += QString::number(date.day());
            else if (t.count == 2)
                out += twoDigits(date.day());
            else if (t.count == 3)
                out += QString::fromUtf16(weekdayShortNames[date.dayOfWeek() % 7]);
            else if (t.count == 4)
                out += QString::fromUtf16(weekdayNames[date.dayOfWeek() % 7]);
            else if (t.count == 5)
                out += date.toString(QStringLiteral("yyyy-MM-dd"));
            else
                out += QStringLiteral("%1年%2月%3日")
                           .arg(date.year())
                           .arg(date.month())
                           .arg(date.day());
            break;
        case 'h':
            out += t.count == 1 ? QString::number(hour) : twoDigits(hour);
            break;
        case 'n':
            out += t.count == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        case 's':
            out += t.count == 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        // Both are counted with Sunday first: w is the weekday from 1 to 7, and ww or longer is
        // the week of the year.
        case 'w':
            out += QString::number(t.count == 1 ? weekdayOf(date, 1) : weekOfYear(date, 1));
            break;
        case 'q':
            // The quarter, one digit however many q's are given: May is (5 - 1) / 3 + 1 = 2.
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case 'c':
            if (wholeDate.isEmpty())
                wholeDate = dateText(serial);
            out += wholeDate;
            break;
        case 't':
            out += time.toString(QStringLiteral("HH:mm:ss"));
            break;
        case 'a': {
            // The first marker is used before noon and the second from noon on, judged on the
            // 24-hour hour.
            const qsizetype bar = t.text.indexOf(u'|');
            out += time.hour() < 12 ? t.text.left(bar) : t.text.mid(bar + 1);
        } break;
        }
    }
    return out;
}

// Any unquoted, unescaped "0" or "#" makes the pattern a number pattern. Otherwise a date letter,
// or a value known to be a date, makes it a date pattern, so a quoted literal alone is a date
// pattern only for a date kind.
bool isDatePattern(const QString &pattern, Kind kind)
{
    bool placeholders = false;
    bool dateLetters = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            const qsizetype close = pattern.indexOf(u'"', i + 1);
            i = close < 0 ? pattern.size() : close;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'0' || c == u'#') {
            placeholders = true;
        } else if (QStringLiteral("ymdhnswqc").contains(c.toLower())) {
            dateLetters = true;
        }
    }
    if (placeholders)
        return false;
    return dateLetters || kind == Kind::Date;
}

} // namespace

// Named formats are matched trimmed and case-insensitively before the pattern is read as a date or
// number pattern. A text value that cannot be read as the number or date the format needs comes
// back as its own text.
QString formatValue(const Value &x, const QString &pattern, Kind kind)
{
    const QString name = pattern.trimmed().toLower();
    // An empty pattern keeps the caller's kind, while "General Date" forces a date reading.
    if (name.isEmpty() || name == u"general date")
        return convertToText(x, name.isEmpty() ? kind : Kind::Date);

    auto asNumber = [&]() -> std::optional<double> {
        if (x.isNumber())
            return x.number();
        return numberFromText(x.text);
    };
    auto withNumber = [&](const QString &numberPattern) {
        const auto n = asNumber();
        return n ? formatNumberPattern(*n, numberPattern) : x.text;
    };
    auto withDate = [&](const QString &datePattern) {
        if (x.isNumber()) {
            // A number outside the date range fails the call, while text that is not a date only
            // passes through.
            if (!serialInRange(x.number()))
                throw CallFailure{QStringLiteral("函数 Format 的参数无效")};
            return formatDatePattern(x.number(), datePattern);
        }
        const auto serial = parseDateText(x.text);
        return serial ? formatDatePattern(*serial, datePattern) : x.text;
    };
    auto withWords = [&](const char16_t *yes, const char16_t *no) {
        const auto n = asNumber();
        return n ? QString::fromUtf16(*n != 0 ? yes : no) : x.text;
    };

    if (name == u"general number") {
        const auto n = asNumber();
        return n ? WireValue::formatNumber(*n) : x.text;
    }
    // Named number formats reuse the pattern engine: 1234.5 as "currency" gives "¥1,234.50".
    if (name == u"currency")
        return withNumber(QStringLiteral("¥#,##0.00"));
    if (name == u"fixed")
        return withNumber(QStringLiteral("0.00"));
    if (name == u"standard")
        return withNumber(QStringLiteral("#,##0.00"));
    if (name == u"percent")
        return withNumber(QStringLiteral("0.00%"));
    if (name == u"scientific")
        return withNumber(QStringLiteral("0.00E+00"));
    if (name == u"yes/no")
        return withWords(u"Yes", u"No");
    if (name == u"true/false")
        return withWords(u"True", u"False");
    if (name == u"on/off")
        return withWords(u"On", u"Off");
    if (name == u"long date")
        return withDate(QStringLiteral("yyyy年m月d日"));
    if (name == u"short date")
        return withDate(QStringLiteral("yyyy-mm-dd"));
    if (name == u"long time")
        return withDate(QStringLiteral("hh:nn:ss"));
    if (name == u"short time")
        return withDate(QStringLiteral("hh:nn"));
    // From here on the untrimmed pattern is used; only the named-format test trims.
    if (isDatePattern(pattern, kind))
        return withDate(pattern);
    return withNumber(pattern);
}

} // namespace Jet::Functions
