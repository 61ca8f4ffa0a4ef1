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

struct NumberItem
{
    enum Kind { Literal, Digit, Point, Comma, Exponent };
    Kind kind = Literal;
    QString text;          // Literal; the letter of an Exponent
    bool zero = false;     // Digit "0" (always shown) rather than "#"
    bool fraction = false; // Digit after the decimal point
    bool plus = false;     // Exponent "E+" rather than "E-"
    int exponentZeros = 0; // Exponent: "0" placeholders of the exponent
};

struct NumberFormat
{
    QList<NumberItem> items;
    int wholeDigits = 0;
    int shownWhole = 0; // whole digits from the first "0" on
    int fractionDigits = 0;
    int shownFraction = 0; // fraction digits up to the last "0"
    int shift = 0;         // +2 per "%", -3 per scaling comma
    bool grouping = false;
    bool scientific = false;
};

NumberFormat parseNumberFormat(const QString &section)
{
    NumberFormat f;
    bool afterPoint = false;
    bool afterExponent = false;
    qsizetype exponentItem = -1;
    auto literal = [&](const QString &text) {
        NumberItem item;
        item.text = text;
        f.items.append(item);
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const qsizetype close = section.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            literal(section.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < section.size())
                literal(QString(section[++i]));
        } else if (c == u'0' || c == u'#') {
            if (afterExponent) {
                if (c == u'0')
                    ++f.items[exponentItem].exponentZeros;
                continue;
            }
            NumberItem item;
            item.kind = NumberItem::Digit;
            item.zero = c == u'0';
            item.fraction = afterPoint;
            f.items.append(item);
        } else if (c == u'.' && !afterPoint && !afterExponent) {
            NumberItem item;
            item.kind = NumberItem::Point;
            f.items.append(item);
            afterPoint = true;
        } else if (c == u',' && !afterPoint && !afterExponent) {
            NumberItem item;
            item.kind = NumberItem::Comma;
            f.items.append(item);
        } else if (c == u'%') {
            f.shift += 2;
            literal(QStringLiteral("%"));
        } else if ((c == u'E' || c == u'e') && !afterExponent && i + 1 < section.size()
                   && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            NumberItem item;
            item.kind = NumberItem::Exponent;
            item.text = QString(c);
            item.plus = section[i + 1] == u'+';
            exponentItem = f.items.size();
            f.items.append(item);
            f.scientific = true;
            afterExponent = true;
            ++i;
        } else {
            literal(QString(c));
        }
    }
    // A comma between whole-number digits groups thousands; one after the last
    // of them divides by a thousand; any other comma is shown as it stands.
    for (qsizetype i = 0; i < f.items.size(); ++i) {
        NumberItem &item = f.items[i];
        if (item.kind != NumberItem::Comma)
            continue;
        auto isWholeDigit = [](const NumberItem &x) {
            return x.kind == NumberItem::Digit && !x.fraction;
        };
        const bool left = std::any_of(f.items.begin(), f.items.begin() + i, isWholeDigit);
        const bool right = std::any_of(f.items.begin() + i + 1, f.items.end(), isWholeDigit);
        if (left && right) {
            f.grouping = true;
        } else if (left) {
            f.shift -= 3;
        } else {
            item.kind = NumberItem::Literal;
            item.text = QStringLiteral(",");
        }
    }
    int firstZero = -1;
    for (const NumberItem &item : std::as_const(f.items)) {
        if (item.kind != NumberItem::Digit)
            continue;
        if (item.fraction) {
            ++f.fractionDigits;
            if (item.zero)
                f.shownFraction = f.fractionDigits;
        } else {
            if (item.zero && firstZero < 0)
                firstZero = f.wholeDigits;
            ++f.wholeDigits;
        }
    }
    f.shownWhole = firstZero < 0 ? 0 : f.wholeDigits - firstZero;
    return f;
}

// One section applied to a number. Halves round away from zero, as Format
// does. Unlike Jet, a negative number that rounds to zero loses its minus
// sign: "-0.00" in a report or a bill total reads as a fault.
QString formatWithSection(double value, const QString &section, bool withMinus)
{
    const NumberFormat f = parseNumberFormat(section);
    const double magnitude = std::fabs(value);
    int exponent = 0;
    Fixed fixed;
    if (f.scientific && magnitude != 0) {
        const int wholeSlots = std::max(f.wholeDigits, 1);
        exponent = digits15(magnitude).exponent + f.shift - (wholeSlots - 1);
        fixed = roundFixed(magnitude, f.fractionDigits, Halves::AwayFromZero, f.shift - exponent);
        if (int(fixed.whole.size()) > wholeSlots) {
            ++exponent;
            fixed = roundFixed(magnitude,
                               f.fractionDigits,
                               Halves::AwayFromZero,
                               f.shift - exponent);
        }
    } else {
        fixed = roundFixed(magnitude,
                           f.fractionDigits,
                           Halves::AwayFromZero,
                           f.scientific ? 0 : f.shift);
    }
    const bool zero = fixed.isZero();
    std::string whole = fixed.whole;
    if (int(whole.size()) < f.shownWhole)
        whole.insert(0, std::size_t(f.shownWhole) - whole.size(), '0');
    std::string fraction = fixed.fraction;
    while (int(fraction.size()) > f.shownFraction && fraction.back() == '0')
        fraction.pop_back();

    QString out;
    const int length = int(whole.size());
    auto emitWhole = [&](int i) {
        out += QLatin1Char(whole[std::size_t(i)]);
        const int fromRight = length - 1 - i;
        if (f.grouping && fromRight > 0 && fromRight % 3 == 0)
            out += u',';
    };
    int wholeIndex = 0;
    int fractionIndex = 0;
    for (const NumberItem &item : f.items) {
        switch (item.kind) {
        case NumberItem::Literal:
            out += item.text;
            break;
        case NumberItem::Comma:
            break;
        case NumberItem::Digit:
            if (item.fraction) {
                if (fractionIndex < int(fraction.size()))
                    out += QLatin1Char(fraction[std::size_t(fractionIndex)]);
                ++fractionIndex;
            } else if (wholeIndex == 0) {
                // The first placeholder takes every digit the others have no room for.
                for (int i = 0; i <= length - f.wholeDigits; ++i)
                    emitWhole(i);
                ++wholeIndex;
            } else {
                const int i = length - f.wholeDigits + wholeIndex;
                if (i >= 0)
                    emitWhole(i);
                ++wholeIndex;
            }
            break;
        case NumberItem::Point:
            if (f.wholeDigits == 0) {
                for (int i = 0; i < length; ++i)
                    emitWhole(i);
            }
            out += u'.';
            break;
        case NumberItem::Exponent: {
            out += item.text;
            if (exponent < 0)
                out += u'-';
            else if (item.plus)
                out += u'+';
            out += QString::number(std::abs(exponent)).rightJustified(item.exponentZeros, u'0');
            break;
        }
        }
    }
    if (withMinus && value < 0 && !zero)
        out.prepend(u'-');
    return out;
}

