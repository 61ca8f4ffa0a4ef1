#include "server/jet/JetFunctions.h"

#include "common/JetDate.h"
#include "common/WireValue.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

// Rules shared by every function here:
// - Null in any argument gives Null, except where Jet defines otherwise (Nz,
//   IsNumeric, IsDate, Choose, & and Format's fourth section). Jet itself stops
//   the C* conversions and the text functions with "Invalid use of Null"; a Null
//   result lets a bill or report carry on, which is what the system wants.
// - Numeric text is read as a number where one is expected: blanks around, a
//   sign, an optional "¥", digits with thousands commas, a decimal point, an
//   exponent (E or D), or "&H"/"&O" radix numbers.
// - Dates are day serials; text in the forms JetDate::parse reads, a time alone
//   ("hh:nn[:ss]") and "yyyy年m月d日[ hh:nn[:ss]]" is accepted as a date.
// - Decimal rounding (Round, CCur, Format) works on the 15 significant digits
//   Jet shows of a Double and rounds those in decimal, so a value that is
//   2.675 to the user rounds as 2.675 and not as its binary neighbour
//   2.67499999999999982236431605997495353221893310546875; sums that picked up
//   binary noise (2.3449999999999998) round as the amount they stand for.
//   CLng, CInt, \ and Mod round the binary value half to even, as Jet does.

namespace {

// ---------------------------------------------------------------------------
// Values and failures

struct CallFailure
{
    QString message;
};

QString overflowMessage()
{
    return QStringLiteral("溢出");
}

QString mismatchMessage()
{
    return QStringLiteral("类型不匹配");
}

struct Value
{
    enum Kind { Null, Integer, Real, Text, Argument };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    QString text;
    sqlite3_value *argument = nullptr; // handed back untouched, type and all

    static Value ofInteger(qint64 v)
    {
        Value r;
        r.kind = Integer;
        r.integer = v;
        return r;
    }
    static Value ofReal(double v)
    {
        Value r;
        r.kind = Real;
        r.real = v == 0 ? 0.0 : v; // no negative zero
        return r;
    }
    static Value ofText(const QString &v)
    {
        Value r;
        r.kind = Text;
        r.text = v;
        return r;
    }
    static Value ofArgument(sqlite3_value *v)
    {
        Value r;
        r.kind = Argument;
        r.argument = v;
        return r;
    }
    static Value ofBoolean(bool v) { return ofInteger(v ? -1 : 0); }

    bool isNull() const { return kind == Null; }
    bool isNumber() const { return kind == Integer || kind == Real; }
    double number() const { return kind == Integer ? double(integer) : real; }
};

Value readArgument(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Value::ofInteger(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return Value::ofReal(sqlite3_value_double(value));
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return Value::ofText(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    }
}

// A number as Jet writes it into text: integers plainly, doubles with the 15
// significant digits Jet shows (CStr(0.1+0.2) is "0.3").
QString numberText(const Value &v)
{
    if (v.kind == Value::Integer)
        return QString::number(v.integer);
    return WireValue::formatNumber(QString::number(v.real, 'g', 15).toDouble());
}

QString textOf(const Value &v)
{
    switch (v.kind) {
    case Value::Integer:
    case Value::Real:
        return numberText(v);
    case Value::Text:
        return v.text;
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------
// Reading numbers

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
    const std::size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    int exponent = 0;
    if (e != std::string::npos) {
        std::string digits = text.substr(e + 1);
        if (!digits.empty() && digits[0] == '+')
            digits.erase(0, 1);
        long long parsed = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        exponent = int(std::clamp<long long>(parsed, -100000, 100000));
    }
    const std::size_t point = mantissa.find('.');
    const std::size_t wholeEnd = point == std::string::npos ? mantissa.size() : point;
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string::npos)
        return std::numeric_limits<int>::min(); // zero
    if (first < wholeEnd)
        return int(wholeEnd - first) - 1 + exponent;
    return -int(first - wholeEnd) + exponent;
}

// A plain decimal number ("-1.5e3"), independent of the C locale. Underflow
// reads as 0; overflow fails with "溢出".
double readDecimal(const std::string &text)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    bool negative = false;
    if (begin != end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        if (decimalMagnitude(std::string(begin, end)) > 0)
            throw CallFailure{overflowMessage()};
        value = 0;
    }
    if (!std::isfinite(value))
        throw CallFailure{overflowMessage()};
    return negative ? -value : value;
}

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
        if (value > 0xFFFFFFFFull)
            throw CallFailure{overflowMessage()};
    }
    *used = i;
    if (value <= 0xFFFF)
        return double(qint16(quint16(value)));
    return double(qint32(quint32(value)));
}

// Val: the number at the start of the text. Blanks anywhere are ignored,
// reading stops at the first character that cannot continue the number, and
// no number at all is 0. Thousands commas are not read ("1,234" is 1).
double valOf(const QString &input)
{
    QString s;
    s.reserve(input.size());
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
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exponent += char(s[j++].unicode());
        if (j < s.size() && isAsciiDigit(s[j])) {
            for (; j < s.size() && isAsciiDigit(s[j]); ++j)
                exponent += char(s[j].unicode());
            number += exponent;
        }
    }
    if (number.back() == '.')
        number.pop_back();
    if (number == "-" || number == "+")
        return 0;
    return readDecimal(number);
}

