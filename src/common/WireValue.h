#pragma once

#include <QCborValue>
#include <QVariant>

// How values travel between client and server. Null, integers, floats, text,
// booleans and byte strings are plain CBOR; a date is a tagged day serial so
// that it arrives exactly as Jet stores it, without any time zone.
namespace WireValue {

inline constexpr QCborTag DateTag = QCborTag(39001);

// Client side: a QVariant (QDateTime/QDate for dates) to and from the wire.
QCborValue fromVariant(const QVariant &value);
QVariant toVariant(const QCborValue &value);

QCborValue fromDateSerial(double serial);
bool isDate(const QCborValue &value);
double dateSerial(const QCborValue &value);

// The shortest text that reads back to the same double.
QString formatNumber(double value);

} // namespace WireValue
