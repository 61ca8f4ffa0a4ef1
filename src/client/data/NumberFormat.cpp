/*
 * Formats a double with a picture format and a QDateTime with a pattern of letter runs, and rounds
 * doubles to a number of decimals. A number format may hold up to three ";"-separated sections,
 * for positive, negative and zero values. formatNumber picks a section, parses it into placeholder
 * and literal tokens, rounds the magnitude, then renders the digits into the tokens. Rounding
 * works on decimal digit text, not binary arithmetic, and roundTo uses the same routine, so the
 * two always agree.
 */
#include "client/data/NumberFormat.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

// The magnitude of a number as decimal digits, rounded to a number of decimals.
struct Rounded
{
    QString integer;  // without leading zeros; empty for 0
    QString fraction; // exactly the asked number of digits
    bool isZero() const
    {
        if (!integer.isEmpty())
            return false;
        for (QChar c : fraction) {
            if (c != QLatin1Char('0'))
                return false;
        }
        return true;
    }
};

// Rounds the digit string of the scientific form. Example: 2.345 to 2 decimals: "2.345e+00" gives
// digits "2345", integerLength 1 and keep 3. digits[3] is '5', so "234" becomes "235": integer
// "2", fraction "35".
Rounded roundMagnitude(double magnitude, int decimals)
{
    // The shortest text that reads back as the same double is the decimal
    // number the user meant: 2.345 rounds up although the double lies below.
    const QString text = QString::number(magnitude, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = text.left(e);
    digits.remove(QLatin1Char('.'));
    int integerLength = text.mid(e + 1).toInt() + 1;
    const int keep = integerLength + decimals;
    // The first digit lies at least two places past the last kept one, so the value is below half
    // a unit and rounds to zero: 0.0009 to 2 decimals.
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = int(digits.size()) - 1;
            // Carry through nines. For 9.996 to 2 decimals, "999" becomes "000", then "1000" with
            // integerLength 2: "10" and "00". For 0.006, keep is 0, so the carry gives "1" with
            // integerLength -1, which becomes fraction "01".
            while (i >= 0 && digits.at(i) == QLatin1Char('9'))
                digits[i--] = QLatin1Char('0');
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++integerLength;
            }
        }
    }
    Rounded result;
    if (digits.isEmpty()) {
        result.fraction = QString(decimals, QLatin1Char('0'));
        return result;
    }
    if (integerLength <= 0) {
        result.fraction = QString(-integerLength, QLatin1Char('0')) + digits;
    } else {
        result.integer = digits.left(integerLength);
        // Large numbers have fewer digits than integer places. 1.5e20 gives "15" padded with 19
        // zeros.
        if (result.integer.size() < integerLength)
            result.integer += QString(integerLength - result.integer.size(), QLatin1Char('0'));
        result.fraction = digits.mid(integerLength);
    }
    // The final true cuts as well as pads, so the fraction has exactly decimals digits.
    result.fraction = result.fraction.leftJustified(decimals, QLatin1Char('0'), true);
    qsizetype leading = 0;
    while (leading < result.integer.size() && result.integer.at(leading) == QLatin1Char('0'))
        ++leading;
    // Zero comes in as "0e+00" with integer "0", so this leaves the integer empty, as isZero
    // expects.
    result.integer.remove(0, leading);
    return result;
}

QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A ";" inside quotes, or after a backslash, does not split. Quotes and escapes stay in
        // the text for Section to read, and an unclosed quote takes the rest of the format.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            current += c;
            current += format.at(++i);
            continue;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// One section of a number format, read into placeholders and literal text.
struct Section
{
    enum Kind { IntegerDigit, FractionDigit, Point, Literal };
    struct Token
    {
        Kind kind;
        QString text; // Literal
    };
    QVector<Token> tokens;
    int integerDigits = 0;   // placeholders before the point
    int requiredInteger = 0; // from the first "0" on
    int fractionDigits = 0;
    int requiredFraction = 0; // up to the last "0"
    bool thousands = false;
    int percent = 0;

    // Example "#,##0.0#": integerDigits 4, firstZero 3 and requiredInteger 1; fractionDigits 2 and
    // requiredFraction 1. A "," anywhere before the point turns on grouping by threes, whatever
    // its position. A "," after the point is dropped, and a second "." is literal text.
    explicit Section(const QString &text)
    {
        bool inFraction = false;
        int firstZero = -1;
        auto literal = [this](const QString &s) {
            if (!tokens.isEmpty() && tokens.last().kind == Literal)
                tokens.last().text += s;
            else
                tokens.append(Token{Literal, s});
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype end = text.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? text.size() : end;
                literal(text.mid(i + 1, stop - i - 1));
                i = stop;
            } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                literal(QString(text.at(++i)));
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (inFraction) {
                    if (c == QLatin1Char('0'))
                        requiredFraction = fractionDigits + 1;
                    ++fractionDigits;
                    tokens.append(Token{FractionDigit, {}});
                } else {
                    if (c == QLatin1Char('0') && firstZero < 0)
                        firstZero = integerDigits;
                    ++integerDigits;
                    tokens.append(Token{IntegerDigit, {}});
                }
            } else if (c == QLatin1Char('.') && !inFraction) {
                inFraction = true;
                tokens.append(Token{Point, {}});
            } else if (c == QLatin1Char(',')) {
                if (!inFraction)
                    thousands = true;
            } else {
                // Each "%" multiplies the value by 100 once more in formatNumber.
                if (c == QLatin1Char('%'))
                    ++percent;
                literal(QString(c));
            }
        }
        requiredInteger = firstZero < 0 ? 0 : integerDigits - firstZero;
    }

    bool hasPlaceholders() const { return integerDigits + fractionDigits > 0; }
};