// Text read as a number where Jet expects one (CDbl, arithmetic, IsNumeric).
// Nothing when the text is not a number; "溢出" when it is too large.
std::optional<double> numberFromText(const QString &text)
{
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
        if (used == 0 || used != rest.size())
            return std::nullopt;
        return value;
    }
    qsizetype i = 0;
    std::string number;
    if (s[i] == u'+' || s[i] == u'-')
        number += char(s[i++].unicode());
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
        if (!exponentDigits)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    if (number.back() == '.')
        number.pop_back();
    return readDecimal(number);
}

// ---------------------------------------------------------------------------
// Rounding

double roundHalfEven(double x)
{
    const double floor = std::floor(x);
    const double rest = x - floor;
    if (rest > 0.5)
        return floor + 1;
    if (rest < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

enum class Halves { ToEven, AwayFromZero };

// The 15 significant digits of a non-zero magnitude; the first digit has the
// weight 10^exponent.
struct Digits
{
    std::string digits;
    int exponent = 0;
};

Digits digits15(double magnitude)
{
    char buffer[64];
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

// A magnitude rounded to a number of decimals: the whole digits (empty for
// zero) and exactly `places` fraction digits.
struct Fixed
{
    std::string whole;
    std::string fraction;
    bool isZero() const
    {
        return whole.find_first_not_of('0') == std::string::npos
               && fraction.find_first_not_of('0') == std::string::npos;
    }
};

// Rounds |value| * 10^shift to `places` decimals, from its 15 significant digits.
Fixed roundFixed(double value, int places, Halves halves, int shift = 0)
{
    std::string kept; // digits whose last one has the weight 10^-places
    if (value != 0) {
        const Digits d = digits15(value);
        const long long keep = (long long) d.exponent + shift + places + 1;
        std::string rest;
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
            if (i >= 0)
                ++kept[std::size_t(i)];
            else
                kept.insert(kept.begin(), '1');
        }
    }
    if (kept.size() < std::size_t(places))
        kept.insert(0, std::size_t(places) - kept.size(), '0');
    Fixed fixed;
    fixed.whole = kept.substr(0, kept.size() - std::size_t(places));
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
    return value == 0 ? 0.0 : value;
}

// ---------------------------------------------------------------------------
// Dates

const QDate epochDate(1899, 12, 30);
constexpr double firstSerial = -657435; // exclusive: 0100-01-01 is -657434
constexpr double endSerial = 2958466;   // exclusive: 10000-01-01
constexpr qint64 secondsPerDay = 86400;

bool serialInRange(double serial)
{
    return serial > firstSerial && serial < endSerial;
}

bool dateInRange(const QDate &date)
{
    return date.isValid() && date.year() >= 100 && date.year() <= 9999;
}

// The date and time of a serial, to the nearest second as Jet shows it.
QDateTime dateTimeOf(double serial)
{
    QDateTime dt = JetDate::toDateTime(serial);
    const int ms = dt.time().msec();
    if (ms != 0)
        dt = dt.addMSecs(ms >= 500 ? 1000 - ms : -ms);
    return dt;
}

double serialOf(const QDate &date, const QTime &time)
{
    return JetDate::fromDateTime(QDateTime(date, time, Qt::UTC));
}

std::optional<double> parseDateText(const QString &text)
{
    if (const auto serial = JetDate::parse(text))
        return serial;
    static const QRegularExpression timeOnly(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    QRegularExpressionMatch m = timeOnly.match(text);
    if (m.hasMatch()) {
        const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
        return serialOf(epochDate, time);
    }
    static const QRegularExpression chinese(
        QStringLiteral("^\\s*(\\d{4})年(\\d{1,2})月(\\d{1,2})日(?:\\s*(\\d{1,2}):(\\d{1,2})(?::("
                       "\\d{1,2}))?)?\\s*$"));
    m = chinese.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!dateInRange(date) || !time.isValid())
            return std::nullopt;
        return serialOf(date, time);
    }
    return std::nullopt;
}

// "yyyy-mm-dd", and " hh:nn:ss" when the serial has a time of day.
QString dateText(double serial)
{
    const QDateTime dt = dateTimeOf(serial);
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Sunday = 1 … Saturday = 7, counted from the given first day of the week.
int weekdayOf(const QDate &date, int firstDay)
{
    const int sundayBased = date.dayOfWeek() % 7 + 1;
    return (sundayBased - firstDay + 7) % 7 + 1;
}

// The week of the year, the first week being the one that holds 1 January.
int weekOfYear(const QDate &date, int firstDay)
{
    const int offset = weekdayOf(QDate(date.year(), 1, 1), firstDay) - 1;
    return (date.dayOfYear() - 1 + offset) / 7 + 1;
}

qint64 floorDivide(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 secondsSinceEpoch(const QDateTime &dt)
{
    return epochDate.daysTo(dt.date()) * secondsPerDay + dt.time().msecsSinceStartOfDay() / 1000;
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

std::optional<Interval> intervalOf(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"yyyy")
        return Interval::Year;
    if (t == u"q")
        return Interval::Quarter;
    if (t == u"m")
        return Interval::Month;
    if (t == u"y")
        return Interval::DayOfYear;
    if (t == u"d")
        return Interval::Day;
    if (t == u"w")
        return Interval::Weekday;
    if (t == u"ww")
        return Interval::Week;
    if (t == u"h")
        return Interval::Hour;
    if (t == u"n")
        return Interval::Minute;
    if (t == u"s")
        return Interval::Second;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Text

using CodePoints = QList<uint>;

QString fromCodePoints(const CodePoints &points, qsizetype from, qsizetype count)
{
    if (count <= 0)
        return QString();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + from), count);
}

uint foldCase(uint c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

CodePoints folded(CodePoints points)
{
    for (uint &c : points)
        c = foldCase(c);
    return points;
}

// 1-based position of needle in haystack at or after start; 0 when absent.
qsizetype findCodePoints(const CodePoints &haystack, const CodePoints &needle, qsizetype start)
{
    if (start > haystack.size())
        return 0;
    const auto found = std::search(haystack.begin() + (start - 1),
                                   haystack.end(),
                                   needle.begin(),
                                   needle.end());
    return found == haystack.end() ? 0 : (found - haystack.begin()) + 1;
}

int compareCodePoints(const CodePoints &a, const CodePoints &b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end())
        return 0;
    if (ia == a.end())
        return -1;
    if (ib == b.end())
        return 1;
    return *ia < *ib ? -1 : 1;
}

// ---------------------------------------------------------------------------
// One call of a function

struct Function;

class Call
{
public:
    Call(const Function &function, sqlite3_context *context, int argc, sqlite3_value **argv);

    int count() const { return int(m_args.size()); }
    void expect(int minimum, int maximum) const
    {
        if (count() < minimum || count() > maximum)
            throw invalid();
    }
    const Value &at(int i) const { return m_args[i]; }
    bool isNull(int i) const { return m_args[i].isNull(); }
    bool anyNull() const
    {
        return std::any_of(m_args.begin(), m_args.end(), [](const Value &v) { return v.isNull(); });
    }
    sqlite3_value *argument(int i) const { return m_argv[i]; }
    sqlite3_context *context() const { return m_context; }

    CallFailure invalid() const;

    // Any number; numeric text is read as one.
    double number(int i) const
    {
        const Value &v = m_args[i];
        if (v.isNumber())
            return v.number();
        if (v.kind == Value::Text) {
            if (const auto n = numberFromText(v.text))
                return *n;
        }
        throw invalid();
    }

    // Rounded half to even into [minimum, maximum]; outside it "溢出".
    qint64 whole(int i,
                 qint64 minimum = std::numeric_limits<qint32>::min(),
                 qint64 maximum = std::numeric_limits<qint32>::max()) const
    {
        const Value &v = m_args[i];
        if (v.kind == Value::Integer) {
            if (v.integer < minimum || v.integer > maximum)
                throw CallFailure{overflowMessage()};
            return v.integer;
        }
        const double r = roundHalfEven(number(i));
        if (!(r >= double(minimum) && r <= double(maximum)))
            throw CallFailure{overflowMessage()};
        return qint64(r);
    }

    // A count of characters: a whole number, not negative.
    qint64 length(int i) const
    {
        const qint64 n = whole(i);
        if (n < 0)
            throw invalid();
        return n;
    }

    QString text(int i) const { return textOf(m_args[i]); }
    CodePoints codePoints(int i) const { return text(i).toUcs4(); }

    double date(int i) const
    {
        const Value &v = m_args[i];
        if (v.isNumber()) {
            if (!serialInRange(v.number()))
                throw invalid();
            return v.number();
        }
        if (v.kind == Value::Text) {
            if (const auto serial = parseDateText(v.text))
                return *serial;
        }
        throw invalid();
    }

    // A date result: whole days as an integer, in Jet's range.
    Value dateResult(double serial) const
    {
        if (!serialInRange(serial))
            throw invalid();
        if (serial == std::trunc(serial))
            return Value::ofInteger(qint64(serial));
        return Value::ofReal(serial);
    }
    Value dateResult(const QDateTime &dt) const
    {
        if (!dateInRange(dt.date()))
            throw invalid();
        return dateResult(JetDate::fromDateTime(dt));
    }

    // The first day of the week: 1 Sunday … 7 Saturday; 0 (the system's) is Sunday.
    int firstDayOfWeek(int i) const
    {
        if (i >= count())
            return 1;
        const qint64 day = whole(i);
        if (day < 0 || day > 7)
            throw invalid();
        return day == 0 ? 1 : int(day);
    }

    Interval interval(int i) const
    {
        if (const auto interval = intervalOf(text(i)))
            return *interval;
        throw invalid();
    }

private:
    const Function &m_function;
    sqlite3_context *m_context;
    sqlite3_value **m_argv;
    QList<Value> m_args;
};

using Body = Value (*)(Call &);

struct Function
{
    const char *sqlName;
    const char *jetName;
    Body body;
    bool deterministic = true;
    bool isOperator = false; // its failures read "类型不匹配", as Jet's operators do
};

Call::Call(const Function &function, sqlite3_context *context, int argc, sqlite3_value **argv)
    : m_function(function)
    , m_context(context)
    , m_argv(argv)
{
    m_args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        m_args.append(readArgument(argv[i]));
}

CallFailure Call::invalid() const
{
    if (m_function.isOperator)
        return CallFailure{mismatchMessage()};
    return CallFailure{QStringLiteral("函数 %1 的参数无效").arg(QLatin1String(m_function.jetName))};
}

// ---------------------------------------------------------------------------
// Kinds of value the generator tells apart: 'd' a date serial, 'b' a boolean.

enum class Kind { Plain, Date, Boolean };

Kind kindOf(const Call &call, int i)
{
    if (i >= call.count() || call.isNull(i))
        return Kind::Plain;
    const QString k = call.text(i).trimmed().toLower();
    if (k == u"d")
        return Kind::Date;
    if (k == u"b")
        return Kind::Boolean;
    return Kind::Plain;
}

// CStr of a value of that kind.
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

// ---------------------------------------------------------------------------
// Format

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

// Format of a value that is not Null.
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

// ---------------------------------------------------------------------------
// Conversions

Value valBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    if (call.at(0).isNumber())
        return Value::ofReal(call.at(0).number());
    return Value::ofReal(valOf(call.text(0)));
}

Value cstrBody(Call &call)
{
    call.expect(1, 2);
    if (call.isNull(0))
        return {};
    return Value::ofText(convertToText(call.at(0), kindOf(call, 1)));
}

Value cdblBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofReal(call.number(0));
}

