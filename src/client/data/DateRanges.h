#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date operations behind every date-range condition and chooser. Dates in
// SQL are Jet day serials (days since 1899-12-30, the time as the fraction);
// date-times made here are zone-less (Qt::UTC) as everywhere in the data layer.
// A date that is not valid is a DataError, never a condition on a wrong day.

// The serial of the day at 23:59:59 in ShortestDecimal form, the upper bound
// that includes the whole day: "2024-03-01" gives "45352.99998842592" (which
// reads back as exactly the serial the server keeps for 23:59:59). The text is
// "yyyy-mm-dd" (or "yyyy/m/d"), a time in it is ignored.
QString DayEndSerial(const QString &dateText);
QString DayEndSerial(QDate date);

// " and M.RQ >=" + the from day's serial at midnight (with withFrom only),
// then " and M.RQ <=" + DayEndSerial(to): appended to a statement whose bill
// table is aliased M.
QString DateRangeCondition(bool withFrom, QDate from, QDate to);

// Sets from and to to the period a date-range chooser names, counted from now:
// "今天", "昨天", "前天", "本周", "上周" (weeks run Monday to Sunday), "本月",
// "上月", "本年", "上年". The last day of a period ends at 23:59:59.999.
// Any other text leaves both as they are and gives false.
bool DateRangeByName(const QString &period, QDateTime &from, QDateTime &to, const QDateTime &now);
// The same from the computer's clock.
bool DateRangeByName(const QString &period, QDateTime &from, QDateTime &to);

// Sets the two dates to the default range of bill lists and reports, as
// section CurrentWork of System/SystemSet.ini in programFolder says, and
// returns its ItemIndex: 0 today; 1 and 4 the current month; 2 the last Day
// days up to today; 3 the accounting period that ends in the current month
// and starts on day KJQJ of the month before (KJQJ 1: the current month). Any
// other ItemIndex leaves the dates as they are. Without the file: today, 0.
int DefaultDateRange(const QString &programFolder, QDate &from, QDate &to, QDate today);
// The same with the computer's date.
int DefaultDateRange(const QString &programFolder, QDate &from, QDate &to);

// Day 1 of the date's month.
QDate MonthStart(QDate date);
// The last day of the date's month.
QDate MonthEnd(QDate date);
