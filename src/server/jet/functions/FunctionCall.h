#pragma once

#include "common/JetDate.h"
#include "server/jet/functions/FunctionValue.h"
#include "server/jet/functions/JetCalendar.h"
#include "server/jet/functions/JetNumbers.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <limits>

struct sqlite3_context;

namespace Jet::Functions {

using CodePoints = QList<uint>;

struct Function;

// One call of a function: its arguments read once, and what Jet makes of them
// where a number, a whole number, a length, a date or an interval is expected.
// What cannot be read fails the call with the function's own message.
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
    double number(int i) const { return number(m_args[i]); }
    double number(const Value &v) const
    {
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

Kind kindOf(const Call &call, int i); // of the i-th argument, Plain when absent

} // namespace Jet::Functions
