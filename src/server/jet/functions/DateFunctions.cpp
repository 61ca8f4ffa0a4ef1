/*
 * Implements Jet's date and time functions as SQL function bodies. Each body checks its argument
 * count with expect and mostly returns Null (an empty Value) when an argument is Null. Dates come
 * in through call.date, are turned into a QDateTime, are worked on with Qt's date arithmetic, and
 * go back out through call.dateResult or as whole numbers. Times are kept as QDateTime values
 * labelled UTC, so no time zone or daylight-saving shift enters the arithmetic.
 */
#include "server/jet/functions/FunctionBodies.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace Jet::Functions {

namespace {

// The server's local date and time, to whole seconds.
QDateTime localNow()
{
    // Takes the local wall clock, drops the milliseconds and labels the result UTC without
    // converting it. For example, 14:05:07.900 local becomes 14:05:07 UTC.
    const QDateTime now = QDateTime::currentDateTime();
    const QTime time = now.time();
    return QDateTime(now.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

} // namespace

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
    // Pairs the time with epochDate, so the serial carries only the time of day.
    return call.dateResult(serialOf(epochDate, localNow().time()));
}

namespace {

// Shared by Year through Second. It takes exactly one argument, returns Null for Null, and
// otherwise returns the part chosen by the lambda as an Integer.
template<typename Part>
Value datePartOf(Call &call, Part part)
{
    call.expect(1, 1);
    if (call.isNull(0))
        return {};
    return Value::ofInteger(part(dateTimeOf(call.date(0))));
}

} // namespace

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
    // A Null first-day argument also makes the whole result Null, not just a Null date.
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
    // Each part is limited to plus or minus ten million before it is multiplied, which keeps year
    // * 12 and the int casts in range.
    constexpr qint64 bound = 10000000;
    qint64 year = call.whole(0, -bound, bound);
    const qint64 month = call.whole(1, -bound, bound);
    const qint64 day = call.whole(2, -bound, bound);
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    // The months are counted from year 0 and split again with a floor division, so months outside
    // 1 to 12 roll over. For DateSerial(2024, 14, 0): months = 24301, y = 2025, the month is 2,
    // first is 2025-02-01, and day 0 gives 2025-01-31. For month 0 of 2024 the result falls in
    // 2023-12.
    const qint64 months = year * 12 + (month - 1);
    const qint64 y = floorDivide(months, 12);
    const QDate first(int(y), int(months - y * 12 + 1), 1);
    // Fails when Qt cannot form the first day of the resulting month.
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
    // The parts are added into one count of seconds, which can spill into other days.
    // TimeSerial(25, -30, 0) is 88200 seconds: epochDate plus one day, at 00:30.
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
    // The amount is cut toward zero, so DateAdd("d", 1.9, d) adds one day. Counts beyond four
    // billion are refused.
    const double amount = std::trunc(call.number(1));
    if (std::fabs(amount) > 4e9)
        throw call.invalid();
    const qint64 n = qint64(amount);
    const QDateTime base = JetDate::toDateTime(call.date(2));
    QDateTime result;
    switch (interval) {
    case Interval::Year:
        // The clamps keep the count inside int for QDate::addYears and addMonths. The quarter
        // limit times 3 equals the month limit of 300000.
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
    // "y", "d" and "w" all add calendar days.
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
        // Years, quarters and months compare calendar positions only, and the time of day is
        // ignored. For quarters, 2023-12-31 is 2023*4+3 = 8095 and 2024-01-01 is 8096, which gives
        // 1.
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
        // Integer division truncates toward zero, so 13 days give 1 and -13 days give -1.
        r = da.daysTo(db) / 7;
        break;
    case Interval::Week: {
        // Each date is moved back weekdayOf - 1 days to the start of its week for the chosen first
        // day. The difference between the two week starts is then an exact multiple of 7.
        const QDate weekA = da.addDays(-(weekdayOf(da, firstDay) - 1));
        const QDate weekB = db.addDays(-(weekdayOf(db, firstDay) - 1));
        r = weekA.daysTo(weekB) / 7;
        break;
    }
    case Interval::Hour:
        // floorDivide keeps times before the epoch in the right hour or minute. 23:59:59 to
        // 00:00:00 of the next day counts as 1 hour.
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
    // Reached only with an interval outside the cases above, and gives Null.
    return {};
}

} // namespace Jet::Functions