// A Single keeps about seven significant digits; the result is the Double
// nearest to those digits (CSng(1.23456789) is 1.234568), not the Single's
// binary value widened, so that it reads back as the user sees it.
Value csngBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const double v = call.number(0);
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        throw CallFailure{overflowMessage()};
    if (v == 0)
        return Value::ofReal(0);
    char buffer[64];
    const auto result = std::to_chars(buffer,
                                      buffer + sizeof buffer,
                                      v,
                                      std::chars_format::scientific,
                                      6);
    return Value::ofReal(readDecimal(std::string(buffer, result.ptr)));
}

Value clngBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofInteger(call.whole(0));
}

Value cintBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofInteger(
        call.whole(0, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

// Currency: four decimals, halves to even.
Value ccurBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const double v = call.number(0);
    if (std::fabs(v) > 922337203685477.5807)
        throw CallFailure{overflowMessage()};
    return Value::ofReal(fixedValue(roundFixed(v, 4, Halves::ToEven), v < 0));
}

Value cboolBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const Value &v = call.at(0);
    if (v.kind == Value::Text) {
        const QString t = v.text.trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0)
            return Value::ofBoolean(true);
        if (t.compare(u"False", Qt::CaseInsensitive) == 0)
            return Value::ofBoolean(false);
    }
    return Value::ofBoolean(call.number(0) != 0);
}

