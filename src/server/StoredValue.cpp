/*
 * Converts values received over the wire as QCborValue into the QVariant form stored in a column
 * of a given FieldType. fromWire chooses a branch by column type. Each branch reads the value
 * through one of two helpers and then applies its own range or format check: numberFromWire, which
 * hands strings to numberFromText, or textFromWire. Calls share no state, and a failure is
 * reported only through the optional error string.
 */
#include "server/StoredValue.h"

#include "common/JetDate.h"
#include "common/WireValue.h"

#include <cmath>
#include <optional>

namespace StoredValue {

namespace {

// Trims the text and parses it as a number. If that fails, it drops every comma and tries again,
// so "1,234.5" gives 1234.5. Returns nothing when neither parse succeeds.
std::optional<double> numberFromText(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    double d = trimmed.toDouble(&ok);
    if (ok)
        return d;
    // Thousands separators as the client shows them.
    QString plain = trimmed;
    plain.remove(QLatin1Char(','));
    d = plain.toDouble(&ok);
    if (ok && !plain.isEmpty())
        return d;
    return std::nullopt;
}

// The numeric reading of any wire value. Dates are tested before the type switch, so anything
// WireValue takes for a date yields its day serial whatever its CBOR type. Truths follow Jet's
// -1/0, and any other type gives nothing.
std::optional<double> numberFromWire(const QCborValue &value)
{
    if (WireValue::isDate(value))
        return WireValue::dateSerial(value);
    switch (value.type()) {
    case QCborValue::Integer:
        return double(value.toInteger());
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::True:
        return -1.0;
    case QCborValue::False:
        return 0.0;
    case QCborValue::String:
        return numberFromText(value.toString());
    default:
        return std::nullopt;
    }
}

// The text reading of any wire value. A date whose serial is whole, such as 100.0, prints through
// toDateText. One with a fraction, such as 100.25, prints through toText. Byte arrays are read as
// UTF-8.
QString textFromWire(const QCborValue &value)
{
    if (WireValue::isDate(value)) {
        const double serial = WireValue::dateSerial(value);
        return serial == std::trunc(serial) ? JetDate::toDateText(serial) : JetDate::toText(serial);
    }
    switch (value.type()) {
    case QCborValue::Integer:
        return QString::number(value.toInteger());
    case QCborValue::Double:
        return WireValue::formatNumber(value.toDouble());
    case QCborValue::True:
        return QStringLiteral("True");
    case QCborValue::False:
        return QStringLiteral("False");
    case QCborValue::ByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QString describe(const QCborValue &value)
{
    return textFromWire(value);
}

} // namespace

QVariant fromWire(const QCborValue &value, FieldType type, QString *error)
{
    // Null and undefined are checked before the column type. For every type they come back as an
    // invalid QVariant and never set error.
    if (value.isNull() || value.isUndefined())
        return QVariant();
    // Sets error only when the caller passed one. It returns the same invalid QVariant as a null,
    // so a caller can tell a failure from a null only by whether error became non-empty.
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return QVariant();
    };
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(textFromWire(value));
    case FieldType::TinyInt:
    case FieldType::SmallInt:
    case FieldType::Integer: {
        // A CBOR integer is range-checked exactly and stored as is, without passing through
        // double.
        if (value.isInteger()) {
            const qint64 i = value.toInteger();
            if (type == FieldType::TinyInt && (i < 0 || i > 255))
                return fail(QStringLiteral("数值 %1 超出了字节型字段的范围").arg(i));
            if (type == FieldType::SmallInt && (i < -32768 || i > 32767))
                return fail(QStringLiteral("数值 %1 超出了整型字段的范围").arg(i));
            return QVariant(qlonglong(i));
        }
        // Other values, numeric text included, are read as doubles and rounded first. "2.5" stores
        // 2 and "3.5" stores 4, while 255.6 bound for a TinyInt rounds to 256 and fails the range
        // check.
        const auto d = numberFromWire(value);
        if (!d || !std::isfinite(*d))
            return fail(QStringLiteral("“%1”不是有效的数值").arg(describe(value)));
        // Jet rounds to the nearest whole number, halves to even.
        const double rounded = std::nearbyint(*d);
        double low = -2147483648.0, high = 2147483647.0;
        if (type == FieldType::TinyInt) {
            low = 0;
            high = 255;
        }
        if (type == FieldType::SmallInt) {
            low = -32768;
            high = 32767;
        }
        if (rounded < low || rounded > high)
            return fail(QStringLiteral("数值 %1 超出了字段的范围").arg(describe(value)));
        return QVariant(qlonglong(rounded));
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const auto d = numberFromWire(value);
        if (!d || !std::isfinite(*d))
            return fail(QStringLiteral("“%1”不是有效的数值").arg(describe(value)));
        return QVariant(*d);
    }
    case FieldType::Boolean: {
        // The words are matched after trimming, in either case. Other text, such as "1" or "0",
        // falls through to the numeric reading, where every nonzero number stores -1.
        if (value.isString()) {
            const QString t = value.toString().trimmed();
            if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"是"
                || t.compare(u"yes", Qt::CaseInsensitive) == 0)
                return QVariant(qlonglong(-1));
            if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"否"
                || t.compare(u"no", Qt::CaseInsensitive) == 0)
                return QVariant(qlonglong(0));
        }
        const auto d = numberFromWire(value);
        if (!d)
            return fail(QStringLiteral("“%1”不是有效的逻辑值").arg(describe(value)));
        return QVariant(qlonglong(*d != 0 ? -1 : 0));
    }
    case FieldType::DateTime: {
        // Strings go to JetDate::parse alone and never to the numeric reading. Numbers and truths
        // are stored unchanged as day serials.
        if (value.isString()) {
            if (const auto serial = JetDate::parse(value.toString()))
                return QVariant(*serial);
            return fail(QStringLiteral("“%1”不是有效的日期").arg(value.toString()));
        }
        const auto d = numberFromWire(value);
        if (!d || !std::isfinite(*d))
            return fail(QStringLiteral("“%1”不是有效的日期").arg(describe(value)));
        return QVariant(*d);
    }
    case FieldType::Blob:
        // Byte arrays are kept as they are; any other value is stored as the UTF-8 bytes of its
        // text reading.
        if (value.isByteArray())
            return QVariant(value.toByteArray());
        return QVariant(textFromWire(value).toUtf8());
    case FieldType::Unknown:
        break;
    }
    // A column of unknown type stores the value by its own wire type: dates as serials, truths as
    // -1/0 and anything unlisted as its string.
    if (WireValue::isDate(value))
        return QVariant(WireValue::dateSerial(value));
    switch (value.type()) {
    case QCborValue::Integer:
        return QVariant(qlonglong(value.toInteger()));
    case QCborValue::Double:
        return QVariant(value.toDouble());
    case QCborValue::True:
        return QVariant(qlonglong(-1));
    case QCborValue::False:
        return QVariant(qlonglong(0));
    case QCborValue::ByteArray:
        return QVariant(value.toByteArray());
    default:
        return QVariant(value.toString());
    }
}

} // namespace StoredValue
