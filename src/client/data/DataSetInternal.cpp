/*
 * Helpers shared by the dataset's parts. They provide one total order over stored values, a
 * pattern match in the manner of SQL's like, display text for values, and the QVariant type each
 * field data type is stored under. They also convert stored values to and from CBOR for the local
 * file, and map field kinds to names and back. cborOf and variantOf each treat every type
 * storageType returns explicitly, so a stored value comes back with the same type, with date-times
 * coming back as UTC.
 */
#include "client/data/DataSetInternal.h"

#include "client/data/TextCollation.h"

#include <QCborArray>
#include <QCborMap>
#include <climits>

namespace DataSetDetail {

int compareText(QStringView a, QStringView b)
{
    return TextCollation::compare(a, b);
}

bool isNumberType(int t)
{
    return t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int
           || t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::Float;
}

template<typename T>
int threeWay(const T &x, const T &y)
{
    // Only operator< is used, so T needs nothing more; values where neither is less count as
    // equal.
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Null first; text without case; numbers by value.
int compareValues(const QVariant &a, const QVariant &b)
{
    // An invalid QVariant is the dataset's null: two nulls are equal, and a null sorts before any
    // value.
    const bool aNull = !a.isValid();
    const bool bNull = !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const int ta = a.typeId();
    const int tb = b.typeId();
    // The stored QString is read in place through constData, with no copy made by toString.
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return compareText(*static_cast<const QString *>(a.constData()),
                           *static_cast<const QString *>(b.constData()));
    // Two integers compare exactly; through double, 9007199254740993 and 9007199254740992 would
    // compare equal.
    if (ta == QMetaType::LongLong && tb == QMetaType::LongLong)
        return threeWay(*static_cast<const qlonglong *>(a.constData()),
                        *static_cast<const qlonglong *>(b.constData()));
    // Mixed numeric types compare as doubles, e.g. LongLong 3 against Double 2.5 gives 1.
    if (isNumberType(ta) && isNumberType(tb))
        return threeWay(a.toDouble(), b.toDouble());
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime)
        return threeWay(a.toDateTime(), b.toDateTime());
    if (ta == QMetaType::Bool && tb == QMetaType::Bool)
        return threeWay(int(a.toBool()), int(b.toBool()));
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray)
        return threeWay(a.toByteArray(), b.toByteArray());
    // Any other pair, including a number against a text, falls back to comparing their string
    // forms.
    return compareText(a.toString(), b.toString());
}

QStringList splitNames(const QString &text)
{
    QStringList names;
    // Empty and blank pieces are dropped, e.g. " a ; ;b;" gives a and b.
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// SQL's like: "%" any run, "_" one character; without case.
bool likeMatch(QStringView text, QStringView pattern)
{
    // Wildcard matching with backtracking: starP remembers the last '%' and starT the text
    // position it has absorbed up to. On a mismatch the '%' takes one more character and matching
    // resumes just after it. For text "abc" and pattern "a%c": 'a' matches, '%' sets starP 1 and
    // starT 1, 'c' fails against 'b', so t becomes 2 and 'c' matches, ending with p at 3.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size()
                   && (pattern[p] == u'_'
                       || TextCollation::foldCase(pattern[p].unicode())
                              == TextCollation::foldCase(text[t].unicode()))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // A trailing '%' may match nothing, so "ab%" matches "ab"; any other leftover pattern means no
    // match.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

QString valueText(const QVariant &value)
{
    // Bool shows as "True"/"False" rather than QVariant's lower-case text.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // 15 significant digits hide binary noise, e.g. 0.1 + 0.2 shows as "0.3".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

int storageType(FieldDataType type)
{
    switch (type) {
    case FieldDataType::Integer:
    case FieldDataType::SmallInt:
        return QMetaType::LongLong;
    case FieldDataType::Float:
    case FieldDataType::Currency:
        return QMetaType::Double;
    case FieldDataType::Boolean:
        return QMetaType::Bool;
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        return QMetaType::QDateTime;
    case FieldDataType::Blob:
        return QMetaType::QByteArray;
    case FieldDataType::String:
    case FieldDataType::Memo:
        break;
    }
    // String, Memo and any enum value not listed are stored as QString.
    return QMetaType::QString;
}

QCborValue cborOf(const QVariant &value)
{
    // A null field is written as CBOR null.
    if (!value.isValid())
        return QCborValue(QCborValue::Null);
    switch (value.typeId()) {
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::LongLong:
        return QCborValue(qint64(value.toLongLong()));
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::QDateTime:
        return QCborValue(value.toDateTime());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    default:
        return QCborValue::fromVariant(value);
    }
}

QVariant variantOf(const QCborValue &value)
{
    // Both null and undefined read back as the invalid QVariant.
    if (value.isNull() || value.isUndefined())
        return QVariant();
    if (value.isString())
        return value.toString();
    // CBOR integers come back as qlonglong, matching the storage type of Integer and SmallInt.
    if (value.isInteger())
        return qlonglong(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool();
    if (value.isDateTime())
        return value.toDateTime().toUTC();
    if (value.isByteArray())
        return value.toByteArray();
    return value.toVariant();
}

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Calculated:
        return QStringLiteral("calculated");
    case FieldKind::Lookup:
        return QStringLiteral("lookup");
    case FieldKind::Data:
        break;
    }
    return QStringLiteral("data");
}

// The inverse of kindName, matched exactly and with case; any other name gives nullopt.
std::optional<FieldKind> kindFromName(const QString &name)
{
    if (name == u"data")
        return FieldKind::Data;
    if (name == u"calculated")
        return FieldKind::Calculated;
    if (name == u"lookup")
        return FieldKind::Lookup;
    return std::nullopt;
}

} // namespace DataSetDetail
