#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// Dates as Jet's functions see them: day serials since 1899-12-30 within the
// years 100 to 9999, shown to the second.
namespace Jet::Functions {

inline const QDate epochDate(1899, 12, 30);

bool serialInRange(double serial);
bool dateInRange(const QDate &date);
// The date and time of a serial, to the nearest second as Jet shows it.
QDateTime dateTimeOf(double serial);
double serialOf(const QDate &date, const QTime &time);
// What Jet's functions accept as a date: JetDate::parse's forms, a time alone
// ("hh:nn[:ss]") and "yyyy年m月d日[ hh:nn[:ss]]".
std::optional<double> parseDateText(const QString &text);
// "yyyy-mm-dd", and " hh:nn:ss" when the serial has a time of day.
QString dateText(double serial);
// Sunday = 1 … Saturday = 7, counted from the given first day of the week.
int weekdayOf(const QDate &date, int firstDay);
// The week of the year, the first week being the one that holds 1 January.
int weekOfYear(const QDate &date, int firstDay);
qint64 floorDivide(qint64 a, qint64 b);
qint64 secondsSinceEpoch(const QDateTime &dt);

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };
std::optional<Interval> intervalOf(const QString &text);

} // namespace Jet::Functions
