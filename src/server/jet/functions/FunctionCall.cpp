#include "server/jet/functions/FunctionCall.h"

#include <cmath>
#include <sqlite3.h>

namespace Jet::Functions {

namespace {

Value readArgument(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Value::ofInteger(sqlite3_value_int64(value));
    case SQLITE_FLOAT: {
        // SQLite's own arithmetic overflows to infinity; to Jet that is an overflow.
        const double real = sqlite3_value_double(value);
        if (!std::isfinite(real))
            throw CallFailure{overflowMessage()};
        return Value::ofReal(real);
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int bytes = sqlite3_value_bytes(value);
        // UTF-8 takes at most three bytes for a UTF-16 code unit: so many
        // bytes are too many characters, whatever they spell.
        checkTextLength(bytes / 3);
        Value v = Value::ofText(QString::fromUtf8(text, bytes));
        checkTextLength(v.text.size());
        return v;
    }
    }
}

} // namespace

Call::Call(const Function &function, sqlite3_context *context, int argc, sqlite3_value **argv)
    : m_function(function)
    , m_context(context)
    , m_argv(argv)
{
    m_args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        m_args.append(readArgument(argv[i]));
}

CallFailure Call::invalid() const
{
    if (m_function.isOperator)
        return CallFailure{mismatchMessage()};
    return CallFailure{QStringLiteral("函数 %1 的参数无效").arg(QLatin1String(m_function.jetName))};
}

Kind kindOf(const Call &call, int i)
{
    if (i >= call.count() || call.isNull(i))
        return Kind::Plain;
    const QString k = call.text(i).trimmed().toLower();
    if (k == u"d")
        return Kind::Date;
    if (k == u"b")
        return Kind::Boolean;
    return Kind::Plain;
}

} // namespace Jet::Functions
