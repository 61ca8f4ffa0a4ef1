#include "server/jet/functions/FunctionBodies.h"

#include "server/jet/functions/JetFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

// Conversions between Jet's types, Format, and the functions that hand an
// argument back as it is (Nz, Choose).

namespace Jet::Functions {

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

} // namespace Jet::Functions
