#pragma once

#include "server/jet/Generator.h"

#include <QHash>

namespace Jet {

// Writes Jet statements as SQLite SQL. Text compares in Chinese order without
// regard to case (TextCollation.h), a comparison selected as a value is -1/0, and the
// functions and operators Jet defines differently are called through the jet_
// functions registered on the connection (JetFunctions.h).
class SqliteGenerator : public Generator
{
public:
    explicit SqliteGenerator(Schema &schema);

    Translation generate(const Statement &statement) override;

    // The column type an SQLite account set declares for a Jet type (size:
    // the width of a text column), as the account schema writes it.
    static QString sqliteType(FieldType type, int size);

protected:
    // The call of a function of the dialect (name: Jet's, in lower case) by
    // the function sqlName of the database, its arguments as generated.
    virtual QString functionSql(const QString &name,
                                const QString &sqlName,
                                const QVector<SqlExpr> &args) const;

private:
    // Where another database writes the same meaning differently
    // (PostgresGenerator.h): what it writes for a truth used as a value, a
    // value used as a truth, a pattern match, and a value as text.
    virtual QString valueSql(const SqlExpr &g) const;
    virtual QString conditionSql(const SqlExpr &g) const { return g.sql; }
    virtual QString likeSql(const SqlExpr &subject, bool negated, const SqlExpr &pattern) const;
    virtual QString textOf(const SqlExpr &g) const;
    // Whether numbers and truths meeting text in a union's column are written
    // as text: a database whose columns hold one type each needs it; SQLite
    // keeps each value as it is and the column shows them alike.
    virtual bool unionNumbersAsText() const { return false; }

    // Expressions (SqliteExpressions.cpp)
    SqlExpr expression(const ExprPtr &e, Scope &scope);
    static SqlExpr literal(const Expr &e);
    SqlExpr columnExpression(const Expr &e, Scope &scope);
    SqlExpr unaryExpression(const Expr &e, Scope &scope);
    SqlExpr binaryExpression(const Expr &e, Scope &scope);
    SqlExpr arithmetic(const Expr &e, Scope &scope);
    SqlExpr operation(const Expr &e, SqlExpr a, SqlExpr b);
    SqlExpr inExpression(const Expr &e, Scope &scope);
    SqlExpr betweenExpression(const Expr &e, Scope &scope);
    SqlExpr likeExpression(const Expr &e, Scope &scope);
    SqlExpr isNullExpression(const Expr &e, Scope &scope);
    SqlExpr subqueryExpression(const Expr &e, Scope &scope);
    SqlExpr comparison(const QString &op, SqlExpr a, SqlExpr b, qsizetype position);
    void coercePair(SqlExpr &a, SqlExpr &b, qsizetype position);
    SqlExpr toDate(SqlExpr g, qsizetype position);
    SqlExpr convertForColumn(SqlExpr g, FieldType target, qsizetype position);
    static SqlExpr columnReference(const Source &source, const SourceColumn &column);
    // The value Jet sees: a comparison selected as a value is -1 or 0.
    SqlExpr asValue(SqlExpr g) const;
    // An expression used as a truth (WHERE, ON, HAVING, And, Or, Not, iif).
    SqlExpr condition(const ExprPtr &e, Scope &scope);
    static QString quoteString(const QString &text);
    static QString numberText(double value);
    // The kind argument of jet_cstr and jet_format: 'd' a date, 'b' a boolean.
    static QString kindArgument(ValueType type);

    // Chains of And, Or, &, + and * (SqliteChains.cpp)
    SqlExpr logicalChain(const Expr &e, Scope &scope);
    SqlExpr concatChain(const Expr &e, Scope &scope);
    SqlExpr sumChain(const Expr &e, Scope &scope);
    // A run of + whose terms text meets numbers in (or whose types only the
    // data will tell): each term added to the sum of those before it, texts
    // joined and numbers added, a text read as a number where it meets one.
    virtual QString plusSql(const QStringList &terms,
                            const QVector<ValueType> &types,
                            qsizetype position) const;
    SqlExpr productChain(const Expr &e, Scope &scope);
    // How many terms of a chain are written side by side before they are grouped.
    static constexpr int ChainGroup = 100;
    // Terms of + whose types only the data will tell are added by calls that
    // each take the sum before them, one call inside the next: SQLite reads
    // about thirty-five such levels, and this many terms need twenty.
    static constexpr int MaxUntypedTerms = ChainGroup + 19 * (ChainGroup - 1);

    // Function calls (SqliteFunctionCalls.cpp)
    SqlExpr functionCall(const Expr &e, Scope &scope);

    // Queries (SqliteQueries.cpp)
    SqlQuery querySql(const Query &q, Scope *outer);
    SqlQuery selectSql(const Select &s, Scope *outer, const QVector<OrderItem> &order);
    QString orderTerm(const OrderItem &item, const SqlExpr &g) const;

    // FROM clauses (SqliteFromClause.cpp)
    QString fromSql(const QVector<TableRefPtr> &items, Scope &scope, QString *firstTable);
    void registerLeaves(const TableRefPtr &ref,
                        Scope &scope,
                        QHash<const TableRef *, QString> &leafSql);
    QString joinSql(const TableRefPtr &ref,
                    Scope &scope,
                    const QHash<const TableRef *, QString> &leafSql,
                    bool top);

    // Statements (SqliteStatements.cpp)
    Translation insertStatement(const Statement &s);
    Translation updateStatement(const Statement &s);
    Translation deleteStatement(const Statement &s);
    Translation schemaStatement(const Statement &s);
    // A value as it is written into a column: converted to the column's type
    // and, where the column cannot take every value of that type, checked.
    SqlExpr written(const SqlExpr &value, const SchemaColumn &column, qsizetype position);
    QString columnDefinition(const ColumnDef &def, qsizetype position, bool singleKey) const;
    // The column type as SQLite declares it; text compares in Chinese order without regard to case.
    virtual QString declaredType(const ColumnType &type) const;
    // What follows the type of a column the database numbers itself.
    virtual QString autoIncrementSql() const;

    bool m_inDerivedTable = false; // generating a query of a FROM clause
};

} // namespace Jet