QString formatNumberPattern(double value, const QString &pattern)
{
    const QStringList sections = formatSections(pattern);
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
const char16_t *const weekdayNames[]
    = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
const char16_t *const weekdayShortNames[]
    = {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"};

struct DateToken
{
    char letter = 0; // 0: literal text
    int count = 0;
    QString text; // literal; for 'a' the two markers, "AM|PM"
    bool minute = false;
};

QList<DateToken> dateTokens(const QString &pattern)
{
    QList<DateToken> tokens;
    auto literal = [&](const QString &text) {
        DateToken t;
        t.text = text;
        tokens.append(t);
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const QStringView rest = QStringView(pattern).mid(i);
        if (c == u'"') {
            const qsizetype close = pattern.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            literal(pattern.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < pattern.size())
                literal(QString(pattern[++i]));
        } else if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
            DateToken t;
            t.letter = 'a';
            t.text = c.isUpper() ? QStringLiteral("AM|PM") : QStringLiteral("am|pm");
            tokens.append(t);
            i += 4;
        } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
            DateToken t;
            t.letter = 'a';
            t.text = c.isUpper() ? QStringLiteral("A|P") : QStringLiteral("a|p");
            tokens.append(t);
            i += 2;
        } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
            DateToken t;
            t.letter = 'a';
            t.text = QStringLiteral("上午|下午");
            tokens.append(t);
            i += 3;
        } else if (QStringLiteral("ymdhnswqct").contains(c.toLower())) {
            const QChar lower = c.toLower();
            qsizetype end = i + 1;
            while (end < pattern.size() && pattern[end].toLower() == lower)
                ++end;
            DateToken t;
            t.letter = char(lower.unicode());
            t.count = int(end - i);
            if (t.letter == 't' && t.count != 5)
                t = DateToken{0, 0, pattern.mid(i, end - i), false};
            tokens.append(t);
            i = end - 1;
        } else {
            literal(QString(c));
        }
    }
    // "m" right after an hour, or right before seconds, is minutes.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        DateToken &t = tokens[i];
        if (t.letter != 'm' || t.count > 2)
            continue;
        char before = 0;
        for (qsizetype j = i - 1; j >= 0 && !before; --j)
            before = tokens[j].letter;
        char after = 0;
        for (qsizetype j = i + 1; j < tokens.size() && !after; ++j)
            after = tokens[j].letter;
        t.minute = before == 'h' || after == 's';
    }
    return tokens;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString formatDatePattern(double serial, const QString &pattern)
{
    const QDateTime dt = dateTimeOf(serial);
    const QDate date = dt.date();
    const QTime time = dt.time();
    const QList<DateToken> tokens = dateTokens(pattern);
    const bool twelveHours = std::any_of(tokens.begin(), tokens.end(), [](const DateToken &t) {
        return t.letter == 'a';
    });
    const int hour = twelveHours ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
    QString out;
    for (const DateToken &t : tokens) {
        switch (t.letter) {
        case 0:
            out += t.text;
            break;
        case 'y':
            if (t.count == 1)
                out += QString::number(date.dayOfYear());
            else if (t.count <= 3)
                out += twoDigits(date.year() % 100)
                       + (t.count == 3 ? QString::number(date.dayOfYear()) : QString());
            else
                out += QString::number(date.year());
            break;
        case 'm':
            if (t.minute)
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
        case 'w':
            out += QString::number(t.count == 1 ? weekdayOf(date, 1) : weekOfYear(date, 1));
            break;
        case 'q':
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case 'c':
            out += dateText(serial);
            break;
        case 't':
            out += time.toString(QStringLiteral("HH:mm:ss"));
            break;
        case 'a':
            out += t.text.section(u'|', time.hour() < 12 ? 0 : 1, time.hour() < 12 ? 0 : 1);
            break;
        }
    }
    return out;
}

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

QString formatValue(const Value &x, const QString &pattern, Kind kind)
{
    const QString name = pattern.trimmed().toLower();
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
    if (isDatePattern(pattern, kind))
        return withDate(pattern);
    return withNumber(pattern);
}

} // namespace Jet::Functions