Value cdateBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return call.dateResult(call.date(0));
}

Value datevalueBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return call.dateResult(JetDate::fromDate(dateTimeOf(call.date(0)).date()));
}

Value timevalueBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return call.dateResult(serialOf(epochDate, dateTimeOf(call.date(0)).time()));
}

Value strBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    Value v = call.at(0);
    if (!v.isNumber())
        v = Value::ofReal(call.number(0));
    const QString text = numberText(v);
    return Value::ofText(v.number() >= 0 ? QStringLiteral(" ") + text : text);
}

Value nzBody(Call &call)
{
    call.expect(1, 2);
    if (!call.isNull(0))
        return Value::ofArgument(call.argument(0));
    if (call.count() == 2)
        return Value::ofArgument(call.argument(1));
    return Value::ofText(QString());
}

Value isnumericBody(Call &call)
{
    call.expect(1, 1);
    const Value &v = call.at(0);
    if (v.isNull())
        return Value::ofBoolean(false);
    if (v.isNumber())
        return Value::ofBoolean(true);
    try {
        return Value::ofBoolean(numberFromText(v.text).has_value());
    } catch (const CallFailure &) {
        return Value::ofBoolean(false); // too large to be a number
    }
}

// As in Jet, a number is not a date; only text that reads as one is. (A date
// column holds serials: the generator knows its type without asking.)
Value isdateBody(Call &call)
{
    call.expect(1, 1);
    const Value &v = call.at(0);
    return Value::ofBoolean(v.kind == Value::Text && parseDateText(v.text).has_value());
}

// ---------------------------------------------------------------------------
// Text

Value leftBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const qint64 n = call.length(1);
    const CodePoints s = call.codePoints(0);
    return Value::ofText(fromCodePoints(s, 0, std::min<qint64>(n, s.size())));
}

Value rightBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const qint64 n = call.length(1);
    const CodePoints s = call.codePoints(0);
    const qsizetype take = qsizetype(std::min<qint64>(n, s.size()));
    return Value::ofText(fromCodePoints(s, s.size() - take, take));
}

Value midBody(Call &call)
{
    call.expect(2, 3);
    if (call.anyNull())
        return {};
    const qint64 start = call.whole(1);
    if (start < 1)
        throw call.invalid();
    const qint64 length = call.count() == 3 ? call.length(2) : std::numeric_limits<qint64>::max();
    const CodePoints s = call.codePoints(0);
    if (start > s.size())
        return Value::ofText(QString());
    const qsizetype from = qsizetype(start - 1);
    return Value::ofText(
        fromCodePoints(s, from, qsizetype(std::min<qint64>(length, s.size() - from))));
}

Value lenBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofInteger(call.codePoints(0).size());
}

// Trim, LTrim and RTrim take off spaces only, as Jet does (not tabs).
Value trimText(Call &call, bool left, bool right)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const QString s = call.text(0);
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (left && begin < end && s[begin] == u' ')
        ++begin;
    while (right && end > begin && s[end - 1] == u' ')
        --end;
    return Value::ofText(s.mid(begin, end - begin));
}

Value trimBody(Call &call)
{
    return trimText(call, true, true);
}

Value ltrimBody(Call &call)
{
    return trimText(call, true, false);
}

Value rtrimBody(Call &call)
{
    return trimText(call, false, true);
}

// UCase and LCase map character by character, so the length never changes
// ("ß" stays "ß" rather than becoming "SS").
Value mapCase(Call &call, bool upper)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    CodePoints s = call.codePoints(0);
    for (uint &c : s)
        c = upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c));
    return Value::ofText(fromCodePoints(s, 0, s.size()));
}

Value ucaseBody(Call &call)
{
    return mapCase(call, true);
}

