#pragma once

#include <QString>

struct sqlite3_value;

namespace Jet::Functions {

// Why a call fails; SQLite hands the message to the statement's caller.
struct CallFailure
{
    QString message;
};

inline QString overflowMessage()
{
    return QStringLiteral("溢出");
}

inline QString mismatchMessage()
{
    return QStringLiteral("类型不匹配");
}

// The longest text a function reads or builds, in characters (UTF-16 code
// units, as a column's size counts them). A Jet Memo holds about a gigabyte;
// the server keeps every value far below that, so that one short statement
// (Space(999999999)) cannot take the memory the other clients' requests need.
inline constexpr qsizetype MaxTextLength = 16 * 1024 * 1024;

inline QString textTooLongMessage()
{
    return QStringLiteral("文本太长：一个文本值最多 %1 个字符").arg(MaxTextLength);
}

// Throws when a text of that many characters would pass the limit.
inline void checkTextLength(qint64 length)
{
    if (length > MaxTextLength)
        throw CallFailure{textTooLongMessage()};
}

struct Value
{
    enum Kind { Null, Integer, Real, Text, Argument };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    QString text;
    sqlite3_value *argument = nullptr; // handed back untouched, type and all

    static Value ofInteger(qint64 v)
    {
        Value r;
        r.kind = Integer;
        r.integer = v;
        return r;
    }
    static Value ofReal(double v)
    {
        Value r;
        r.kind = Real;
        r.real = v == 0 ? 0.0 : v; // no negative zero
        return r;
    }
    static Value ofText(const QString &v)
    {
        Value r;
        r.kind = Text;
        r.text = v;
        return r;
    }
    static Value ofArgument(sqlite3_value *v)
    {
        Value r;
        r.kind = Argument;
        r.argument = v;
        return r;
    }
    static Value ofBoolean(bool v) { return ofInteger(v ? -1 : 0); }

    bool isNull() const { return kind == Null; }
    bool isNumber() const { return kind == Integer || kind == Real; }
    double number() const { return kind == Integer ? double(integer) : real; }
};

// Kinds of value the generator tells apart in an extra argument: 'd' a date
// serial, 'b' a boolean.
enum class Kind { Plain, Date, Boolean };

// A number as Jet writes it into text: integers plainly, doubles with the 15
// significant digits Jet shows (CStr(0.1+0.2) is "0.3").
QString numberText(const Value &v);
QString textOf(const Value &v);

} // namespace Jet::Functions
