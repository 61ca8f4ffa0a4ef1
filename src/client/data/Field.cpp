/*
 * Holds one column of a DataSet (type, size, display settings, lookup link) and converts any
 * QVariant to the value its type stores. Writes go through SetValue to the owning dataset's
 * checkWritable and setFieldValue, with convert in between; convert uses convertValue, which gives
 * nullopt for an unusable value, and refuse, which turns that into a DataError worded for the
 * type. Reads fetch the dataset's value by index and return text, number, boolean or date through
 * the same helpers, with a neutral default for Null. Text passes through the OnGetText and
 * OnSetText handlers when set, otherwise through the display and edit formats.
 */
#include "client/data/Field.h"

#include "client/data/DataSet.h"
#include "client/data/NumberFormat.h"
#include "common/JetDate.h"

#include <QRegularExpression>
#include <climits>
#include <cmath>

namespace {

struct TypeName
{
    FieldDataType type;
    const char *name;
};
// Both name lookups scan this table: a type missing here has no name, and an unknown name falls
// back to String.
constexpr TypeName typeNames[] = {
    {FieldDataType::String, "String"},
    {FieldDataType::Integer, "Integer"},
    {FieldDataType::SmallInt, "SmallInt"},
    {FieldDataType::Float, "Float"},
    {FieldDataType::Currency, "Currency"},
    {FieldDataType::Boolean, "Boolean"},
    {FieldDataType::Date, "Date"},
    {FieldDataType::DateTime, "DateTime"},
    {FieldDataType::Time, "Time"},
    {FieldDataType::Memo, "Memo"},
    {FieldDataType::Blob, "Blob"},
};

// Jet day 0: a time-only value is held as this date plus the time, so its day serial is just the
// fraction.
const QDate timeOnlyDate(1899, 12, 30);

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// "1,234.5" and " 12 " read as numbers; words, "inf" and "nan" do not.
std::optional<double> parseNumber(QString text)
{
    text = text.trimmed();
    // Commas are removed anywhere, not only as thousands separators, so "1,2" reads as 12.
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> parseBoolean(const QString &text)
{
    // Matched after trimming and lowering case; -1 counts as yes because Jet stores True as -1.
    const QString t = text.trimmed().toLower();
    static const QStringList yes = {QStringLiteral("true"),
                                    QStringLiteral("t"),
                                    QStringLiteral("yes"),
                                    QStringLiteral("y"),
                                    QStringLiteral("1"),
                                    QStringLiteral("-1"),
                                    QStringLiteral("是"),
                                    QStringLiteral("√")};
    static const QStringList no = {QStringLiteral("false"),
                                   QStringLiteral("f"),
                                   QStringLiteral("no"),
                                   QStringLiteral("n"),
                                   QStringLiteral("0"),
                                   QStringLiteral("否")};
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

QDateTime zoneless(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    if (const auto serial = JetDate::parse(text))
        return JetDate::toDateTime(*serial);
    // Tried only when JetDate::parse fails: "9:05" gives 1899-12-30 09:05:00, and an absent
    // seconds group captures empty text, which toInt reads as 0.
    static const QRegularExpression timeOnly(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = timeOnly.match(text);
    if (m.hasMatch()) {
        const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // "25:00" matches the pattern but is no valid QTime, so it ends in nullopt.
        if (time.isValid())
            return zoneless(timeOnlyDate, time);
    }
    return std::nullopt;
}

QString dateTimeText(const QDateTime &value, FieldDataType type)
{
    switch (type) {
    case FieldDataType::Date:
        return NumberFormat::formatDateTime(value, QStringLiteral("yyyy-mm-dd"));
    case FieldDataType::Time:
        return NumberFormat::formatDateTime(value, QStringLiteral("hh:nn:ss"));
    default:
        // A DateTime at exactly midnight shows as a date alone.
        return NumberFormat::formatDateTime(value,
                                            value.time() == QTime(0, 0)
                                                ? QStringLiteral("yyyy-mm-dd")
                                                : QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    }
}

QString floatText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
    return QString::number(value, 'g', 15);
}

// Any held value as text, for messages and for text fields.
QString textOf(const QVariant &value)
{
    const int t = value.typeId();
    if (t == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (isFloatType(t))
        return floatText(value.toDouble());
    if (t == QMetaType::QDateTime)
        return dateTimeText(value.toDateTime(), FieldDataType::DateTime);
    if (t == QMetaType::QDate)
        return dateTimeText(zoneless(value.toDate(), QTime(0, 0)), FieldDataType::Date);
    if (t == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

bool isNullValue(const QVariant &value)
{
    // Both an invalid QVariant and one holding nullptr count as Null.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

std::optional<double> toNumber(const QVariant &value)
{
    const int t = value.typeId();
    if (isIntegerType(t))
        return double(value.toLongLong());
    if (isFloatType(t)) {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (t == QMetaType::Bool)
        return value.toBool() ? -1.0 : 0.0; // True is -1, as Jet has it
    if (t == QMetaType::QDateTime)
        return JetDate::fromDateTime(value.toDateTime());
    if (t == QMetaType::QDate)
        return JetDate::fromDate(value.toDate());
    if (t == QMetaType::QString || t == QMetaType::QByteArray)
        return parseNumber(textOf(value));
    return std::nullopt;
}

std::optional<qlonglong> toInteger(const QVariant &value)
{
    const int t = value.typeId();
    if (isIntegerType(t))
        return value.toLongLong();
    if (t == QMetaType::QString || t == QMetaType::QByteArray) {
        // Whole-number text is tried exactly first, so values beyond a double's 53-bit precision
        // keep every digit; "12.0" or "1e3" are then accepted when whole.
        QString text = textOf(value).trimmed();
        text.remove(QLatin1Char(','));
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return n;
        const auto d = parseNumber(text);
        // The 9.2e18 bound keeps the cast below the qlonglong limit of about 9.22e18.
        if (d && *d == std::trunc(*d) && std::fabs(*d) < 9.2e18)
            return qlonglong(*d);
        return std::nullopt;
    }
    const auto d = toNumber(value);
    if (!d || std::fabs(*d) >= 9.2e18)
        return std::nullopt;
    // 2.5 gives 2 and 3.5 gives 4; Booleans arrive as -1 or 0 and dates as their rounded day
    // serial.
    return qlonglong(std::nearbyint(*d)); // halves to even, as the server assigns
}

std::optional<QDateTime> toDateTime(const QVariant &value)
{
    const int t = value.typeId();
    if (t == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // A date-time in another spec keeps its wall-clock date and time and is relabelled UTC,
        // not converted.
        return dt.timeSpec() == Qt::UTC ? dt : zoneless(dt.date(), dt.time());
    }
    if (t == QMetaType::QDate)
        return zoneless(value.toDate(), QTime(0, 0));
    if (t == QMetaType::QTime)
        return zoneless(timeOnlyDate, value.toTime());
    if (t == QMetaType::QString || t == QMetaType::QByteArray)
        return parseDateTime(textOf(value));
    if (isIntegerType(t) || isFloatType(t)) {
        const double serial = value.toDouble();
        // Numbers are taken as day serials; a magnitude above 3e6 is refused.
        if (!std::isfinite(serial) || std::fabs(serial) > 3e6)
            return std::nullopt;
        return JetDate::toDateTime(serial);
    }
    return std::nullopt;
}

} // namespace

// Tiny and small integers share SmallInt; Text and Unknown fall out of the switch to String.
FieldDataType fieldDataTypeFor(FieldType serverType)
{
    switch (serverType) {
    case FieldType::Memo:
        return FieldDataType::Memo;
    case FieldType::TinyInt:
    case FieldType::SmallInt:
        return FieldDataType::SmallInt;
    case FieldType::Integer:
        return FieldDataType::Integer;
    case FieldType::Float:
        return FieldDataType::Float;
    case FieldType::Currency:
        return FieldDataType::Currency;
    case FieldType::Boolean:
        return FieldDataType::Boolean;
    case FieldType::DateTime:
        return FieldDataType::DateTime;
    case FieldType::Blob:
        return FieldDataType::Blob;
    case FieldType::Text:
    case FieldType::Unknown:
        break;
    }
    return FieldDataType::String;
}

bool isNumericDataType(FieldDataType type)
{
    return type == FieldDataType::Integer || type == FieldDataType::SmallInt
           || type == FieldDataType::Float || type == FieldDataType::Currency;
}

QString fieldDataTypeName(FieldDataType type)
{
    for (const TypeName &entry : typeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

FieldDataType fieldDataTypeFromName(const QString &name, bool *ok)
{
    for (const TypeName &entry : typeNames) {
        if (name == QLatin1String(entry.name)) {
            if (ok)
                *ok = true;
            return entry.type;
        }
    }
    if (ok)
        *ok = false;
    return FieldDataType::String;
}

Field::Field(::DataSet *dataSet, const QString &name, FieldDataType type, int size, FieldKind kind)
    : m_dataSet(dataSet)
    , m_name(name)
    , m_type(type)
    , m_size(size)
    , m_kind(kind)
{
    // Only data fields are marked for the update statement and its where clause; other kinds keep
    // the flags' initial value.
    if (kind == FieldKind::Data)
        m_providerFlags = pfInUpdate | pfInWhere;
}

int Field::DisplayWidth() const
{
    // An explicit width wins; otherwise a String uses its size, or 20 when the size is 0, and
    // unlisted types use 10.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldDataType::String:
        return m_size > 0 ? m_size : 20;
    case FieldDataType::Boolean:
        return 5;
    case FieldDataType::Time:
        return 8;
    case FieldDataType::DateTime:
        return 19;
    default:
        return 10;
    }
}

void Field::SetLookup(::DataSet *lookupDataSet,
                      const QString &keyFields,
                      const QString &lookupKeyFields,
                      const QString &resultField)
{
    m_lookupDataSet = lookupDataSet;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = resultField;
}

::DataSet *Field::LookupDataSet() const
{
    return m_lookupDataSet.data();
}

std::optional<QVariant> Field::convertValue(FieldDataType type, const QVariant &value)
{
    // Null in any form converts to Null for every type, before the text checks run.
    if (isNullValue(value))
        return QVariant();
    const int t = value.typeId();
    // An empty text is Null, as the client dataset keeps it; so is a blank one
    // in a field that is not text.
    if ((t == QMetaType::QString || t == QMetaType::QByteArray) && type != FieldDataType::Blob) {
        const QString text = textOf(value);
        const bool isText = type == FieldDataType::String || type == FieldDataType::Memo;
        if (isText ? text.isEmpty() : text.trimmed().isEmpty())
            return QVariant();
    }
    switch (type) {
    case FieldDataType::String:
    case FieldDataType::Memo:
        return QVariant(textOf(value));
    case FieldDataType::Integer:
    case FieldDataType::SmallInt: {
        const auto n = toInteger(value);
        if (!n)
            return std::nullopt;
        // The range is checked after conversion: "40000" converts but is refused for SmallInt, and
        // refuse then reports it as out of range.
        const qlonglong low = type == FieldDataType::SmallInt ? -32768 : INT_MIN;
        const qlonglong high = type == FieldDataType::SmallInt ? 32767 : INT_MAX;
        if (*n < low || *n > high)
            return std::nullopt;
        return QVariant(*n);
    }
    case FieldDataType::Float:
    case FieldDataType::Currency: {
        const auto d = toNumber(value);
        if (!d)
            return std::nullopt;
        // Currency is rounded to four decimals; Float keeps the full double.
        return QVariant(type == FieldDataType::Currency ? NumberFormat::roundTo(*d, 4) : *d);
    }
    case FieldDataType::Boolean: {
        // A Bool passes as is, text goes through parseBoolean's word lists, and any other number
        // is true when non-zero, so 2 gives true.
        if (t == QMetaType::Bool)
            return value;
        if (t == QMetaType::QString || t == QMetaType::QByteArray) {
            const auto b = parseBoolean(textOf(value));
            return b ? std::optional<QVariant>(QVariant(*b)) : std::nullopt;
        }
        const auto d = toNumber(value);
        return d ? std::optional<QVariant>(QVariant(*d != 0)) : std::nullopt;
    }
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time: {
        auto dt = toDateTime(value);
        if (!dt || !dt->isValid())
            return std::nullopt;
        // Date drops the time and Time drops the date: a QDateTime 2024-03-01 10:30 stored in a
        // Time field becomes 1899-12-30 10:30.
        if (type == FieldDataType::Date)
            *dt = zoneless(dt->date(), QTime(0, 0));
        else if (type == FieldDataType::Time)
            *dt = zoneless(timeOnlyDate, dt->time());
        return QVariant(*dt);
    }
    case FieldDataType::Blob:
        // A string is kept as its UTF-8 bytes; any other type is refused.
        if (t == QMetaType::QByteArray)
            return value;
        if (t == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return std::nullopt;
    }
    return std::nullopt;
}

void Field::refuse(const QVariant &value) const
{
    const QString label = DisplayLabel();
    const QString text = textOf(value);
    switch (m_type) {
    case FieldDataType::Integer:
    case FieldDataType::SmallInt:
        // A whole number that failed conversion can only have been out of range, as 40000 in a
        // SmallInt; "1.5" or "abc" get the not-an-integer message instead.
        if (const auto d = toNumber(value); d && *d == std::trunc(*d))
            throw DataError(QStringLiteral("“%1”的值 %2 超出了允许的范围").arg(label, text));
        throw DataError(QStringLiteral("“%1”的内容必须是整数，“%2”不是有效的整数").arg(label, text));
    case FieldDataType::Float:
    case FieldDataType::Currency:
        throw DataError(QStringLiteral("“%1”的内容必须是数字，“%2”不是有效的数字").arg(label, text));
    case FieldDataType::Boolean:
        throw DataError(
            QStringLiteral("“%1”的内容必须是“是”或“否”，“%2”不是有效的逻辑值").arg(label, text));
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        throw DataError(QStringLiteral("“%1”的内容必须是日期，“%2”不是有效的日期").arg(label, text));
    default:
        throw DataError(QStringLiteral("“%1”不能保存“%2”").arg(label, text));
    }
}

QVariant Field::convert(const QVariant &value, bool checkSize) const
{
    const std::optional<QVariant> converted = convertValue(m_type, value);
    // refuse always throws, so converted holds a value below.
    if (!converted)
        refuse(value);
    // Length counts only for String fields with a positive size and a non-Null value, and only
    // when checkSize asks for it.
    if (checkSize && m_type == FieldDataType::String && m_size > 0 && converted->isValid()
        && converted->toString().size() > m_size)
        throw DataError(
            QStringLiteral("“%1”的内容不能超过 %2 个字符").arg(DisplayLabel()).arg(m_size));
    return *converted;
}

QVariant Field::Value() const
{
    // Reads the dataset's current value at this field's index; a field without a dataset reads as
    // Null.
    return m_dataSet ? m_dataSet->fieldValue(m_index) : QVariant();
}

void Field::SetValue(const QVariant &value)
{
    if (!m_dataSet)
        throw DataError(QStringLiteral("字段“%1”不属于任何数据集").arg(DisplayLabel()));
    m_dataSet->checkWritable(*this);
    m_dataSet->setFieldValue(*this, convert(value));
}

QVariant Field::OldValue() const
{
    return m_dataSet ? m_dataSet->oldFieldValue(m_index) : QVariant();
}

bool Field::IsNull() const
{
    return isNullValue(Value());
}

QString Field::AsString() const
{
    const QVariant value = Value();
    if (isNullValue(value))
        return QString();
    switch (m_type) {
    case FieldDataType::Float:
    case FieldDataType::Currency:
        return floatText(value.toDouble());
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        return dateTimeText(value.toDateTime(), m_type);
    default:
        return textOf(value);
    }
}

void Field::SetAsString(const QString &text)
{
    SetValue(QVariant(text));
}

double Field::AsFloat() const
{
    const QVariant value = Value();
    // Null gives 0 here; a stored value that cannot be read as a number throws instead.
    if (isNullValue(value))
        return 0;
    const auto d = toNumber(value);
    if (!d)
        throw DataError(
            QStringLiteral("“%1”的内容“%2”不是有效的数字").arg(DisplayLabel(), textOf(value)));
    return *d;
}

void Field::SetAsFloat(double value)
{
    SetValue(QVariant(value));
}

int Field::AsInteger() const
{
    const QVariant value = Value();
    if (isNullValue(value))
        return 0;
    const auto n = toInteger(value);
    // A value beyond int range, such as 3000000000, throws rather than wrapping.
    if (!n || *n < INT_MIN || *n > INT_MAX)
        throw DataError(
            QStringLiteral("“%1”的内容“%2”不是有效的整数").arg(DisplayLabel(), textOf(value)));
    return int(*n);
}

void Field::SetAsInteger(int value)
{
    // Widened to qlonglong, the width convertValue's integer path produces.
    SetValue(QVariant(qlonglong(value)));
}

bool Field::AsBoolean() const
{
    const QVariant value = Value();
    if (isNullValue(value))
        return false;
    // Reuses the Boolean conversion, so text such as "是" or "0" held in a String field reads as a
    // boolean.
    const auto b = convertValue(FieldDataType::Boolean, value);
    if (!b)
        throw DataError(
            QStringLiteral("“%1”的内容“%2”不是有效的逻辑值").arg(DisplayLabel(), textOf(value)));
    return b->toBool();
}

void Field::SetAsBoolean(bool value)
{
    SetValue(QVariant(value));
}

QDateTime Field::AsDateTime() const
{
    const QVariant value = Value();
    if (isNullValue(value))
        return QDateTime();
    const auto dt = toDateTime(value);
    if (!dt)
        throw DataError(
            QStringLiteral("“%1”的内容“%2”不是有效的日期").arg(DisplayLabel(), textOf(value)));
    return *dt;
}

void Field::SetAsDateTime(const QDateTime &value)
{
    // An invalid QDateTime stores Null.
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

QString Field::formatted(bool displayText) const
{
    // A handler replaces all formatting below; const_cast is needed because the handler takes a
    // non-const Field.
    if (m_onGetText) {
        QString text;
        m_onGetText(const_cast<Field &>(*this), text, displayText);
        return text;
    }
    const QVariant value = Value();
    if (isNullValue(value))
        return QString();
    if (IsNumeric()) {
        // Edit text uses EditFormat when set, else DisplayFormat; with neither, display text uses
        // NumberFormat's default format and edit text the plain AsString form.
        const QString format = displayText || m_editFormat.isEmpty() ? m_displayFormat
                                                                     : m_editFormat;
        if (!format.isEmpty())
            return NumberFormat::formatNumber(value.toDouble(), format);
        return displayText
                   ? NumberFormat::formatNumber(value.toDouble(), NumberFormat::defaultFormat())
                   : AsString();
    }
    switch (m_type) {
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        if (displayText && !m_displayFormat.isEmpty())
            return NumberFormat::formatDateTime(value.toDateTime(), m_displayFormat);
        return AsString();
    case FieldDataType::Boolean: {
        // A DisplayFormat "Yes;No" shows "Yes" for true and "No" for false; without ";" the value
        // shows as True or False.
        const qsizetype split = m_displayFormat.indexOf(QLatin1Char(';'));
        if (split >= 0)
            return value.toBool() ? m_displayFormat.left(split) : m_displayFormat.mid(split + 1);
        return AsString();
    }
    default:
        return AsString();
    }
}

QString Field::DisplayText() const
{
    return formatted(true);
}

QString Field::Text() const
{
    return formatted(false);
}

void Field::SetText(const QString &text)
{
    // A handler takes over entirely; nothing else is written.
    if (m_onSetText) {
        m_onSetText(*this, text);
        return;
    }
    if (m_type == FieldDataType::Boolean) {
        const qsizetype split = m_displayFormat.indexOf(QLatin1Char(';'));
        // Text matching either half of DisplayFormat, ignoring case, sets the value directly, so
        // with "Yes;No" the text "no" stores false; other text goes through SetValue, where
        // parseBoolean's words still apply.
        if (split >= 0 && !text.isEmpty()) {
            if (text.compare(m_displayFormat.left(split), Qt::CaseInsensitive) == 0) {
                SetValue(true);
                return;
            }
            if (text.compare(m_displayFormat.mid(split + 1), Qt::CaseInsensitive) == 0) {
                SetValue(false);
                return;
            }
        }
    }
    SetValue(QVariant(text));
}
