#pragma once

#include <QDateTime>
#include <QString>

// Display formats of numbers and dates, as fields, grid footers and exports
// write them.
//
// Numbers: "#" an optional digit, "0" a required digit, "," anywhere in the
// integer part switches on thousands separators, the first "." is the decimal
// point, "%" multiplies by 100 and is shown, text in single or double quotes
// and any other character are shown as they stand. Up to three sections
// separated by ";": positive, negative (shown without its sign), zero.
// Rounding is decimal, halves away from zero, on the shortest decimal text of
// the double: 2.345 with "0.00" gives "2.35".
//
// Dates: yyyy, yy, m, mm, d, dd, h, hh, n, nn, s, ss, zzz ("mm" straight
// after an hour is minutes), quoted text as it stands.
namespace NumberFormat {

// What a numeric field without its own format shows.
inline QString defaultFormat()
{
    return QStringLiteral("#,0.##");
}

QString formatNumber(double value, const QString &format);
QString formatDateTime(const QDateTime &value, const QString &format);

// The value rounded to the given number of decimals, halves away from zero in
// decimal (the rounding formatNumber applies).
double roundTo(double value, int decimals);

} // namespace NumberFormat
