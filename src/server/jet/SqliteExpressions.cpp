/*
 * Translates parsed Jet expression nodes into SQLite SQL text, each result an SqlExpr carrying the
 * SQL, its inferred ValueType and flags such as predicate, column and stringLiteral. expression()
 * dispatches on the node kind to one helper per kind, and these recurse back through it; And, Or,
 * &, + and * chains go to the chain functions. A predicate (a comparison or test) must pass
 * through asValue before arithmetic or joining, which turns it into Jet's -1/0. Text compared with
 * a date is turned into a date by coercePair and toDate. Conversions between types are written as
 * calls to jet_ SQL functions.
 */
#include "server/jet/SqliteGenerator.h"
#include "server/jet/TextCollation.h"

#include "common/SqlText.h"
#include "common/WireValue.h"
#include "server/jet/JetError.h"

namespace Jet {

SqliteGenerator::SqliteGenerator(Schema &schema)
    : Generator(schema)
{}

// Doubles each single quote and wraps the result in quotes: it's becomes 'it''s'.
QString SqliteGenerator::quoteString(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString SqliteGenerator::numberText(double value)
{
    return WireValue::formatNumber(value);
}

QString SqliteGenerator::valueSql(const SqlExpr &g) const
{
    // SQLite yields 1 or 0 for a truth value; negating it gives Jet's True of -1 and False of 0,
    // while NULL stays NULL.
    if (g.predicate)
        return QStringLiteral("(-(%1))").arg(g.sql);
    return g.sql;
}

SqlExpr SqliteGenerator::condition(const ExprPtr &e, Scope &scope)
{
    SqlExpr g = expression(e, scope);
    g.sql = conditionSql(g);
    return g;
}

// The result is a computed value and no longer a bare column, so column is cleared; callers use
// that flag to decide whether to add CollateText.
SqlExpr SqliteGenerator::asValue(SqlExpr g) const
{
    if (g.predicate) {
        g.sql = valueSql(g);
        g.predicate = false;
        g.type = ValueType::Boolean;
        g.column = false;
    }
    return g;
}

// The second argument of jet_cstr, telling it whether the number it receives is a date serial
// ('d'), a Jet boolean ('b') or a plain value ('').
QString SqliteGenerator::kindArgument(ValueType type)
{
    if (type == ValueType::Date)
        return QStringLiteral("'d'");
    if (type == ValueType::Boolean)
        return QStringLiteral("'b'");
    return QStringLiteral("''");
}

// Every walk down the tree passes through here: it only dispatches, and each
// kind of node is written by a function of its own, kept out of line, so that
// the frames of a deep walk hold no values but those on its path.
SqlExpr SqliteGenerator::expression(const ExprPtr &ep, Scope &scope)
{
    const Expr &e = *ep;
    switch (e.kind) {
    case Expr::Number:
    case Expr::String:
    case Expr::Date:
    case Expr::Null:
    case Expr::Boolean:
        return literal(e);
    case Expr::Column:
        return columnExpression(e, scope);
    case Expr::Star:
        // A bare * that reaches a value expression is rejected at its source position.
        throw JetError(QStringLiteral("此处不能用“*”"), e.position);
    case Expr::Unary:
        return unaryExpression(e, scope);
    case Expr::Binary:
        return binaryExpression(e, scope);
    case Expr::Function:
        return functionCall(e, scope);
    case Expr::In:
        return inExpression(e, scope);
    case Expr::Between:
        return betweenExpression(e, scope);
    case Expr::Like:
        return likeExpression(e, scope);
    case Expr::IsNull:
        return isNullExpression(e, scope);
    case Expr::Exists:
    case Expr::Subquery:
        return subqueryExpression(e, scope);
    }
    // Reached only for a kind value outside the cases above.
    throw JetError(QStringLiteral("无法理解的表达式"), e.position);
}

Q_NEVER_INLINE SqlExpr SqliteGenerator::literal(const Expr &e)
{
    SqlExpr g;
    switch (e.kind) {
    case Expr::Number: {
        g.sql = e.text;
        // A number with no '.' and no exponent is whole. Whole numbers up to 2147483647, the
        // largest 32-bit integer, are Integer; "3000000000" is Float but keeps its text.
        const bool whole = !e.text.contains(u'.') && !e.text.contains(u'e', Qt::CaseInsensitive);
        g.type = whole && e.number <= 2147483647.0 ? ValueType::Integer : ValueType::Float;
        // Past about 2^53 a double no longer holds every whole number, so the SQL is rewritten
        // from the parsed double e.number and the SQL value matches the one the parser holds.
        if (whole && e.number > 9.0e15)
            g.sql = numberText(e.number);
        return g;
    }
    case Expr::String:
        g.sql = quoteString(e.text);
        g.type = ValueType::Text;
        g.stringLiteral = true;
        g.literal = e.text;
        return g;
    case Expr::Date: {
        const auto serial = parseDateLiteral(e.text);
        if (!serial)
            throw JetError(QStringLiteral("日期 #%1# 无效").arg(e.text), e.position);
        // A date is written as its serial number and typed Date, so later arithmetic and
        // comparisons treat it as a number.
        g.sql = numberText(*serial);
        g.type = ValueType::Date;
        return g;
    }
    case Expr::Boolean:
        g.sql = e.number != 0 ? QStringLiteral("-1") : QStringLiteral("0");
        g.type = ValueType::Boolean;
        return g;
    // Covers Null and any other kind that reaches literal().
    default:
        g.sql = QStringLiteral("NULL");
        g.type = ValueType::Null;
        return g;
    }
}

Q_NEVER_INLINE SqlExpr SqliteGenerator::unaryExpression(const Expr &e, Scope &scope)
{
    SqlExpr g;
    SqlExpr a = expression(e.args.at(0), scope);
    if (e.op == u"not") {
        // A Null operand takes the logical path, so Not Null stays NULL rather than becoming a
        // bitwise result.
        if (a.predicate || a.type == ValueType::Boolean || a.type == ValueType::Null) {
            g.sql = QStringLiteral("(NOT %1)").arg(conditionSql(a));
            g.predicate = true;
            g.type = ValueType::Boolean;
            return g;
        }
        // Not of a number is bitwise, as Jet's is: Not 0 = -1, Not -1 = 0.
        g.sql = QStringLiteral("(~%1)").arg(a.sql);
        g.type = ValueType::Integer;
        return g;
    }
    a = asValue(a);
    // Unary plus returns the operand unchanged, keeping its type and flags.
    if (e.op == u"+")
        return a;
    g.sql = QStringLiteral("(-%1)").arg(a.sql);
    g.type = a.type == ValueType::Integer || a.type == ValueType::Boolean ? ValueType::Integer
             : a.type == ValueType::Date                                  ? ValueType::Date
             : a.type == ValueType::Null                                  ? ValueType::Null
                                                                          : ValueType::Float;
    // Text or an unknown type is converted to a number first, so the result is always Float; this
    // replaces the SQL and type set just above.
    if (a.type == ValueType::Text || a.type == ValueType::Unknown) {
        g.sql = QStringLiteral("(-jet_cdbl(%1))").arg(a.sql);
        g.type = ValueType::Float;
    }
    return g;
}

Q_NEVER_INLINE SqlExpr SqliteGenerator::inExpression(const Expr &e, Scope &scope)
{
    SqlExpr g;
    SqlExpr left = asValue(expression(e.args.at(0), scope));
    QStringList items;
    bool text = left.type == ValueType::Text;
    if (e.query) {
        SqlQuery sub = querySql(*e.query, &scope);
        // IN over a subquery compares against a single column; a subquery with more columns is
        // rejected.
        if (sub.columns.size() != 1)
            throw JetError(QStringLiteral("IN 子查询只能返回一个字段"), e.position);
        items << sub.sql;
        text = text || sub.columns.first().type == ValueType::Text;
    } else {
        for (qsizetype i = 1; i < e.args.size(); ++i) {
            SqlExpr item = asValue(expression(e.args.at(i), scope));
            SqlExpr l = left;
            // Runs on a copy of left, so only the converted item is kept and left is written once
            // as it was given.
            coercePair(l, item, e.args.at(i)->position);
            text = text || item.type == ValueType::Text;
            items << item.sql;
        }
    }
    QString lhs = left.sql;
    // The collation is added only when some side is text and left is not a column reference.
    if (text && !left.column)
        lhs += QLatin1StringView(CollateText);
    g.sql = QStringLiteral("(%1 %2IN (%3))")
                .arg(lhs,
                     e.negated ? QStringLiteral("NOT ") : QString(),
                     items.join(QStringLiteral(", ")));
    g.predicate = true;
    g.type = ValueType::Boolean;
    return g;
}

Q_NEVER_INLINE SqlExpr SqliteGenerator::betweenExpression(const Expr &e, Scope &scope)
{
    SqlExpr g;
    SqlExpr x = asValue(expression(e.args.at(0), scope));
    SqlExpr low = asValue(expression(e.args.at(1), scope));
    SqlExpr high = asValue(expression(e.args.at(2), scope));
    SqlExpr x2 = x;
    // x is coerced against low, and the copy x2 against high; only x's SQL is written afterwards.
    coercePair(x, low, e.args.at(1)->position);
    coercePair(x2, high, e.args.at(2)->position);
    QString lhs = x.sql;
    // As with IN, the explicit collation is added only when x is not a column.
    if ((x.type == ValueType::Text || low.type == ValueType::Text || high.type == ValueType::Text)
        && !x.column)
        lhs += QLatin1StringView(CollateText);
    g.sql = QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                .arg(lhs, e.negated ? QStringLiteral("NOT ") : QString(), low.sql, high.sql);
    g.predicate = true;
    g.type = ValueType::Boolean;
    return g;
}

Q_NEVER_INLINE SqlExpr SqliteGenerator::likeExpression(const Expr &e, Scope &scope)
{
    SqlExpr g;
    SqlExpr x = asValue(expression(e.args.at(0), scope));
    SqlExpr pattern = asValue(expression(e.args.at(1), scope));
    g.sql = likeSql(x, e.negated, pattern);
    g.predicate = true;
    g.type = ValueType::Boolean;
    return g;
}

QString SqliteGenerator::likeSql(const SqlExpr &x, bool negated, const SqlExpr &pattern) const
{
    QString subject = x.sql;
    // A date is matched by its text as jet_cstr formats it with 'd', not by its serial number.
    if (x.type == ValueType::Date)
        subject = QStringLiteral("jet_cstr(%1, 'd')").arg(x.sql);
    return QStringLiteral("(%1 %2LIKE %3)")
        .arg(subject, negated ? QStringLiteral("NOT ") : QString(), pattern.sql);
}

Q_NEVER_INLINE SqlExpr SqliteGenerator::isNullExpression(const Expr &e, Scope &scope)
{
    SqlExpr g;
    SqlExpr x = asValue(expression(e.args.at(0), scope));
    g.sql = QStringLiteral("(%1 IS %2NULL)")
                .arg(x.sql, e.negated ? QStringLiteral("NOT ") : QString());
    g.predicate = true;
    g.type = ValueType::Boolean;
    return g;
}

Q_NEVER_INLINE SqlExpr SqliteGenerator::subqueryExpression(const Expr &e, Scope &scope)
{
    SqlExpr g;
    // The subquery is built with this scope as its outer scope, so it may refer to the enclosing
    // query's columns.
    const SqlQuery sub = querySql(*e.query, &scope);
    if (e.kind == Expr::Exists) {
        g.sql = QStringLiteral("(EXISTS (%1))").arg(sub.sql);
        g.predicate = true;
        g.type = ValueType::Boolean;
        return g;
    }
    if (sub.columns.size() != 1)
        throw JetError(QStringLiteral("作为值的子查询只能返回一个字段"), e.position);
    g.sql = QStringLiteral("(%1)").arg(sub.sql);
    // A scalar subquery takes the type of its single column.
    g.type = sub.columns.first().type;
    return g;
}

SqlExpr SqliteGenerator::columnReference(const Source &source, const SourceColumn &column)
{
    SqlExpr g;
    // Both the source and the column name are quoted, giving "source"."column".
    g.sql = SqlText::quoteIdentifier(source.name) + QLatin1Char('.')
            + SqlText::quoteIdentifier(column.name);
    g.type = column.type;
    // Marks a bare column reference; comparisons then add no explicit collation.
    g.column = true;
    g.fieldType = column.fieldType;
    g.sourceName = source.name;
    return g;
}

SqlExpr SqliteGenerator::columnExpression(const Expr &e, Scope &scope)
{
    const ColumnMatch match = resolveColumn(e, scope);
    // A name that matches an alias reuses the SqlExpr stored for that alias instead of a table
    // column.
    if (match.alias)
        return *match.alias;
    return columnReference(*match.source, *match.column);
}

SqlExpr SqliteGenerator::toDate(SqlExpr g, qsizetype position)
{
    // A string literal is parsed while translating, so an invalid date fails here with its
    // position rather than at run time.
    if (g.stringLiteral) {
        const auto serial = parseDateLiteral(g.literal);
        if (!serial)
            throw JetError(QStringLiteral("标准表达式中数据类型不匹配：“%1”不是日期").arg(g.literal),
                           position);
        SqlExpr d;
        d.sql = numberText(*serial);
        d.type = ValueType::Date;
        return d;
    }
    // Text or unknown values are converted at run time by jet_cdate; other types are returned
    // unchanged.
    if (g.type == ValueType::Text || g.type == ValueType::Unknown) {
        g.sql = QStringLiteral("jet_cdate(%1)").arg(g.sql);
        g.type = ValueType::Date;
        g.column = false;
    }
    return g;
}

// Jet converts text compared with a date into a date.
void SqliteGenerator::coercePair(SqlExpr &a, SqlExpr &b, qsizetype position)
{
    // Only the Text side is changed. Unknown types and pairs with no Date side are left as they
    // are.
    if (a.type == ValueType::Date && (b.type == ValueType::Text))
        b = toDate(b, position);
    else if (b.type == ValueType::Date && (a.type == ValueType::Text))
        a = toDate(a, position);
}

SqlExpr SqliteGenerator::comparison(const QString &op, SqlExpr a, SqlExpr b, qsizetype position)
{
    // Predicates become -1/0 values first, so comparing a test with a number compares Jet truth
    // values.
    a = asValue(a);
    b = asValue(b);
    coercePair(a, b, position);
    QString left = a.sql;
    // Collation is added only when some side is text and neither side is a column.
    if ((a.type == ValueType::Text || b.type == ValueType::Text) && !a.column && !b.column)
        left += QLatin1StringView(CollateText);
    SqlExpr g;
    g.sql = QStringLiteral("(%1 %2 %3)").arg(left, op == u"<>" ? QStringLiteral("<>") : op, b.sql);
    g.predicate = true;
    g.type = ValueType::Boolean;
    return g;
}

QString SqliteGenerator::textOf(const SqlExpr &g) const
{
    // Dates and booleans are formatted as text by jet_cstr according to their kind; every other
    // value is used as is.
    if (g.type == ValueType::Date || g.type == ValueType::Boolean)
        return QStringLiteral("jet_cstr(%1, %2)").arg(valueSql(g), kindArgument(g.type));
    return valueSql(g);
}

SqlExpr SqliteGenerator::binaryExpression(const Expr &e, Scope &scope)
{
    const QString &op = e.op;
    // These operators form chains and go to the chain writers in SqliteChains.
    if (op == u"and" || op == u"or")
        return logicalChain(e, scope);
    if (op == u"&")
        return concatChain(e, scope);
    if (op == u"+")
        return sumChain(e, scope);
    if (op == u"*")
        return productChain(e, scope);
    return arithmetic(e, scope);
}

// Xor, the comparisons, and the operators that stand on their left operand:
// a chain of them is as tall as it is long, so the frame that waits for the
// operands holds only them.
Q_NEVER_INLINE SqlExpr SqliteGenerator::arithmetic(const Expr &e, Scope &scope)
{
    SqlExpr a = expression(e.args.at(0), scope);
    SqlExpr b = expression(e.args.at(1), scope);
    return operation(e, std::move(a), std::move(b));
}

Q_NEVER_INLINE SqlExpr SqliteGenerator::operation(const Expr &e, SqlExpr a, SqlExpr b)
{
    const QString &op = e.op;
    if (op == u"xor") {
        SqlExpr g;
        // Each side is tested against zero and the two tests compared, so the result is true when
        // exactly one side is nonzero. A predicate's raw 1/0 works here as well as -1/0.
        g.sql = QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(a.sql, b.sql);
        g.predicate = true;
        g.type = ValueType::Boolean;
        return g;
    }
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
        return comparison(op, std::move(a), std::move(b), e.position);

    a = asValue(std::move(a));
    b = asValue(std::move(b));
    SqlExpr g;
    auto numeric = [](const SqlExpr &x) {
        if (x.type == ValueType::Text || x.type == ValueType::Unknown)
            return QStringLiteral("jet_cdbl(%1)").arg(x.sql);
        return x.sql;
    };
    if (op == u"-") {
        // A run of subtractions is written as SQLite reads it, left to right
        // without parentheses inside: "((a - b) - c)" fills SQLite's parser
        // stack after about ninety terms, "(a - b - c)" never does. The left
        // operand of a subtraction is never text, so it stands as written.
        const Expr &left = *e.args.at(0);
        // Joins onto a left operand that is itself a two-term subtraction already written in
        // parentheses. If a.sql is "(x - y)" and b is z, dropping the final ")" gives "(x - y -
        // z)".
        if (left.kind == Expr::Binary && left.op == u"-" && left.args.size() == 2
            && a.sql.startsWith(QLatin1Char('(')) && a.sql.endsWith(QLatin1Char(')')))
            g.sql = a.sql.chopped(1) + QStringLiteral(" - ") + numeric(b) + QLatin1Char(')');
        else
            g.sql = QStringLiteral("(%1 - %2)").arg(numeric(a), numeric(b));
        // Date minus Date is a number of days (Float), and Date minus a number stays a Date.
        // Otherwise Null wins, two whole or Boolean operands give Integer, and anything else gives
        // Float.
        if (a.type == ValueType::Date && b.type == ValueType::Date)
            g.type = ValueType::Float;
        else if (a.type == ValueType::Date)
            g.type = ValueType::Date;
        else if (a.type == ValueType::Null || b.type == ValueType::Null)
            g.type = ValueType::Null;
        else if ((a.type == ValueType::Integer || a.type == ValueType::Boolean)
                 && (b.type == ValueType::Integer || b.type == ValueType::Boolean))
            g.type = ValueType::Integer;
        else
            g.type = ValueType::Float;
        return g;
    }
    if (op == u"/") {
        // Division is always typed Float and integer division always Integer; the jet_ functions
        // receive the operands as written.
        g.sql = QStringLiteral("jet_div(%1, %2)").arg(a.sql, b.sql);
        g.type = ValueType::Float;
        return g;
    }
    if (op == u"\\") {
        g.sql = QStringLiteral("jet_intdiv(%1, %2)").arg(a.sql, b.sql);
        g.type = ValueType::Integer;
        return g;
    }
    if (op == u"mod") {
        g.sql = QStringLiteral("jet_mod(%1, %2)").arg(a.sql, b.sql);
        g.type = ValueType::Integer;
        return g;
    }
    if (op == u"^") {
        g.sql = QStringLiteral("jet_pow(%1, %2)").arg(a.sql, b.sql);
        g.type = ValueType::Float;
        return g;
    }
    // Any other operator is rejected at the expression's position.
    throw JetError(QStringLiteral("未知的运算符“%1”").arg(op), e.position);
}

// Converts a value for storage in a column of the target field type. A Null value passes through
// unchanged.
SqlExpr SqliteGenerator::convertForColumn(SqlExpr g, FieldType target, qsizetype position)
{
    g = asValue(g);
    if (g.type == ValueType::Null)
        return g;
    switch (target) {
    case FieldType::DateTime:
        if (g.type == ValueType::Text || g.type == ValueType::Unknown)
            return toDate(g, position);
        return g;
    case FieldType::Boolean:
        // Any non-Boolean value, Dates included, is converted by jet_cbool.
        if (g.type != ValueType::Boolean) {
            g.sql = QStringLiteral("jet_cbool(%1)").arg(g.sql);
            g.type = ValueType::Boolean;
        }
        return g;
    case FieldType::TinyInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
        // Integer, Boolean and Date values are left as they are; only Float, Text and unknown
        // types go through jet_clng.
        if (g.type == ValueType::Float || g.type == ValueType::Text
            || g.type == ValueType::Unknown) {
            g.sql = QStringLiteral("jet_clng(%1)").arg(g.sql);
            g.type = ValueType::Integer;
        }
        return g;
    case FieldType::Float:
    case FieldType::Currency:
        if (g.type == ValueType::Text || g.type == ValueType::Unknown) {
            g.sql = QStringLiteral("jet_cdbl(%1)").arg(g.sql);
            g.type = ValueType::Float;
        }
        return g;
    case FieldType::Text:
    case FieldType::Memo:
        // Only a Date is converted to text here; numbers and booleans are stored as they are.
        if (g.type == ValueType::Date) {
            g.sql = QStringLiteral("jet_cstr(%1, 'd')").arg(g.sql);
            g.type = ValueType::Text;
        }
        return g;
    // Blob and Unknown targets take the value as it is.
    default:
        return g;
    }
}

} // namespace Jet