Value lcaseBody(Call &call)
{
    return mapCase(call, false);
}

// Text comparison: 0 binary, 1 (and Jet's -1 and 2) without regard to case.
bool textCompare(const Call &call, int i)
{
    if (i >= call.count())
        return true;
    const qint64 mode = call.whole(i);
    if (mode == 0)
        return false;
    if (mode == 1 || mode == 2 || mode == -1)
        return true;
    throw call.invalid();
}

// InStr(s1, s2) or InStr(start, s1, s2[, compare]).
Value instrBody(Call &call)
{
    call.expect(2, 4);
    if (call.anyNull())
        return {};
    qint64 start = 1;
    int first = 0;
    bool caseless = true;
    if (call.count() >= 3) {
        start = call.whole(0);
        if (start < 1)
            throw call.invalid();
        first = 1;
        caseless = textCompare(call, 3);
    }
    CodePoints haystack = call.codePoints(first);
    CodePoints needle = call.codePoints(first + 1);
    if (haystack.isEmpty())
        return Value::ofInteger(0);
    if (needle.isEmpty())
        return Value::ofInteger(start <= haystack.size() ? start : 0);
    if (caseless) {
        haystack = folded(haystack);
        needle = folded(needle);
    }
    return Value::ofInteger(
        findCodePoints(haystack, needle, qsizetype(std::min<qint64>(start, haystack.size() + 1))));
}

// The longest text SQLite takes on this connection, in bytes.
qint64 lengthLimit(const Call &call)
{
    return sqlite3_limit(sqlite3_context_db_handle(call.context()), SQLITE_LIMIT_LENGTH, -1);
}

QString repeated(const Call &call, qint64 count, uint codePoint)
{
    const qint64 bytesPerCharacter = codePoint < 0x80      ? 1
                                     : codePoint < 0x800   ? 2
                                     : codePoint < 0x10000 ? 3
                                                           : 4;
    if (count * bytesPerCharacter > lengthLimit(call))
        throw call.invalid();
    const char32_t c = char32_t(codePoint);
    const QString one = QString::fromUcs4(&c, 1);
    return one.repeated(qsizetype(count));
}

Value spaceBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofText(repeated(call, call.length(0), ' '));
}

// String(n, ch): ch is a character code (a Unicode code point) or a text whose
// first character is repeated.
Value stringBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const qint64 n = call.length(0);
    uint c = 0;
    if (call.at(1).isNumber()) {
        const qint64 code = call.whole(1);
        if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            throw call.invalid();
        c = uint(code);
    } else {
        const CodePoints text = call.codePoints(1);
        if (text.isEmpty())
            throw call.invalid();
        c = text.first();
    }
    return Value::ofText(repeated(call, n, c));
}

// Replace(s, find, with): every occurrence, found without regard to case.
Value replaceBody(Call &call)
{
    call.expect(3, 3);
    if (call.anyNull())
        return {};
    const CodePoints s = call.codePoints(0);
    const CodePoints find = call.codePoints(1);
    if (find.isEmpty())
        return Value::ofText(call.text(0));
    const QString with = call.text(2);
    const CodePoints foldedText = folded(s);
    const CodePoints foldedFind = folded(find);
    QString out;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = findCodePoints(foldedText, foldedFind, from + 1);
        if (at == 0)
            break;
        out += fromCodePoints(s, from, at - 1 - from);
        out += with;
        from = at - 1 + find.size();
    }
    out += fromCodePoints(s, from, s.size() - from);
    return Value::ofText(out);
}

Value strcompBody(Call &call)
{
    call.expect(2, 3);
    if (call.anyNull())
        return {};
    const bool caseless = textCompare(call, 2);
    CodePoints a = call.codePoints(0);
    CodePoints b = call.codePoints(1);
    if (caseless) {
        a = folded(a);
        b = folded(b);
    }
    return Value::ofInteger(compareCodePoints(a, b));
}

// Asc and Chr use Unicode code points (Jet's Asc gives the ANSI code page's
// double-byte code for Chinese text; Unicode keeps Asc and Chr each other's
// inverse whatever the client's code page).
Value ascBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const CodePoints s = call.codePoints(0);
    if (s.isEmpty())
        throw call.invalid();
    return Value::ofInteger(s.first());
}

Value chrBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const qint64 code = call.whole(0);
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        throw call.invalid();
    const char32_t c = char32_t(code);
    return Value::ofText(QString::fromUcs4(&c, 1));
}

// ---------------------------------------------------------------------------
// Numbers

Value intBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    if (call.at(0).kind == Value::Integer)
        return call.at(0);
    return Value::ofReal(std::floor(call.number(0)));
}

Value fixBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    if (call.at(0).kind == Value::Integer)
        return call.at(0);
    return Value::ofReal(std::trunc(call.number(0)));
}

// Round(x[, places]): halves to even (Round(2.5) = 2, Round(0.125, 2) = 0.12),
// decided on the 15 significant digits of x (see the top of this file), so
// Round(2.675, 2) = 2.68 although the Double 2.675 lies a little below it.
Value roundBody(Call &call)
{
    call.expect(1, 2);
    if (call.anyNull())
        return {};
    const qint64 places = call.count() == 2 ? call.whole(1) : 0;
    if (places < 0 || places > 28)
        throw call.invalid();
    if (call.at(0).kind == Value::Integer)
        return call.at(0);
    const double v = call.number(0);
    return Value::ofReal(fixedValue(roundFixed(v, int(places), Halves::ToEven), v < 0));
}

Value sgnBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const double v = call.number(0);
    return Value::ofInteger(v > 0 ? 1 : v < 0 ? -1 : 0);
}

