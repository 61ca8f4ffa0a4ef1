#pragma once

#include "server/jet/SqliteGenerator.h"

namespace Jet {

// Writes Jet statements as PostgreSQL SQL. It writes what the SQLite
// generator writes, which is standard SQL wherever the two databases agree,
// and differs where PostgreSQL does:
// - a truth is a boolean there, not a number: selected as a value it is
//   turned into -1/0, and a number used as a truth (a Yes/No column in WHERE
//   or iif) is compared with 0;
// - LIKE refuses the text collation (zh_nocase is nondeterministic), so a
//   pattern match is made over the bytes with ASCII letters folded and no
//   escape character, as SQLite's LIKE does;
// - the column types are those of PostgresTypes.h;
// - the jet_* functions are SQL functions made in every account set
//   (schema/postgres_functions.sql), each taking and giving the types Jet's
//   function does;
// - a union's column holds one type: where text meets numbers, the numbers
//   are written as text.
class PostgresGenerator : public SqliteGenerator
{
public:
    using SqliteGenerator::SqliteGenerator;

private:
    QString valueSql(const SqlExpr &g) const override;
    QString conditionSql(const SqlExpr &g) const override;
    QString likeSql(const SqlExpr &subject, bool negated, const SqlExpr &pattern) const override;
    QString textOf(const SqlExpr &g) const override;
    bool unionNumbersAsText() const override { return true; }
    // Function calls (PostgresFunctionCalls.cpp): each argument converted to
    // the type the jet_ function takes.
    QString functionSql(const QString &name,
                        const QString &sqlName,
                        const QVector<SqlExpr> &args) const override;
    QString argumentSql(const SqlExpr &a, char kind, const char *jetName) const;
    QString plusSql(const QStringList &terms,
                    const QVector<ValueType> &types,
                    qsizetype position) const override;
    QString declaredType(const ColumnType &type) const override;
    QString autoIncrementSql() const override;
};

} // namespace Jet
