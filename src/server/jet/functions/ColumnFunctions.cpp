#include "server/jet/ColumnMessages.h"
#include "server/jet/functions/FunctionBodies.h"

#include <sqlite3.h>

// What a value must be to be written into a column, checked where the
// generator cannot tell from the statement: Jet refuses a text longer than its
// column and Null in a Yes/No column, whatever statement writes them.

namespace Jet::Functions {

// jet_fits(value, size, column): the value, when its text fits a column of
// that many characters (counted as the column counts them: UTF-16 code units).
Value fitsBody(Call &call)
{
    call.expect(3, 3);
    const Value &v = call.at(0);
    qint64 length = 0;
    switch (v.kind) {
    case Value::Null:
        return {};
    case Value::Integer:
        length = QString::number(v.integer).size();
        break;
    case Value::Real: {
        // The column stores a number as SQLite writes it.
        char text[64];
        sqlite3_snprintf(sizeof text, text, "%!.15g", v.real);
        length = qint64(qstrlen(text));
        break;
    }
    default:
        length = sqlite3_value_type(call.argument(0)) == SQLITE_BLOB
                     ? sqlite3_value_bytes(call.argument(0))
                     : v.text.size();
        break;
    }
    const qint64 size = call.whole(1, 0, MaxTextLength);
    if (length > size)
        throw CallFailure{columnTooSmallMessage(call.text(2), size, length)};
    return Value::ofArgument(call.argument(0));
}

// jet_yesno(value, column): the value as a Yes/No column holds it, -1 or 0.
Value yesnoBody(Call &call)
{
    call.expect(2, 2);
    const Value &v = call.at(0);
    if (v.isNull())
        throw CallFailure{yesNoNullMessage(call.text(1))};
    if (v.kind == Value::Text) {
        const QString t = v.text.trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0)
            return Value::ofBoolean(true);
        if (t.compare(u"False", Qt::CaseInsensitive) == 0)
            return Value::ofBoolean(false);
        const auto n = numberFromText(v.text);
        if (!n)
            throw CallFailure{QStringLiteral("写入是/否字段“%1”的值“%2”不是 True 或 False")
                                  .arg(call.text(1), v.text.left(50))};
        return Value::ofBoolean(*n != 0);
    }
    return Value::ofBoolean(v.number() != 0);
}

} // namespace Jet::Functions