Value sqrBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const double v = call.number(0);
    if (v < 0)
        throw call.invalid();
    return Value::ofReal(std::sqrt(v));
}

Value expBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const double r = std::exp(call.number(0));
    if (!std::isfinite(r))
        throw CallFailure{overflowMessage()};
    return Value::ofReal(r);
}

Value logBody(Call &call)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    const double v = call.number(0);
    if (v <= 0)
        throw call.invalid();
    return Value::ofReal(std::log(v));
}

// ---------------------------------------------------------------------------
// Operators

// a / b: always floating point. A zero divisor gives Null rather than Jet's
// "division by zero", so that one empty line does not stop a whole bill.
Value divBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const double a = call.number(0);
    const double b = call.number(1);
    if (b == 0)
        return {};
    const double r = a / b;
    if (!std::isfinite(r))
        throw CallFailure{overflowMessage()};
    return Value::ofReal(r);
}

// \ and Mod round both operands half to even to whole numbers first.
Value wholeDivision(Call &call, bool remainder)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    constexpr qint64 low = std::numeric_limits<qint64>::min();
    constexpr qint64 high = std::numeric_limits<qint64>::max();
    const qint64 a = call.whole(0, low, high);
    const qint64 b = call.whole(1, low, high);
    if (b == 0)
        return {};
    if (b == -1) { // a / -1 overflows for the smallest a
        if (remainder)
            return Value::ofInteger(0);
        if (a == low)
            throw CallFailure{overflowMessage()};
        return Value::ofInteger(-a);
    }
    return Value::ofInteger(remainder ? a % b : a / b);
}

Value intdivBody(Call &call)
{
    return wholeDivision(call, false);
}

Value modBody(Call &call)
{
    return wholeDivision(call, true);
}

// a & b: Null counts as empty text unless both are Null.
Value concatBody(Call &call)
{
    call.expect(2, 2);
    if (call.isNull(0) && call.isNull(1))
        return {};
    return Value::ofText(call.text(0) + call.text(1));
}

// a + b when the generator cannot tell the operands' types.
Value plusBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const Value &a = call.at(0);
    const Value &b = call.at(1);
    if (a.kind == Value::Text && b.kind == Value::Text)
        return Value::ofText(a.text + b.text);
    if (a.kind == Value::Integer && b.kind == Value::Integer) {
        qint64 sum = 0;
        if (!__builtin_add_overflow(a.integer, b.integer, &sum))
            return Value::ofInteger(sum);
    }
    const double r = call.number(0) + call.number(1);
    if (!std::isfinite(r))
        throw CallFailure{overflowMessage()};
    return Value::ofReal(r);
}

// ---------------------------------------------------------------------------
// Dates

// The server's local date and time, to whole seconds.
QDateTime localNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime time = now.time();
    return QDateTime(now.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

Value dateBody(Call &call)
{
    call.expect(0, 0);
    return call.dateResult(JetDate::fromDate(localNow().date()));
}

Value nowBody(Call &call)
{
    call.expect(0, 0);
    return call.dateResult(JetDate::fromDateTime(localNow()));
}

Value timeBody(Call &call)
{
    call.expect(0, 0);
    return call.dateResult(serialOf(epochDate, localNow().time()));
}

template<typename Part>
Value datePartOf(Call &call, Part part)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofInteger(part(dateTimeOf(call.date(0))));
}

Value yearBody(Call &call)
{
    return datePartOf(call, [](const QDateTime &dt) { return dt.date().year(); });
}

Value monthBody(Call &call)
{
    return datePartOf(call, [](const QDateTime &dt) { return dt.date().month(); });
}

Value dayBody(Call &call)
{
    return datePartOf(call, [](const QDateTime &dt) { return dt.date().day(); });
}

Value hourBody(Call &call)
{
    return datePartOf(call, [](const QDateTime &dt) { return dt.time().hour(); });
}

Value minuteBody(Call &call)
{
    return datePartOf(call, [](const QDateTime &dt) { return dt.time().minute(); });
}

Value secondBody(Call &call)
{
    return datePartOf(call, [](const QDateTime &dt) { return dt.time().second(); });
}

Value weekdayBody(Call &call)
{
    call.expect(1, 2);
    if (call.anyNull())
        return {};
    return Value::ofInteger(weekdayOf(dateTimeOf(call.date(0)).date(), call.firstDayOfWeek(1)));
}

// DateSerial(y, m, d): months beyond 12 roll into the next years, day 0 is the
// last day of the month before; years 0-29 are 2000-2029, 30-99 are 1930-1999.
Value dateserialBody(Call &call)
{
    call.expect(3, 3);
    if (call.anyNull())
        return {};
    constexpr qint64 bound = 10000000;
    qint64 year = call.whole(0, -bound, bound);
    const qint64 month = call.whole(1, -bound, bound);
    const qint64 day = call.whole(2, -bound, bound);
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    const qint64 months = year * 12 + (month - 1);
    const qint64 y = floorDivide(months, 12);
    const QDate first(int(y), int(months - y * 12 + 1), 1);
    if (!first.isValid())
        throw call.invalid();
    return call.dateResult(QDateTime(first.addDays(day - 1), QTime(0, 0), Qt::UTC));
}

Value timeserialBody(Call &call)
{
    call.expect(3, 3);
    if (call.anyNull())
        return {};
    constexpr qint64 bound = 10000000;
    const qint64 seconds = call.whole(0, -bound, bound) * 3600 + call.whole(1, -bound, bound) * 60
                           + call.whole(2, -bound, bound);
    return call.dateResult(QDateTime(epochDate, QTime(0, 0), Qt::UTC).addSecs(seconds));
}

