/*
 * Reads numbers from text the way Jet does and rounds Doubles on their decimal digits. valOf and
 * numberFromText copy the accepted characters into a plain ASCII decimal string, or read "&H"/"&O"
 * digits through radixNumber, then pass the string to readDecimal. readDecimal parses with
 * std::from_chars and uses decimalMagnitude to tell overflow from underflow. roundFixed rounds the
 * 15-digit string from digits15 as text rather than the binary value, and fixedValue reads the
 * rounded digits back through readDecimal.
 */
#include "server/jet/functions/JetNumbers.h"

#include "server/jet/functions/FunctionValue.h"

#include <QStringView>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Jet::Functions {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The decimal exponent of the first significant digit of "123.4e5" (no sign).
int decimalMagnitude(const std::string &text)
{
    // Example: "123.4e5" has mantissa "123.4", exponent 5 and first digit at index 0 of a 3-digit
    // whole part, giving 3-0-1+5 = 7; "0.004" gives -(4-1) = -3.
    const std::size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    int exponent = 0;
    if (e != std::string::npos) {
        std::string digits = text.substr(e + 1);
        if (!digits.empty() && digits[0] == '+')
            digits.erase(0, 1);
        long long parsed = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        // The clamp keeps a huge written exponent from overflowing the int arithmetic below.
        exponent = int(std::clamp<long long>(parsed, -100000, 100000));
    }
    const std::size_t point = mantissa.find('.');
    const std::size_t wholeEnd = point == std::string::npos ? mantissa.size() : point;
    // Leading zeros and the point are skipped, so the search lands on the first significant digit.
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string::npos)
        return std::numeric_limits<int>::min(); // zero
    if (first < wholeEnd)
        return int(wholeEnd - first) - 1 + exponent;
    return -int(first - wholeEnd) + exponent;
}

} // namespace

double readDecimal(const std::string &text)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    bool negative = false;
    // from_chars accepts a leading '-' but not a '+', so both signs are taken off here and the '-'
    // is applied at the end.
    if (begin != end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // from_chars reports both overflow and underflow as out of range and leaves value untouched; a
    // positive magnitude means the text was too large, otherwise it is read as 0.
    if (result.ec == std::errc::result_out_of_range) {
        if (decimalMagnitude(std::string(begin, end)) > 0)
            throw CallFailure{overflowMessage()};
        value = 0;
    }
    // Catches infinities or NaN that from_chars parsed from text such as "inf".
    if (!std::isfinite(value))
        throw CallFailure{overflowMessage()};
    return negative ? -value : value;
}

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    // Comparing against the base rejects digits such as '8' in octal or 'a' in decimal.
    return digit < base ? digit : -1;
}

// The digits after "&H" or "&O". Jet reads such a number as an Integer when it
// fits 16 bits and as a Long when it fits 32, so "&HFFFF" is -1.
double radixNumber(QStringView text, int base, qsizetype *used)
{
    quint64 value = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            break;
        value = value * quint64(base) + quint64(digit);
        // Checking after each digit keeps value at most 0xFFFFFFFF before the next multiply, so
        // the quint64 cannot wrap.
        if (value > 0xFFFFFFFFull)
            throw CallFailure{overflowMessage()};
    }
    *used = i;
    // Example: 0xFFFF becomes qint16 -1, 0x10000 stays 65536, and 0xFFFFFFFF becomes qint32 -1.
    if (value <= 0xFFFF)
        return double(qint16(quint16(value)));
    return double(qint32(quint32(value)));
}

} // namespace

double valOf(const QString &input)
{
    QString s;
    s.reserve(input.size());
    // Blanks are removed before scanning, so "1 2" reads as 12.
    for (QChar c : input) {
        if (!isBlank(c))
            s.append(c);
    }
    if (s.startsWith(u'&')) {
        QStringView rest = QStringView(s).mid(1);
        qsizetype used = 0;
        if (rest.startsWith(u'h', Qt::CaseInsensitive))
            return radixNumber(rest.mid(1), 16, &used);
        if (rest.startsWith(u'o', Qt::CaseInsensitive))
            return radixNumber(rest.mid(1), 8, &used);
        // A bare "&" followed by digits is octal; "&" with nothing after it reads as 0.
        return radixNumber(rest, 8, &used);
    }
    std::string number;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        number += char(s[i++].unicode());
    bool digits = false;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
        number += char(s[i].unicode());
        digits = true;
    }
    if (i < s.size() && s[i] == u'.') {
        number += '.';
        for (++i; i < s.size() && isAsciiDigit(s[i]); ++i) {
            number += char(s[i].unicode());
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // 'd' and 'D' also mark an exponent and are written as 'e'.
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exponent += char(s[j++].unicode());
        // The exponent is appended only when a digit follows, so "1e" and "1e+" read as 1.
        if (j < s.size() && isAsciiDigit(s[j])) {
            for (; j < s.size() && isAsciiDigit(s[j]); ++j)
                exponent += char(s[j].unicode());
            number += exponent;
        }
    }
    // A trailing point is dropped, so "12." is read as "12".
    if (number.back() == '.')
        number.pop_back();
    if (number == "-" || number == "+")
        return 0;
    return readDecimal(number);
}

