/*
 * Converts between Jet's day serials and Qt dates and times, reads the date texts and interval
 * codes that Jet's date functions take, and counts weekdays and weeks from a chosen first day.
 */
#include "server/jet/functions/JetCalendar.h"

#include "common/JetDate.h"

#include <QRegularExpression>

namespace Jet::Functions {

namespace {

constexpr double firstSerial = -657435; // exclusive: 0100-01-01 is -657434
constexpr double endSerial = 2958466;   // exclusive: 10000-01-01
constexpr qint64 secondsPerDay = 86400;

} // namespace

bool serialInRange(double serial)
{
    return serial > firstSerial && serial < endSerial;
}

bool dateInRange(const QDate &date)
{
    return date.isValid() && date.year() >= 100 && date.year() <= 9999;
}

QDateTime dateTimeOf(double serial)
{
    QDateTime dt = JetDate::toDateTime(serial);
    const int ms = dt.time().msec();
    // Rounds to the nearest second, half up, so 500 ms moves to the next second, even across
    // midnight.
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
        // An absent seconds group reads as 0, so "9:30" is 09:30:00; "25:00" gives an invalid time
        // and no date.
        const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
        // A time alone sits on day serial 0, so only the fraction of a day remains.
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

QString dateText(double serial)
{
    const QDateTime dt = dateTimeOf(serial);
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int weekdayOf(const QDate &date, int firstDay)
{
    const int sundayBased = date.dayOfWeek() % 7 + 1;
    // The Sunday-based number is rotated so that firstDay becomes 1: a Monday (2) with firstDay 2
    // gives (0 + 7) % 7 + 1 = 1.
    return (sundayBased - firstDay + 7) % 7 + 1;
}

int weekOfYear(const QDate &date, int firstDay)
{
    const int offset = weekdayOf(QDate(date.year(), 1, 1), firstDay) - 1;
    // offset is the weekday of 1 January less one: a Saturday with firstDay 1 gives 6, so 2
    // January falls in week (1 + 6) / 7 + 1 = 2.
    return (date.dayOfYear() - 1 + offset) / 7 + 1;
}

qint64 floorDivide(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division truncates toward zero, so the quotient steps down when the remainder is not
    // zero and the signs differ: -7 / 2 gives -3, corrected to -4.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 secondsSinceEpoch(const QDateTime &dt)
{
    // Milliseconds are dropped; days before the epoch give a negative count.
    return epochDate.daysTo(dt.date()) * secondsPerDay + dt.time().msecsSinceStartOfDay() / 1000;
}

std::optional<Interval> intervalOf(const QString &text)
{
    // Matching is trimmed and case-insensitive; "y" is the day of the year and "w" the weekday,
    // not the year or the week.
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

} // namespace Jet::Functions