// DateAdd(interval, n, d). Whole intervals only: n is cut to its whole part.
// Adding months, quarters or years keeps the day where the month has it and
// otherwise takes the month's last day (1-31 plus one month is 2-29 in 2024).
Value dateaddBody(Call &call)
{
    call.expect(3, 3);
    if (call.anyNull())
        return {};
    const Interval interval = call.interval(0);
    const double amount = std::trunc(call.number(1));
    if (std::fabs(amount) > 4e9)
        throw call.invalid();
    const qint64 n = qint64(amount);
    const QDateTime base = JetDate::toDateTime(call.date(2));
    QDateTime result;
    switch (interval) {
    case Interval::Year:
        result = QDateTime(base.date().addYears(int(std::clamp<qint64>(n, -20000, 20000))),
                           base.time(),
                           Qt::UTC);
        break;
    case Interval::Quarter:
        result = QDateTime(base.date().addMonths(int(std::clamp<qint64>(n, -100000, 100000) * 3)),
                           base.time(),
                           Qt::UTC);
        break;
    case Interval::Month:
        result = QDateTime(base.date().addMonths(int(std::clamp<qint64>(n, -300000, 300000))),
                           base.time(),
                           Qt::UTC);
        break;
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday:
        result = base.addDays(n);
        break;
    case Interval::Week:
        result = base.addDays(n * 7);
        break;
    case Interval::Hour:
        result = base.addSecs(n * 3600);
        break;
    case Interval::Minute:
        result = base.addSecs(n * 60);
        break;
    case Interval::Second:
        result = base.addSecs(n);
        break;
    }
    return call.dateResult(result);
}

// DateDiff counts the boundaries of the interval crossed from d1 to d2:
// DateDiff("yyyy", 2023-12-31, 2024-01-01) = 1, DateDiff("d", 23:00, 01:00
// the next day) = 1; "w" counts whole weeks, "ww" the first days of weeks.
Value datediffBody(Call &call)
{
    call.expect(3, 4);
    if (call.anyNull())
        return {};
    const Interval interval = call.interval(0);
    const QDateTime a = dateTimeOf(call.date(1));
    const QDateTime b = dateTimeOf(call.date(2));
    const int firstDay = call.firstDayOfWeek(3);
    const QDate da = a.date();
    const QDate db = b.date();
    qint64 r = 0;
    switch (interval) {
    case Interval::Year:
        r = db.year() - da.year();
        break;
    case Interval::Quarter:
        r = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
        break;
    case Interval::Month:
        r = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
        break;
    case Interval::DayOfYear:
    case Interval::Day:
        r = da.daysTo(db);
        break;
    case Interval::Weekday:
        r = da.daysTo(db) / 7;
        break;
    case Interval::Week: {
        const QDate weekA = da.addDays(-(weekdayOf(da, firstDay) - 1));
        const QDate weekB = db.addDays(-(weekdayOf(db, firstDay) - 1));
        r = weekA.daysTo(weekB) / 7;
        break;
    }
    case Interval::Hour:
        r = floorDivide(secondsSinceEpoch(b), 3600) - floorDivide(secondsSinceEpoch(a), 3600);
        break;
    case Interval::Minute:
        r = floorDivide(secondsSinceEpoch(b), 60) - floorDivide(secondsSinceEpoch(a), 60);
        break;
    case Interval::Second:
        r = secondsSinceEpoch(b) - secondsSinceEpoch(a);
        break;
    }
    return Value::ofInteger(r);
}

// DatePart(interval, d[, firstday]); "ww" counts the week that holds 1 January as week 1.
Value datepartBody(Call &call)
{
    call.expect(2, 3);
    if (call.anyNull())
        return {};
    const Interval interval = call.interval(0);
    const QDateTime dt = dateTimeOf(call.date(1));
    const int firstDay = call.firstDayOfWeek(2);
    const QDate d = dt.date();
    switch (interval) {
    case Interval::Year:
        return Value::ofInteger(d.year());
    case Interval::Quarter:
        return Value::ofInteger((d.month() - 1) / 3 + 1);
    case Interval::Month:
        return Value::ofInteger(d.month());
    case Interval::DayOfYear:
        return Value::ofInteger(d.dayOfYear());
    case Interval::Day:
        return Value::ofInteger(d.day());
    case Interval::Weekday:
        return Value::ofInteger(weekdayOf(d, firstDay));
    case Interval::Week:
        return Value::ofInteger(weekOfYear(d, firstDay));
    case Interval::Hour:
        return Value::ofInteger(dt.time().hour());
    case Interval::Minute:
        return Value::ofInteger(dt.time().minute());
    case Interval::Second:
        return Value::ofInteger(dt.time().second());
    }
    return {};
}

// ---------------------------------------------------------------------------
// Format and Choose

// Format(x, pattern, kind). Number patterns round halves away from zero in
// decimal (Format(2.345, "0.00") = "2.35", like the system's RoundTo); a date
// pattern on a number reads it as a serial; text that reads as a number or a
// date is formatted as one, other text comes back unchanged. Null gives the
// fourth section of the pattern when it has one, else a zero-length string,
// so Val(Format(Null, "0.00")) is 0 (an unsettled bill's total is 0).
Value formatBody(Call &call)
{
    call.expect(1, 3);
    const QString pattern = call.count() >= 2 && !call.isNull(1) ? call.text(1) : QString();
    if (call.isNull(0)) {
        const QStringList sections = formatSections(pattern);
        if (sections.size() >= 4)
            return Value::ofText(literalText(sections[3]));
        return Value::ofText(QString());
    }
    return Value::ofText(formatValue(call.at(0), pattern, kindOf(call, 2)));
}

