#pragma once

#include "common/FieldType.h"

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

// Server side: the wire value converted for storing into a column of the given type, as Jet
// converts on assignment. Null comes back as an invalid QVariant; a value that
// cannot be converted sets error (which the caller clears beforehand).
QVariant toStored(const QCborValue &value, FieldType type, QString *error);

// The shortest text that reads back to the same double.
QString formatNumber(double value);

} // namespace WireValue
