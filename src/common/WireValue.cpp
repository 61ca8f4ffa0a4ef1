/*
 * Converts cell values between QVariant and the CBOR sent on the wire, a date going as a CBOR tag
 * around a Jet day serial. fromVariant narrows the many QVariant types to a few CBOR kinds and
 * toVariant widens them back, so an int returns as qlonglong and a QDate as QDateTime.
 */
#include "common/WireValue.h"

#include "common/JetDate.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace WireValue {

QCborValue fromDateSerial(double serial)
{
    return QCborValue(DateTag, QCborValue(serial));
}

bool isDate(const QCborValue &value)
{
    return value.isTag() && value.tag() == DateTag;
}

double dateSerial(const QCborValue &value)
{
    return value.taggedValue().toDouble();
}

QCborValue fromVariant(const QVariant &value)
{
    // Both an empty QVariant and a typed null become CBOR null.
    if (!value.isValid() || value.isNull())
        return QCborValue(QCborValue::Null);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        // Every signed and small unsigned integer type is widened to qint64.
        return QCborValue(value.toLongLong());
    case QMetaType::ULongLong:
        return QCborValue(qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QCborValue(value.toDouble());
    case QMetaType::QDate:
        return fromDateSerial(JetDate::fromDate(value.toDate()));
    case QMetaType::QDateTime:
        return fromDateSerial(JetDate::fromDateTime(value.toDateTime()));
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    default:
        return QCborValue(value.toString());
    }
}

QVariant toVariant(const QCborValue &value)
{
    // The tag test comes first: a tagged value's type is Tag, so the switch alone would give an
    // invalid QVariant for a date.
    if (isDate(value))
        return JetDate::toDateTime(dateSerial(value));
    switch (value.type()) {
    case QCborValue::Integer:
        return QVariant(qlonglong(value.toInteger()));
    case QCborValue::Double:
        return QVariant(value.toDouble());
    case QCborValue::String:
        return QVariant(value.toString());
    case QCborValue::ByteArray:
        return QVariant(value.toByteArray());
    case QCborValue::True:
        return QVariant(true);
    case QCborValue::False:
        return QVariant(false);
    // Null, undefined and any other tag come back as an invalid QVariant.
    default:
        return QVariant();
    }
}

QString formatNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // -0.0 compares equal to 0 and so is also written as 0.
    if (value == 0)
        return QStringLiteral("0");
    // FloatingPointShortest gives the fewest digits that read back exactly, so 0.1 is written as
    // 0.1.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace WireValue