// Choose(i, a, b, …): the i-th choice (i rounded to a whole number), Null when
// there is none.
Value chooseBody(Call &call)
{
    if (call.count() < 2)
        throw call.invalid();
    if (call.isNull(0))
        return {};
    const qint64 i = call.whole(0);
    if (i < 1 || i >= call.count())
        return {};
    return Value::ofArgument(call.argument(int(i)));
}

// ---------------------------------------------------------------------------
// Registration

const Function functions[] = {
    {"jet_val", "Val", valBody},
    {"jet_cstr", "CStr", cstrBody},
    {"jet_cdbl", "CDbl", cdblBody},
    {"jet_csng", "CSng", csngBody},
    {"jet_clng", "CLng", clngBody},
    {"jet_cint", "CInt", cintBody},
    {"jet_ccur", "CCur", ccurBody},
    {"jet_cbool", "CBool", cboolBody},
    {"jet_cdate", "CDate", cdateBody},
    {"jet_datevalue", "DateValue", datevalueBody},
    {"jet_timevalue", "TimeValue", timevalueBody},
    {"jet_str", "Str", strBody},
    {"jet_nz", "Nz", nzBody},
    {"jet_isnumeric", "IsNumeric", isnumericBody},
    {"jet_isdate", "IsDate", isdateBody},

    {"jet_left", "Left", leftBody},
    {"jet_right", "Right", rightBody},
    {"jet_mid", "Mid", midBody},
    {"jet_len", "Len", lenBody},
    {"jet_trim", "Trim", trimBody},
    {"jet_ltrim", "LTrim", ltrimBody},
    {"jet_rtrim", "RTrim", rtrimBody},
    {"jet_ucase", "UCase", ucaseBody},
    {"jet_lcase", "LCase", lcaseBody},
    {"jet_instr", "InStr", instrBody},
    {"jet_space", "Space", spaceBody},
    {"jet_string", "String", stringBody},
    {"jet_replace", "Replace", replaceBody},
    {"jet_strcomp", "StrComp", strcompBody},
    {"jet_asc", "Asc", ascBody},
    {"jet_chr", "Chr", chrBody},

    {"jet_int", "Int", intBody},
    {"jet_fix", "Fix", fixBody},
    {"jet_round", "Round", roundBody},
    {"jet_sgn", "Sgn", sgnBody},
    {"jet_sqr", "Sqr", sqrBody},
    {"jet_exp", "Exp", expBody},
    {"jet_log", "Log", logBody},

    {"jet_div", "/", divBody, true, true},
    {"jet_intdiv", "\\", intdivBody, true, true},
    {"jet_mod", "Mod", modBody, true, true},
    {"jet_concat", "&", concatBody, true, true},
    {"jet_plus", "+", plusBody, true, true},

    {"jet_date", "Date", dateBody, false},
    {"jet_now", "Now", nowBody, false},
    {"jet_time", "Time", timeBody, false},
    {"jet_year", "Year", yearBody},
    {"jet_month", "Month", monthBody},
    {"jet_day", "Day", dayBody},
    {"jet_hour", "Hour", hourBody},
    {"jet_minute", "Minute", minuteBody},
    {"jet_second", "Second", secondBody},
    {"jet_weekday", "Weekday", weekdayBody},
    {"jet_dateserial", "DateSerial", dateserialBody},
    {"jet_timeserial", "TimeSerial", timeserialBody},
    {"jet_dateadd", "DateAdd", dateaddBody},
    {"jet_datediff", "DateDiff", datediffBody},
    {"jet_datepart", "DatePart", datepartBody},

    {"jet_format", "Format", formatBody},
    {"jet_choose", "Choose", chooseBody},
};

void deliver(sqlite3_context *context, const Value &value)
{
    switch (value.kind) {
    case Value::Null:
        sqlite3_result_null(context);
        break;
    case Value::Integer:
        sqlite3_result_int64(context, value.integer);
        break;
    case Value::Real:
        sqlite3_result_double(context, value.real);
        break;
    case Value::Text: {
        const QByteArray utf8 = value.text.toUtf8();
        if (utf8.isEmpty()) { // empty text, never Null
            sqlite3_result_text(context, "", 0, SQLITE_STATIC);
            break;
        }
        sqlite3_result_text64(context,
                              utf8.constData(),
                              sqlite3_uint64(utf8.size()),
                              SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        break;
    }
    case Value::Argument:
        sqlite3_result_value(context, value.argument);
        break;
    }
}

// Every function is registered for any number of arguments and counts them
// itself, so that a wrong count gets the function's own message.
void dispatch(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const auto *function = static_cast<const Function *>(sqlite3_user_data(context));
    try {
        Call call(*function, context, argc, argv);
        deliver(context, function->body(call));
    } catch (const CallFailure &failure) {
        const QByteArray message = failure.message.toUtf8();
        sqlite3_result_error(context, message.constData(), int(message.size()));
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

void registerJetFunctions(sqlite3 *db)
{
    for (const Function &function : functions) {
        const int flags = SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db,
                                   function.sqlName,
                                   -1,
                                   flags,
                                   const_cast<Function *>(&function),
                                   dispatch,
                                   nullptr,
                                   nullptr,
                                   nullptr);
    }
}