QString render(const Section &section, const Rounded &rounded, bool minus)
{
    QString integer = rounded.integer;
    if (integer.size() < section.requiredInteger)
        integer = QString(section.requiredInteger - integer.size(), QLatin1Char('0')) + integer;
    QString fraction = rounded.fraction;
    // Optional "#" decimals drop their trailing zeros, but "0" decimals keep theirs: 2.50 with
    // "0.0#" shows "2.5".
    while (fraction.size() > section.requiredFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    const int n = int(integer.size());
    QString out;
    // One integer digit at position q (counted from the right, from 0).
    auto digit = [&](int q) {
        out += integer.at(n - 1 - q);
        // The comma follows the digit at a multiple of three: 1234567 gives "1,234,567".
        if (section.thousands && q > 0 && q % 3 == 0)
            out += QLatin1Char(',');
    };
    int integerIndex = 0;
    int fractionIndex = 0;
    bool integerDone = section.integerDigits > 0;
    for (const Section::Token &token : section.tokens) {
        switch (token.kind) {
        case Section::IntegerDigit: {
            const int p = section.integerDigits - 1 - integerIndex;
            // Example: 1234.5 with "0.00". There is one integer placeholder (p = 0), so digits 3
            // down to 1 give "123" here and digit 0 gives "4".
            if (integerIndex == 0) { // the first placeholder takes every extra digit
                for (int q = n - 1; q > p; --q)
                    digit(q);
            }
            // A placeholder beyond the digits writes nothing, because the required zeros were
            // already padded in.
            if (p < n)
                digit(p);
            ++integerIndex;
            break;
        }
        case Section::Point:
            // A section with neither integer placeholders nor a point never writes the integer
            // digits.
            if (!integerDone) { // ".00": the integer digits go before the point
                for (int q = n - 1; q >= 0; --q)
                    digit(q);
                integerDone = true;
            }
            // No fraction digits left means no point: 3 with "0.##" gives "3".
            if (!fraction.isEmpty())
                out += QLatin1Char('.');
            break;
        case Section::FractionDigit:
            if (fractionIndex < fraction.size())
                out += fraction.at(fractionIndex);
            ++fractionIndex;
            break;
        case Section::Literal:
            out += token.text;
            break;
        }
    }
    // The sign goes before everything, literals included.
    if (minus)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

namespace NumberFormat {

QString formatNumber(double value, const QString &format)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (format.isEmpty())
        return formatNumber(value, QStringLiteral("0.###############"));

    const QStringList sections = splitSections(format);
    int chosen = 0;
    bool showMinus = value < 0;
    // A non-empty negative section replaces the sign with its own text, so only the magnitude is
    // formatted into it. An empty one falls back to the first section with "-".
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        chosen = 1;
        showMinus = false;
    } else if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        chosen = 2;
    }
    const Section section(sections.at(chosen));
    double magnitude = std::fabs(value);
    for (int i = 0; i < section.percent; ++i)
        magnitude *= 100;
    const Rounded rounded = roundMagnitude(magnitude, section.fractionDigits);
    // A value that rounds to zero shows no sign: -0.004 with "0.00" is "0.00".
    return render(section, rounded, showMinus && !rounded.isZero() && section.hasPlaceholders());
}

QString formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        qsizetype run = 1;
        // Letters are grouped into runs of the same letter, ignoring case: "yyyy" is one run of 4.
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        switch (lower.unicode()) {
        case 'y':
            // Runs of 1 or 2 give a two-digit year; 3 or more give four digits.
            out += run >= 3 ? QString::number(date.year()).rightJustified(4, QLatin1Char('0'))
                            : twoDigits(date.year() % 100);
            afterHour = false;
            break;
        case 'm':
            // After an h run, "m" or "mm" means minutes, even across literals such as ":", which
            // leave afterHour unchanged. Any other run clears it, so "mm/dd" stays month.
            if (afterHour && run <= 2)
                out += run == 2 ? twoDigits(time.minute()) : QString::number(time.minute());
            else
                out += run >= 2 ? twoDigits(date.month()) : QString::number(date.month());
            afterHour = false;
            break;
        case 'd':
            out += run >= 2 ? twoDigits(date.day()) : QString::number(date.day());
            afterHour = false;
            break;
        case 'h':
            out += run >= 2 ? twoDigits(time.hour()) : QString::number(time.hour());
            afterHour = true;
            break;
        case 'n':
            out += run >= 2 ? twoDigits(time.minute()) : QString::number(time.minute());
            afterHour = false;
            break;
        case 's':
            out += run >= 2 ? twoDigits(time.second()) : QString::number(time.second());
            afterHour = false;
            break;
        case 'z':
            out += run >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0'))
                            : QString::number(time.msec());
            afterHour = false;
            break;
        default:
            // Unknown letters and other characters are copied as they stand.
            out += format.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

double roundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Negative decimals count as 0. Rounding through decimal text gives the same result
    // formatNumber shows: 2.345 to 2 decimals is 2.35.
    const Rounded rounded = roundMagnitude(std::fabs(value), qMax(0, decimals));
    QString text = rounded.integer.isEmpty() ? QStringLiteral("0") : rounded.integer;
    if (!rounded.fraction.isEmpty())
        text += QLatin1Char('.') + rounded.fraction;
    const double magnitude = text.toDouble();
    // A value that rounds to zero comes back as +0, never -0: -0.004 to 2 decimals gives 0.
    return value < 0 && magnitude != 0 ? -magnitude : magnitude;
}

} // namespace NumberFormat
