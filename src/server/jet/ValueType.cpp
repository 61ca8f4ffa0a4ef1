/*
 * Converts between the column types of the schema (FieldType) and the types given to values during
 * translation (ValueType), and combines the types of two values. The conversion loses detail: Memo
 * becomes Text, Currency becomes Float, and TinyInt and SmallInt become Integer, so a round trip
 * gives Text, Float and Integer.
 */
#include "server/jet/ValueType.h"

namespace Jet {

ValueType fromFieldType(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return ValueType::Text;
    case FieldType::TinyInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
        return ValueType::Integer;
    case FieldType::Float:
    case FieldType::Currency:
        return ValueType::Float;
    case FieldType::Boolean:
        return ValueType::Boolean;
    case FieldType::DateTime:
        return ValueType::Date;
    case FieldType::Blob:
        return ValueType::Blob;
    case FieldType::Unknown:
        break;
    }
    return ValueType::Unknown;
}

// Null and Unknown, which have no column type, become FieldType::Unknown.
FieldType toFieldType(ValueType type)
{
    switch (type) {
    case ValueType::Text:
        return FieldType::Text;
    case ValueType::Integer:
        return FieldType::Integer;
    case ValueType::Float:
        return FieldType::Float;
    case ValueType::Boolean:
        return FieldType::Boolean;
    case ValueType::Date:
        return FieldType::DateTime;
    case ValueType::Blob:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

bool isNumeric(ValueType t)
{
    return t == ValueType::Integer || t == ValueType::Float || t == ValueType::Boolean;
}

// For example, merge(Integer, Float) is Float, and merge(Boolean, Integer) is Integer because
// Boolean counts as numeric. merge(Text, Integer) is Unknown, and merge(Null, Null) stays Null.
ValueType merge(ValueType a, ValueType b)
{
    if (a == b)
        return a;
    if (a == ValueType::Null)
        return b;
    if (b == ValueType::Null)
        return a;
    if (isNumeric(a) && isNumeric(b))
        return (a == ValueType::Float || b == ValueType::Float) ? ValueType::Float
                                                                : ValueType::Integer;
    return ValueType::Unknown;
}

} // namespace Jet
