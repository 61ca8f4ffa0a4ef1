#include "server/jet/PostgresGenerator.h"

#include "server/jet/JetError.h"

#include <QStringList>

namespace Jet {

namespace {

// How each argument of a function is handed to its jet_ function on
// PostgreSQL, whose functions take typed arguments: n a number (text read as
// one, by Jet's rules), t text (a number as its text), d a date (text read
// as one), x as it is (the function has a form for text and one for numbers).
struct Signature
{
    const char *name;    // Jet's, lower case
    const char *jetName; // as the function's messages name it
    const char *arguments;
};

const Signature signatures[] = {
    {"val", "Val", "x"},
    {"cdbl", "CDbl", "n"},
    {"csng", "CSng", "n"},
    {"ccur", "CCur", "n"},
    {"clng", "CLng", "n"},
    {"cint", "CInt", "n"},
    {"cbool", "CBool", "x"},
    {"cdate", "CDate", "d"},
    {"cvdate", "CDate", "d"},
    {"datevalue", "DateValue", "d"},
    {"timevalue", "TimeValue", "d"},
    {"str", "Str", "n"},
    {"isnumeric", "IsNumeric", "x"},
    {"isdate", "IsDate", "x"},
    {"left", "Left", "tn"},
    {"right", "Right", "tn"},
    {"mid", "Mid", "tnn"},
    {"len", "Len", "t"},
    {"trim", "Trim", "t"},
    {"ltrim", "LTrim", "t"},
    {"rtrim", "RTrim", "t"},
    {"ucase", "UCase", "t"},
    {"lcase", "LCase", "t"},
    {"space", "Space", "n"},
    {"string", "String", "nx"},
    {"replace", "Replace", "ttt"},
    {"strcomp", "StrComp", "ttn"},
    {"asc", "Asc", "t"},
    {"chr", "Chr", "n"},
    {"round", "Round", "nn"},
    {"sgn", "Sgn", "n"},
    {"sqr", "Sqr", "n"},
    {"exp", "Exp", "n"},
    {"log", "Log", "n"},
    {"abs", "Abs", "n"},
    {"int", "Int", "n"},
    {"fix", "Fix", "n"},
    {"year", "Year", "d"},
    {"month", "Month", "d"},
    {"day", "Day", "d"},
    {"hour", "Hour", "d"},
    {"minute", "Minute", "d"},
    {"second", "Second", "d"},
    {"weekday", "Weekday", "dn"},
    {"dateadd", "DateAdd", "tnd"},
    {"datediff", "DateDiff", "tddn"},
    {"datepart", "DatePart", "tdn"},
    {"dateserial", "DateSerial", "nnn"},
    {"timeserial", "TimeSerial", "nnn"},
};

const Signature *findSignature(const QString &name)
{
    for (const Signature &s : signatures) {
        if (name == QLatin1StringView(s.name))
            return &s;
    }
    return nullptr;
}

QString quoted(const char *text)
{
    return QStringLiteral("'%1'").arg(QLatin1StringView(text));
}

} // namespace

QString PostgresGenerator::argumentSql(const SqlExpr &a, char kind, const char *jetName) const
{
    switch (kind) {
    case 'n':
    case 'd':
        if (a.type == ValueType::Text)
            return QStringLiteral("%1(%2, %3)")
                .arg(kind == 'n' ? QStringLiteral("jet_number") : QStringLiteral("jet_date_of"),
                     a.sql,
                     quoted(jetName));
        if (a.type == ValueType::Null)
            return QStringLiteral("(NULL::double precision)");
        if (a.type == ValueType::Unknown)
            return QStringLiteral("(%1)::double precision").arg(a.sql);
        return a.sql;
    case 't':
        if (a.type == ValueType::Text)
            return a.sql;
        if (a.type == ValueType::Null || a.type == ValueType::Unknown)
            return QStringLiteral("(%1)::text").arg(a.sql);
        // The text of the value as the function reads it: a date's serial
        // and a truth's -1/0 are numbers there, as on SQLite.
        return QStringLiteral("jet_cstr(%1, '')").arg(a.sql);
    default:
        return a.sql;
    }
}

QString PostgresGenerator::functionSql(const QString &name,
                                       const QString &sqlName,
                                       const QVector<SqlExpr> &args) const
{
    if (name == u"nz" || name == u"choose") {
        // Every value the call may give must be of one type there: where
        // text meets other values, all of them as text.
        const qsizetype first = name == u"nz" ? 0 : 1;
        bool text = false, other = false;
        for (qsizetype i = first; i < args.size(); ++i) {
            text = text || args[i].type == ValueType::Text;
            other = other
                    || (args[i].type != ValueType::Text && args[i].type != ValueType::Null
                        && args[i].type != ValueType::Unknown);
        }
        QStringList values;
        for (qsizetype i = first; i < args.size(); ++i)
            values << (text && other ? argumentSql(args[i], 't', "") : args[i].sql);
        if (name == u"nz")
            return QStringLiteral("coalesce(%1)").arg(values.join(QStringLiteral(", ")));
        QString sql = QStringLiteral("(CASE jet_whole(%1, 'Choose', -2147483648, 2147483647)")
                          .arg(argumentSql(args[0], 'n', "Choose"));
        for (qsizetype i = 0; i < values.size(); ++i)
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(i + 1).arg(values[i]);
        return sql + QStringLiteral(" END)");
    }
    if (name == u"instr") {
        // InStr(s1, s2) or InStr(start, s1, s2[, compare]).
        const char *kinds = args.size() == 2 ? "tt" : "nttn";
        QStringList parts;
        for (qsizetype i = 0; i < args.size(); ++i)
            parts << argumentSql(args[i], kinds[i], "InStr");
        return QStringLiteral("jet_instr(%1)").arg(parts.join(QStringLiteral(", ")));
    }
    const Signature *signature = findSignature(name);
    if (!signature)
        return SqliteGenerator::functionSql(name, sqlName, args);
    QStringList parts;
    for (qsizetype i = 0; i < args.size(); ++i)
        parts << argumentSql(args[i], signature->arguments[i], signature->jetName);
    return QStringLiteral("%1(%2)").arg(name == u"abs" ? QStringLiteral("abs") : sqlName,
                                        parts.join(QStringLiteral(", ")));
}

QString PostgresGenerator::plusSql(const QStringList &terms,
                                   const QVector<ValueType> &types,
                                   qsizetype position) const
{
    // A run of + is where text first meets a number (text and text are
    // joined before it): from there on every term is added as a number, a
    // text read as one ("类型不匹配" when it is none). A column of
    // PostgreSQL has one type, so the types are known here; where they are
    // not, the sum is refused rather than guessed.
    QStringList added;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        switch (types.value(i, ValueType::Unknown)) {
        case ValueType::Text:
            added << QStringLiteral("jet_operand(%1)").arg(terms[i]);
            break;
        case ValueType::Null:
            added << QStringLiteral("(NULL::double precision)");
            break;
        case ValueType::Unknown:
        case ValueType::Blob:
            throw JetError(
                QStringLiteral(
                    "在 PostgreSQL 帐套上无法计算这个 + 运算：各项的类型要到运行时才能确定"),
                position);
        default:
            added << terms[i];
        }
    }
    return QStringLiteral("(%1)").arg(added.join(QStringLiteral(" + ")));
}

} // namespace Jet
