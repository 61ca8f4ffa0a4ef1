#include "server/jet/functions/FunctionBodies.h"

#include <QStringList>
#include <cmath>
#include <limits>

// Number functions, and the operators whose meaning differs from SQLite's.

namespace Jet::Functions {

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
// decided on the 15 significant digits of x (see FunctionBodies.h), so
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

namespace {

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

} // namespace

Value intdivBody(Call &call)
{
    return wholeDivision(call, false);
}

Value modBody(Call &call)
{
    return wholeDivision(call, true);
}

// a ^ b: always floating point. A power too large for a Double overflows; a
// negative base with a fractional exponent has no real value.
Value powBody(Call &call)
{
    call.expect(2, 2);
    if (call.anyNull())
        return {};
    const double r = std::pow(call.number(0), call.number(1));
    if (std::isnan(r))
        throw CallFailure{QStringLiteral("乘方运算无解：负数的非整数次方")};
    if (!std::isfinite(r))
        throw CallFailure{overflowMessage()};
    return Value::ofReal(r);
}

// a & b & …: Null counts as empty text unless every term is Null. Grouping
// does not change the result, so the generator may call it on groups.
Value concatBody(Call &call)
{
    if (call.count() < 1)
        throw call.invalid();
    qint64 length = 0;
    bool allNull = true;
    QStringList texts;
    texts.reserve(call.count());
    for (int i = 0; i < call.count(); ++i) {
        if (call.isNull(i))
            continue;
        allNull = false;
        texts << call.text(i);
        length += texts.last().size();
        checkTextLength(length);
    }
    if (allNull)
        return {};
    return Value::ofText(texts.join(QString()));
}

// a + b + … of texts: Null when any term is Null. Grouping does not change
// the result either.
Value joinBody(Call &call)
{
    if (call.count() < 1)
        throw call.invalid();
    if (call.anyNull())
        return {};
    qint64 length = 0;
    QStringList texts;
    texts.reserve(call.count());
    for (int i = 0; i < call.count(); ++i) {
        texts << call.text(i);
        length += texts.last().size();
        checkTextLength(length);
    }
    return Value::ofText(texts.join(QString()));
}

namespace {

Value plus(const Call &call, const Value &a, const Value &b)
{
    if (a.kind == Value::Text && b.kind == Value::Text) {
        checkTextLength(a.text.size() + b.text.size());
        return Value::ofText(a.text + b.text);
    }
    if (a.kind == Value::Integer && b.kind == Value::Integer) {
        qint64 sum = 0;
        if (!__builtin_add_overflow(a.integer, b.integer, &sum))
            return Value::ofInteger(sum);
    }
    const double r = call.number(a) + call.number(b);
    if (!std::isfinite(r))
        throw CallFailure{overflowMessage()};
    return Value::ofReal(r);
}

} // namespace

// a + b + … when the generator cannot tell the terms' types: each term is
// added to the sum of those before it, texts joined and numbers added.
Value plusBody(Call &call)
{
    if (call.count() < 2)
        throw call.invalid();
    if (call.anyNull())
        return {};
    Value sum = call.at(0);
    for (int i = 1; i < call.count(); ++i)
        sum = plus(call, sum, call.at(i));
    return sum;
}

} // namespace Jet::Functions