std::optional<double> numberFromText(const QString &text)
{
    // Only outer blanks are trimmed; inner blanks stop the scan and make the whole text fail at
    // the final check.
    const QStringView s = QStringView(text).trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s[0] == u'&') {
        QStringView rest = s.mid(1);
        int base = 8;
        if (rest.startsWith(u'h', Qt::CaseInsensitive)) {
            base = 16;
            rest = rest.mid(1);
        } else if (rest.startsWith(u'o', Qt::CaseInsensitive)) {
            rest = rest.mid(1);
        }
        qsizetype used = 0;
        const double value = radixNumber(rest, base, &used);
        // Rejects "&H" with no digits and any trailing character; radixNumber may still throw
        // overflow before this check.
        if (used == 0 || used != rest.size())
            return std::nullopt;
        return value;
    }
    qsizetype i = 0;
    std::string number;
    if (s[i] == u'+' || s[i] == u'-')
        number += char(s[i++].unicode());
    // At most one yen sign, full- or half-width, is allowed after the sign.
    if (i < s.size() && (s[i] == u'¥' || s[i] == u'￥'))
        ++i;
    bool digits = false;
    for (; i < s.size(); ++i) {
        if (isAsciiDigit(s[i])) {
            number += char(s[i].unicode());
            digits = true;
        } else if (s[i] != u',' || !digits) {
            break;
        }
    }
    if (i < s.size() && s[i] == u'.') {
        number += '.';
        for (++i; i < s.size() && isAsciiDigit(s[i]); ++i) {
            number += char(s[i].unicode());
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        number += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            number += char(s[i++].unicode());
        bool exponentDigits = false;
        for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
            number += char(s[i].unicode());
            exponentDigits = true;
        }
        // Unlike valOf, an exponent marker without digits makes the text not a number.
        if (!exponentDigits)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    if (number.back() == '.')
        number.pop_back();
    return readDecimal(number);
}

double roundHalfEven(double x)
{
    const double floor = std::floor(x);
    const double rest = x - floor;
    if (rest > 0.5)
        return floor + 1;
    if (rest < 0.5)
        return floor;
    // For exact halves an even floor is kept: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3,
    // which is odd, so it gives -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

Digits digits15(double magnitude)
{
    char buffer[64];
    // Precision 14 in scientific form yields one digit before the point and 14 after, 15
    // significant digits; the substrings below skip the point.
    const auto result = std::to_chars(buffer,
                                      buffer + sizeof buffer,
                                      std::fabs(magnitude),
                                      std::chars_format::scientific,
                                      14);
    const std::string text(buffer, result.ptr); // "d.dddddddddddddde+XX"
    Digits d;
    d.digits = text.substr(0, 1) + text.substr(2, 14);
    std::string exponent = text.substr(text.find('e') + 1);
    if (exponent[0] == '+')
        exponent.erase(0, 1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
    return d;
}

Fixed roundFixed(double value, int places, Halves halves, int shift)
{
    std::string kept; // digits whose last one has the weight 10^-places
    if (value != 0) {
        const Digits d = digits15(value);
        // keep is the count of digits whose last has weight 10^-places. Example: 2.675 at 2 places
        // gives exponent 0 and keep 3, so kept is "267" and rest starts "500".
        const long long keep = (long long) d.exponent + shift + places + 1;
        checkTextLength(keep);
        std::string rest;
        // A negative keep leaves kept and rest empty, so the value rounds to zero: 0.0004 at 2
        // places gives keep -1.
        if (keep >= 15) {
            kept = d.digits + std::string(std::size_t(keep - 15), '0');
        } else if (keep >= 0) {
            kept = d.digits.substr(0, std::size_t(keep));
            rest = d.digits.substr(std::size_t(keep));
        }
        bool up = false;
        if (!rest.empty()) {
            int comparison; // rest against one half
            if (rest[0] != '5')
                comparison = rest[0] > '5' ? 1 : -1;
            else
                comparison = rest.find_first_not_of('0', 1) != std::string::npos ? 1 : 0;
            if (comparison > 0)
                up = true;
            else if (comparison == 0)
                up = halves == Halves::AwayFromZero
                     || (!kept.empty() && (kept.back() - '0') % 2 == 1);
        }
        if (up) {
            int i = int(kept.size()) - 1;
            for (; i >= 0 && kept[std::size_t(i)] == '9'; --i)
                kept[std::size_t(i)] = '0';
            // A carry out of the top digit prepends '1', as when "99" becomes "100" or an empty
            // kept becomes "1".
            if (i >= 0)
                ++kept[std::size_t(i)];
            else
                kept.insert(kept.begin(), '1');
        }
    }
    // Padding gives exactly places fraction digits; "1" at 2 places becomes "01" and splits into
    // whole "" and fraction "01".
    if (kept.size() < std::size_t(places))
        kept.insert(0, std::size_t(places) - kept.size(), '0');
    Fixed fixed;
    fixed.whole = kept.substr(0, kept.size() - std::size_t(places));
    // std::min covers an all-zero whole part, where find_first_not_of returns npos, leaving whole
    // empty.
    fixed.whole.erase(0, std::min(fixed.whole.find_first_not_of('0'), fixed.whole.size()));
    fixed.fraction = kept.substr(kept.size() - std::size_t(places));
    return fixed;
}

double fixedValue(const Fixed &fixed, bool negative)
{
    std::string text = negative ? "-" : "";
    text += fixed.whole.empty() ? "0" : fixed.whole;
    if (!fixed.fraction.empty())
        text += "." + fixed.fraction;
    const double value = readDecimal(text);
    // Comparing with zero turns a negative zero into 0.0, so a tiny negative value rounded to zero
    // does not come back as -0.
    return value == 0 ? 0.0 : value;
}

} // namespace Jet::Functions
