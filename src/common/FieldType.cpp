/*
 * Maps declared SQL type texts to FieldType and converts FieldType to and from the lowercase names
 * in typeNames. parseDeclaredType splits a declaration into a base word and an optional first
 * number in parentheses. It then picks the type by comparing the uppercased base with fixed lists
 * of type words.
 */
#include "common/FieldType.h"

#include <QRegularExpression>

namespace {
struct TypeName
{
    FieldType type;
    const char *name;
};
constexpr TypeName typeNames[] = {
    {FieldType::Unknown, "unknown"},
    {FieldType::Text, "text"},
    {FieldType::Memo, "memo"},
    {FieldType::TinyInt, "tinyint"},
    {FieldType::SmallInt, "smallint"},
    {FieldType::Integer, "integer"},
    {FieldType::Float, "float"},
    {FieldType::Currency, "currency"},
    {FieldType::Boolean, "boolean"},
    {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},
};
} // namespace

DeclaredType parseDeclaredType(const QString &declared)
{
    // The lazy base capture may hold spaces between letters, so "double precision" matches as one
    // base. Anything after the first number up to the closing parenthesis is ignored, so
    // "DECIMAL(10,2)" gives base DECIMAL and size 10. A digit inside the base, as in "INT8", makes
    // the whole match fail.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([A-Za-z_ ]*?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"));
    DeclaredType result;
    const QRegularExpressionMatch match = pattern.match(declared);
    // An unmatched text yields Unknown with size 0.
    if (!match.hasMatch())
        return result;
    const QString base = match.captured(1).toUpper();
    const int size = match.captured(2).toInt();
    if (base == u"VARCHAR" || base == u"CHAR" || base == u"NVARCHAR" || base == u"NCHAR"
        || base == u"CHARACTER" || base == u"VARYING CHARACTER") {
        result.type = FieldType::Text;
        // A text type without a width, or with width 0, gets 255: "VARCHAR" gives 255 and
        // "VARCHAR(20)" gives 20. Every other type keeps size 0, even when the declaration has a
        // number.
        result.size = size > 0 ? size : 255;
    } else if (base == u"LONGTEXT" || base == u"TEXT" || base == u"MEMO" || base == u"CLOB") {
        result.type = FieldType::Memo;
    } else if (base == u"TINYINT" || base == u"BYTE") {
        result.type = FieldType::TinyInt;
    } else if (base == u"SMALLINT" || base == u"SHORT") {
        result.type = FieldType::SmallInt;
    } else if (base == u"INTEGER" || base == u"INT" || base == u"BIGINT" || base == u"LONG"
               || base == u"COUNTER" || base == u"AUTOINCREMENT") {
        result.type = FieldType::Integer;
    } else if (base == u"FLOAT" || base == u"DOUBLE" || base == u"REAL" || base == u"NUMERIC"
               || base == u"DECIMAL" || base == u"SINGLE" || base == u"DOUBLE PRECISION") {
        result.type = FieldType::Float;
    } else if (base == u"CURRENCY" || base == u"MONEY") {
        result.type = FieldType::Currency;
    } else if (base == u"BIT" || base == u"BOOLEAN" || base == u"YESNO" || base == u"LOGICAL") {
        result.type = FieldType::Boolean;
    } else if (base == u"DATETIME" || base == u"DATE" || base == u"TIME" || base == u"TIMESTAMP") {
        result.type = FieldType::DateTime;
    } else if (base == u"BLOB" || base == u"IMAGE" || base == u"LONGBINARY"
               || base == u"OLEOBJECT") {
        result.type = FieldType::Blob;
    }
    // A base found in none of the lists leaves the type Unknown.
    return result;
}

QString fieldTypeName(FieldType type)
{
    for (const TypeName &entry : typeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    // Only a value missing from typeNames reaches here, and it gets the same text as Unknown.
    return QStringLiteral("unknown");
}

FieldType fieldTypeFromName(const QString &name)
{
    for (const TypeName &entry : typeNames) {
        // Names compare case-sensitively, so only the lowercase names round-trip: "Text" gives
        // Unknown.
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return FieldType::Unknown;
}

bool isNumericFieldType(FieldType type)
{
    switch (type) {
    case FieldType::TinyInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}
