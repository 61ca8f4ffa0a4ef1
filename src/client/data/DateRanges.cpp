/*
 * Builds date bounds for list filters and SQL conditions: Jet day serials as SQL text, and named
 * or configured ranges as QDate and QDateTime values. The entry points check their dates with
 * requireValid, so an invalid date becomes a DataError rather than a wrong bound. Period ends are
 * built as zone-less UTC date-times by dayStart and dayEnd.
 */
#include "client/data/DateRanges.h"

#include "client/data/DataConnection.h"
#include "client/data/IniFile.h"
#include "client/data/SharedUtilities.h"
#include "common/JetDate.h"

#include <QDir>
#include <algorithm>

namespace {

void requireValid(QDate date)
{
    if (!date.isValid())
        throw DataError(QStringLiteral("日期无效"));
}

QDateTime dayStart(QDate date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

QDateTime dayEnd(QDate date)
{
    // The millisecond end covers every stored time on the last day of a period.
    return QDateTime(date, QTime(23, 59, 59, 999), Qt::UTC);
}

} // namespace

QString DayEndSerial(const QString &dateText)
{
    const std::optional<double> serial = JetDate::parse(dateText);
    if (!serial)
        throw DataError(QStringLiteral("“%1”不是有效的日期").arg(dateText));
    return DayEndSerial(JetDate::toDate(*serial));
}

QString DayEndSerial(QDate date)
{
    requireValid(date);
    // Seconds precision only, unlike dayEnd's .999, so the serial is the server's day-end value.
    return ShortestDecimal(JetDate::fromDateTime(QDateTime(date, QTime(23, 59, 59), Qt::UTC)));
}

QString DateRangeCondition(bool withFrom, QDate from, QDate to)
{
    QString condition;
    if (withFrom) {
        requireValid(from);
        // For from = to = 2024-03-01 the bounds are serial 45352 (midnight) and 45352.99998842592
        // (day end).
        condition = QStringLiteral(" and M.RQ >=") + ShortestDecimal(JetDate::fromDate(from));
    }
    return condition + QStringLiteral(" and M.RQ <=") + DayEndSerial(to);
}

bool DateRangeByName(const QString &period, QDateTime &from, QDateTime &to, const QDateTime &now)
{
    const QDate today = now.date();
    requireValid(today);
    // Today, yesterday and the day before set both ends to this same moment at that day's offset,
    // not to the day's start and end.
    const QDateTime base(today, now.time(), Qt::UTC);
    // A Thursday (4) goes back 3 days, a Monday 0, a Sunday (7) 6.
    const QDate monday = today.addDays(1 - today.dayOfWeek()); // Qt: Monday 1 … Sunday 7
    // Counted from day 1, so stepping back a month never clamps: from 31 March it gives 1
    // February.
    const QDate lastMonth = MonthStart(today).addMonths(-1);
    QDateTime first;
    QDateTime last;
    if (period == u"今天") {
        first = last = base;
    } else if (period == u"昨天") {
        first = last = base.addDays(-1);
    } else if (period == u"前天") {
        first = last = base.addDays(-2);
    } else if (period == u"本周") {
        first = dayStart(monday);
        last = dayEnd(monday.addDays(6));
    } else if (period == u"上周") {
        first = dayStart(monday.addDays(-7));
        last = dayEnd(monday.addDays(-1));
    } else if (period == u"本月") {
        first = dayStart(MonthStart(today));
        last = dayEnd(MonthEnd(today));
    } else if (period == u"上月") {
        first = dayStart(lastMonth);
        last = dayEnd(MonthEnd(lastMonth));
    } else if (period == u"本年") {
        first = dayStart(QDate(today.year(), 1, 1));
        last = dayEnd(QDate(today.year(), 12, 31));
    } else if (period == u"上年") {
        first = dayStart(QDate(today.year() - 1, 1, 1));
        last = dayEnd(QDate(today.year() - 1, 12, 31));
    } else {
        return false;
    }
    // Written only on a match, so an unknown name leaves both outputs untouched.
    from = first;
    to = last;
    return true;
}

bool DateRangeByName(const QString &period, QDateTime &from, QDateTime &to)
{
    return DateRangeByName(period, from, to, QDateTime::currentDateTime());
}

int DefaultDateRange(const QString &programFolder, QDate &from, QDate &to, QDate today)
{
    requireValid(today);
    const IniFile settings(QDir(programFolder).filePath(QStringLiteral("System/SystemSet.ini")));
    const QString section = QStringLiteral("CurrentWork");
    // A missing ItemIndex reads as 0, which picks today.
    const int choice = settings.readInteger(section, QStringLiteral("ItemIndex"), 0);
    switch (choice) {
    case 0:
        from = to = today;
        break;
    case 1:
    case 4:
        from = MonthStart(today);
        to = MonthEnd(today);
        break;
    case 2:
        // Day 30 on 2024-03-31 gives 2024-03-01; a missing Day gives 0, today alone.
        from = today.addDays(-settings.readInteger(section, QStringLiteral("Day"), 0));
        to = today;
        break;
    case 3: {
        // The period that ends in this month: from day KJQJ of the month
        // before (its last day when the month is shorter) to the day before
        // the same day one month on. A first day below 1 counts as 1.
        const int firstDay = settings.readInteger(section, QStringLiteral("KJQJ"), 1);
        if (firstDay <= 1) {
            from = MonthStart(today);
        } else {
            // With KJQJ 26 and today 2024-03-10, previous is 2024-02-01, so from is 2024-02-26 and
            // to 2024-03-25; KJQJ 31 clamps to 2024-02-29 and to becomes 2024-03-28.
            const QDate previous = MonthStart(today).addMonths(-1);
            from = QDate(previous.year(),
                         previous.month(),
                         std::min(firstDay, previous.daysInMonth()));
        }
        to = from.addMonths(1).addDays(-1);
        break;
    }
    // An unknown index leaves the dates unchanged but is still returned.
    default:
        break;
    }
    return choice;
}

int DefaultDateRange(const QString &programFolder, QDate &from, QDate &to)
{
    return DefaultDateRange(programFolder, from, to, QDate::currentDate());
}

QDate MonthStart(QDate date)
{
    requireValid(date);
    return QDate(date.year(), date.month(), 1);
}

QDate MonthEnd(QDate date)
{
    requireValid(date);
    return QDate(date.year(), date.month(), date.daysInMonth());
}
