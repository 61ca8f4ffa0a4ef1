/*
 * Writes a function value as the text Jet shows: integers as they are, doubles first cut to 15
 * significant digits, and Null or argument values as an empty QString.
 */
#include "server/jet/functions/FunctionValue.h"

#include "common/WireValue.h"

namespace Jet::Functions {

QString numberText(const Value &v)
{
    if (v.kind == Value::Integer)
        return QString::number(v.integer);
    return WireValue::formatNumber(QString::number(v.real, 'g', 15).toDouble());
}

QString textOf(const Value &v)
{
    switch (v.kind) {
    case Value::Integer:
    case Value::Real:
        return numberText(v);
    case Value::Text:
        return v.text;
    default:
        return QString();
    }
}

} // namespace Jet::Functions
