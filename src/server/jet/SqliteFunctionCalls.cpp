/*
 * Translates a Jet function call into SQLite SQL and infers the type of its result. functionCall
 * checks the call in a fixed order. Aggregates come first, and they alone may use DISTINCT or "*".
 * Then come the forms with their own SQL shape: IIf, Switch, Choose, IsNull, Nz, CStr, Format, Int
 * and Fix. Last, the plainFunctions table is searched, and any name not found there is an error.
 * Arguments are translated through expression and asValue, and conditions through condition.
 * Results of more than one branch are combined with merge.
 */
#include "server/jet/SqliteGenerator.h"
#include "server/jet/TextCollation.h"

#include "server/jet/JetError.h"

namespace Jet {

namespace {

// One row of the name-mapping table. A call is accepted only when its argument count lies between
// minArgs and maxArgs.
struct FunctionSpec
{
    const char *name;    // Jet's name, lower case
    const char *sqlName; // the SQLite function
    int minArgs;
    int maxArgs;      // -1: any number
    ValueType result; // Unknown: the first argument's type
};

// Functions that map one to one on a jet_ function or a SQLite built-in.
const FunctionSpec plainFunctions[] = {
    {"val", "jet_val", 1, 1, ValueType::Float},
    {"cdbl", "jet_cdbl", 1, 1, ValueType::Float},
    {"csng", "jet_csng", 1, 1, ValueType::Float},
    {"ccur", "jet_ccur", 1, 1, ValueType::Float},
    {"clng", "jet_clng", 1, 1, ValueType::Integer},
    {"cint", "jet_cint", 1, 1, ValueType::Integer},
    {"cbool", "jet_cbool", 1, 1, ValueType::Boolean},
    {"cdate", "jet_cdate", 1, 1, ValueType::Date},
    {"cvdate", "jet_cdate", 1, 1, ValueType::Date},
    {"datevalue", "jet_datevalue", 1, 1, ValueType::Date},
    {"timevalue", "jet_timevalue", 1, 1, ValueType::Date},
    {"str", "jet_str", 1, 1, ValueType::Text},
    {"isnumeric", "jet_isnumeric", 1, 1, ValueType::Boolean},
    {"isdate", "jet_isdate", 1, 1, ValueType::Boolean},
    {"left", "jet_left", 2, 2, ValueType::Text},
    {"right", "jet_right", 2, 2, ValueType::Text},
    {"mid", "jet_mid", 2, 3, ValueType::Text},
    {"len", "jet_len", 1, 1, ValueType::Integer},
    {"trim", "jet_trim", 1, 1, ValueType::Text},
    {"ltrim", "jet_ltrim", 1, 1, ValueType::Text},
    {"rtrim", "jet_rtrim", 1, 1, ValueType::Text},
    {"ucase", "jet_ucase", 1, 1, ValueType::Text},
    {"lcase", "jet_lcase", 1, 1, ValueType::Text},
    {"instr", "jet_instr", 2, 4, ValueType::Integer},
    {"space", "jet_space", 1, 1, ValueType::Text},
    {"string", "jet_string", 2, 2, ValueType::Text},
    {"replace", "jet_replace", 3, 3, ValueType::Text},
    {"strcomp", "jet_strcomp", 2, 3, ValueType::Integer},
    {"asc", "jet_asc", 1, 1, ValueType::Integer},
    {"chr", "jet_chr", 1, 1, ValueType::Text},
    {"round", "jet_round", 1, 2, ValueType::Float},
    {"sgn", "jet_sgn", 1, 1, ValueType::Integer},
    {"sqr", "jet_sqr", 1, 1, ValueType::Float},
    {"exp", "jet_exp", 1, 1, ValueType::Float},
    {"log", "jet_log", 1, 1, ValueType::Float},
    {"year", "jet_year", 1, 1, ValueType::Integer},
    {"month", "jet_month", 1, 1, ValueType::Integer},
    {"day", "jet_day", 1, 1, ValueType::Integer},
    {"hour", "jet_hour", 1, 1, ValueType::Integer},
    {"minute", "jet_minute", 1, 1, ValueType::Integer},
    {"second", "jet_second", 1, 1, ValueType::Integer},
    {"weekday", "jet_weekday", 1, 2, ValueType::Integer},
    {"date", "jet_date", 0, 0, ValueType::Date},
    {"now", "jet_now", 0, 0, ValueType::Date},
    {"time", "jet_time", 0, 0, ValueType::Date},
    {"dateadd", "jet_dateadd", 3, 3, ValueType::Date},
    {"datediff", "jet_datediff", 3, 4, ValueType::Integer},
    {"datepart", "jet_datepart", 2, 3, ValueType::Integer},
    {"dateserial", "jet_dateserial", 3, 3, ValueType::Date},
    {"timeserial", "jet_timeserial", 3, 3, ValueType::Date},
    {"abs", "abs", 1, 1, ValueType::Unknown},
};

// A linear, case-insensitive scan in which the first matching row wins. It returns nullptr when no
// row matches.
const FunctionSpec *findPlain(const QString &name)
{
    for (const FunctionSpec &entry : plainFunctions) {
        if (name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

// The Jet name is ignored. The result is sqlName applied to the argument texts joined by commas,
// e.g. "jet_mid" with arguments x and 2 gives jet_mid(x, 2).
QString SqliteGenerator::functionSql(const QString &,
                                     const QString &sqlName,
                                     const QVector<SqlExpr> &args) const
{
    QStringList parts;
    for (const SqlExpr &a : args)
        parts << a.sql;
    return QStringLiteral("%1(%2)").arg(sqlName, parts.join(QStringLiteral(", ")));
}

SqlExpr SqliteGenerator::functionCall(const Expr &e, Scope &scope)
{
    const QString name = e.text.toLower();
    const qsizetype argc = e.args.size();
    // A negative high means there is no upper bound. This is how Choose accepts any count from 2
    // up.
    auto requireArgs = [&](int low, int high) {
        if (argc < low || (high >= 0 && argc > high))
            throw JetError(QStringLiteral("函数 %1 的参数个数不对").arg(e.text), e.position);
    };
    // Each call translates argument i afresh, so arguments are generated in the order the branches
    // below ask for them.
    auto arg = [&](qsizetype i) { return asValue(expression(e.args.at(i), scope)); };
    SqlExpr g;

    // Aggregates.
    if (name == u"count" || name == u"sum" || name == u"avg" || name == u"max" || name == u"min") {
        requireArgs(1, 1);
        // "*" is accepted only as the sole, unqualified argument of Count. This check runs before
        // the general "*" rejection below, so it is what lets count(*) through.
        if (e.args.first()->kind == Expr::Star) {
            if (name != u"count" || !e.args.first()->qualifier.isEmpty())
                throw JetError(QStringLiteral("只有 Count 可以用“*”"), e.position);
            g.sql = QStringLiteral("count(*)");
            g.type = ValueType::Integer;
            return g;
        }
        SqlExpr a = arg(0);
        QString inner = a.sql;
        // Sum and Avg of text or untyped values go through jet_cdbl. Count, Max and Min keep their
        // argument unchanged.
        if (name != u"count" && name != u"max" && name != u"min"
            && (a.type == ValueType::Text || a.type == ValueType::Unknown))
            inner = QStringLiteral("jet_cdbl(%1)").arg(a.sql);
        // Max and Min of computed text get the CollateText suffix. A plain column is left alone so
        // that its declared collation applies.
        if ((name == u"max" || name == u"min") && a.type == ValueType::Text && !a.column)
            inner += QLatin1StringView(CollateText);
        g.sql = QStringLiteral("%1(%2%3)")
                    .arg(name, e.distinct ? QStringLiteral("DISTINCT ") : QString(), inner);
        // Count gives Integer. Avg of a Date gives a Date, and Avg of anything else gives Float.
        // Sum of Integer or Boolean gives Integer, Sum of a Date gives a Date, and Sum of anything
        // else gives Float. Max and Min keep the argument's type.
        if (name == u"count")
            g.type = ValueType::Integer;
        else if (name == u"avg")
            g.type = a.type == ValueType::Date ? ValueType::Date : ValueType::Float;
        else if (name == u"sum")
            g.type = a.type == ValueType::Date ? ValueType::Date
                     : (a.type == ValueType::Integer || a.type == ValueType::Boolean)
                         ? ValueType::Integer
                         : ValueType::Float;
        else
            g.type = a.type;
        return g;
    }
    // DISTINCT has already been handled for the aggregates. On any other function it is an error.
    if (e.distinct)
        throw JetError(QStringLiteral("函数 %1 不能用 DISTINCT").arg(e.text), e.position);
    for (const ExprPtr &a : e.args) {
        if (a->kind == Expr::Star)
            throw JetError(QStringLiteral("函数 %1 不能用“*”").arg(e.text), a->position);
    }

    if (name == u"iif") {
        requireArgs(3, 3);
        // The first argument goes through condition rather than arg, because it becomes the WHEN
        // test of a CASE.
        const SqlExpr c = condition(e.args.at(0), scope);
        const SqlExpr a = arg(1);
        const SqlExpr b = arg(2);
        g.sql = QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(c.sql, a.sql, b.sql);
        g.type = merge(a.type, b.type);
        return g;
    }
    if (name == u"switch") {
        // Switch needs condition/value pairs, so an odd count such as 3, or a count below 2, is
        // rejected before any argument is translated.
        if (argc < 2 || argc % 2 != 0)
            throw JetError(QStringLiteral("函数 Switch 的参数应成对出现"), e.position);
        QString sql = QStringLiteral("(CASE");
        // The type starts as Null, so the first merge takes the first value's type, and later
        // values widen it.
        ValueType type = ValueType::Null;
        for (qsizetype i = 0; i < argc; i += 2) {
            const SqlExpr c = condition(e.args.at(i), scope);
            const SqlExpr v = arg(i + 1);
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(c.sql, v.sql);
            type = merge(type, v.type);
        }
        g.sql = sql + QStringLiteral(" END)");
        g.type = type;
        return g;
    }
    if (name == u"choose") {
        // The first argument is the index. Only arguments from position 1 on are merged into the
        // result type.
        requireArgs(2, -1);
        QVector<SqlExpr> args;
        ValueType type = ValueType::Null;
        for (qsizetype i = 0; i < argc; ++i) {
            args << arg(i);
            if (i > 0)
                type = merge(type, args.last().type);
        }
        g.sql = functionSql(name, QStringLiteral("jet_choose"), args);
        g.type = type;
        return g;
    }
    if (name == u"isnull") {
        requireArgs(1, 1);
        // The result is a predicate, so SQLite's 1/0 outcome still needs converting when it is
        // selected as a Jet value.
        g.sql = QStringLiteral("(%1 IS NULL)").arg(arg(0).sql);
        g.predicate = true;
        g.type = ValueType::Boolean;
        return g;
    }
    if (name == u"nz") {
        requireArgs(1, 2);
        const SqlExpr a = arg(0);
        // The default replacement is an empty text literal. When a second argument is given it
        // replaces the default, and the result type becomes the merge of both.
        SqlExpr b;
        b.sql = QStringLiteral("''");
        b.type = ValueType::Text;
        b.stringLiteral = true;
        if (argc > 1)
            b = arg(1);
        g.sql = functionSql(name, QStringLiteral("coalesce"), {a, b});
        g.type = argc > 1 ? merge(a.type, b.type) : a.type;
        return g;
    }
    if (name == u"cstr") {
        requireArgs(1, 1);
        const SqlExpr a = arg(0);
        // kindArgument passes the argument's type to jet_cstr, so dates and booleans can be
        // rendered differently from other values.
        g.sql = QStringLiteral("jet_cstr(%1, %2)").arg(a.sql, kindArgument(a.type));
        g.type = ValueType::Text;
        return g;
    }
    if (name == u"format") {
        requireArgs(1, 2);
        const SqlExpr a = arg(0);
        // Format without a pattern passes an empty text literal as its pattern.
        const QString pattern = argc > 1 ? arg(1).sql : QStringLiteral("''");
        g.sql = QStringLiteral("jet_format(%1, %2, %3)").arg(a.sql, pattern, kindArgument(a.type));
        g.type = ValueType::Text;
        return g;
    }
    if (name == u"int" || name == u"fix") {
        requireArgs(1, 1);
        const SqlExpr a = arg(0);
        // The SQL function name is "jet_" followed by the Jet name, giving jet_int or jet_fix. A
        // Date stays a Date, an Integer stays an Integer, and anything else becomes Float.
        g.sql = functionSql(name, QStringLiteral("jet_") + name, {a});
        g.type = a.type == ValueType::Date      ? ValueType::Date
                 : a.type == ValueType::Integer ? ValueType::Integer
                                                : ValueType::Float;
        return g;
    }
    if (const FunctionSpec *plain = findPlain(name)) {
        requireArgs(plain->minArgs, plain->maxArgs);
        QVector<SqlExpr> args;
        for (qsizetype i = 0; i < argc; ++i)
            args << arg(i);
        g.sql = functionSql(name, QLatin1StringView(plain->sqlName), args);
        // A result of Unknown takes the first argument's type. In this table only abs uses it, so
        // abs(Integer) stays Integer. A call with no arguments keeps Unknown.
        g.type = plain->result == ValueType::Unknown && !args.isEmpty() ? args.first().type
                                                                        : plain->result;
        return g;
    }
    throw JetError(QStringLiteral("表达式中有未定义的函数“%1”").arg(e.text), e.position);
}

} // namespace Jet
