#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Jet keeps a date as the number of days since 1899-12-30, the time of day as
// the fraction. Before that day the whole part counts backwards while the
// fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
namespace JetDate {

double fromDate(QDate date);
double fromDateTime(const QDateTime &dateTime);
QDateTime toDateTime(double serial);
QDate toDate(double serial);

// "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss]", "yyyy/m/d" and the same with a "T";
// nothing when the text is not a valid date.
std::optional<double> parse(const QString &text);

// "yyyy-mm-dd hh:nn:ss"
QString toText(double serial);
// "yyyy-mm-dd"
QString toDateText(double serial);

} // namespace JetDate
