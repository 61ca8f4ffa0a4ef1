/*
 * Turns a parsed Jet statement into SQLite SQL. generate picks a builder by the statement's kind:
 * selects go through querySql, and inserts, updates, deletes and schema changes each have their
 * own method. Each builder returns a Translation carrying the SQL, whether it returns rows or
 * changes the schema, and, for a select, its columns. Every value that an INSERT or UPDATE writes
 * into a column passes through written. written refuses now what the statement itself shows to be
 * wrong, and otherwise wraps the value in jet_fits or jet_yesno so the row is checked as it is
 * written. Text columns are declared with CollateText so they compare by the registered collation.
 */
#include "server/jet/SqliteGenerator.h"

#include "common/SqlText.h"
#include "server/jet/ColumnMessages.h"
#include "server/jet/JetError.h"
#include "server/jet/Schema.h"
#include "server/jet/TextCollation.h"

#include <QStringList>

namespace Jet {

// columnDefinition appends this and returns straight away, so an auto-increment column never gets
// NOT NULL or DEFAULT. SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY column.
QString SqliteGenerator::autoIncrementSql() const
{
    return QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
}

// Only Text and Memo carry the collation clause, for example Text of size 20 gives "VARCHAR(20)
// COLLATE ZH_NOCASE". Blob and Unknown fall through to BLOB.
QString SqliteGenerator::sqliteType(FieldType type, int size)
{
    switch (type) {
    case FieldType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(size) + QLatin1StringView(CollateText);
    case FieldType::Memo:
        return QStringLiteral("LONGTEXT") + QLatin1StringView(CollateText);
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::TinyInt:
        return QStringLiteral("TINYINT");
    case FieldType::Float:
        return QStringLiteral("FLOAT");
    case FieldType::Currency:
        return QStringLiteral("CURRENCY");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Boolean:
        return QStringLiteral("BIT");
    case FieldType::Blob:
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("BLOB");
}

QString SqliteGenerator::declaredType(const ColumnType &type) const
{
    return sqliteType(type.type, type.size);
}

// singleKey is true only when the key can be declared inline; otherwise schemaStatement adds a
// table-level PRIMARY KEY clause. defaultValue is appended as it stands, unquoted, so it must
// already be SQL text.
QString SqliteGenerator::columnDefinition(const ColumnDef &def,
                                          qsizetype position,
                                          bool singleKey) const
{
    const ColumnType type = columnType(def, position);
    QString sql = SqlText::quoteIdentifier(def.name) + QLatin1Char(' ') + declaredType(type);
    if (type.autoIncrement)
        return sql + autoIncrementSql();
    if (def.primaryKey && singleKey)
        sql += QStringLiteral(" PRIMARY KEY");
    // A key column is made NOT NULL even when it was not declared so, because SQLite lets a
    // non-INTEGER primary key hold Null unless NOT NULL is stated.
    if (def.notNull || def.primaryKey)
        sql += QStringLiteral(" NOT NULL");
    if (!def.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + def.defaultValue;
    return sql;
}

// For a select, the columns keep the Jet names and field types that querySql reports, in query
// order. updateTable is the query's first table. Any kind not listed below raises JetError at the
// statement's position.
Translation SqliteGenerator::generate(const Statement &s)
{
    switch (s.kind) {
    case Statement::SelectStatement: {
        const SqlQuery q = querySql(*s.query, nullptr);
        Translation t;
        t.sql = q.sql;
        t.returnsRows = true;
        t.updateTable = q.firstTable;
        for (const QueryColumn &c : q.columns)
            t.columns.append({c.name, c.fieldType});
        return t;
    }
    case Statement::Insert:
        return insertStatement(s);
    case Statement::Update:
        return updateStatement(s);
    case Statement::Delete:
        return deleteStatement(s);
    case Statement::CreateTable:
    case Statement::DropTable:
    case Statement::CreateIndex:
    case Statement::DropIndex:
    case Statement::AlterTable:
        return schemaStatement(s);
    }
    throw JetError(QStringLiteral("不支持的语句"), s.position);
}

// Jet refuses a text longer than its column and Null in a Yes/No column, in
// whatever statement writes them: what the statement shows is refused here,
// what only the data will show by jet_fits and jet_yesno as the row is written.
SqlExpr SqliteGenerator::written(const SqlExpr &value,
                                 const SchemaColumn &column,
                                 qsizetype position)
{
    // The column name is passed to jet_fits and jet_yesno as a string argument so that their error
    // messages can name the column.
    const QString name = quoteString(column.name);
    if (column.type == FieldType::Boolean) {
        SqlExpr g = asValue(value);
        if (g.type == ValueType::Null)
            throw JetError(yesNoNullMessage(column.name), position);
        // A value whose SQL is already -1 or 0 is kept as it is. Anything else, such as a
        // parameter or an expression, is converted row by row by jet_yesno.
        if (g.sql != u"-1" && g.sql != u"0")
            g.sql = QStringLiteral("jet_yesno(%1, %2)").arg(g.sql, name);
        g.type = ValueType::Boolean;
        g.column = false;
        return g;
    }
    SqlExpr g = convertForColumn(value, column.type, position);
    // Only Text columns with a positive size are measured. A Null value passes through unchanged.
    if (column.type != FieldType::Text || column.size <= 0 || g.type == ValueType::Null)
        return g;
    // A string literal is measured now. Writing 'ABCDEF' into a Text(5) column fails at
    // translation time with sizes 5 and 6.
    if (g.stringLiteral) {
        if (g.literal.size() > column.size)
            throw JetError(columnTooSmallMessage(column.name, column.size, g.literal.size()),
                           position);
        return g;
    }
    // For any other expression, such as a column or a concatenation, the length check is left to
    // jet_fits when each row is written.
    g.sql = QStringLiteral("jet_fits(%1, %2, %3)").arg(g.sql, QString::number(column.size), name);
    g.column = false;
    return g;
}

// Builds the column list from insertTargets. The values then come either from a query (INSERT ...
// SELECT) or from one or more VALUES rows, and each value is checked against its target column in
// order.
Translation SqliteGenerator::insertStatement(const Statement &s)
{
    Translation t;
    const SchemaTable info = table(s.table, s.position);
    const QVector<SchemaColumn> targets = insertTargets(s, info);
    QStringList names;
    for (const SchemaColumn &c : targets)
        names << SqlText::quoteIdentifier(c.name);
    t.sql = QStringLiteral("INSERT INTO %1 (%2) ")
                .arg(SqlText::quoteIdentifier(info.name), names.join(QStringLiteral(", ")));
    if (s.query) {
        SqlQuery q = querySql(*s.query, nullptr);
        if (q.columns.size() != targets.size())
            throw JetError(QStringLiteral("查询的字段个数（%1）与目标字段个数（%2）不同")
                               .arg(q.columns.size())
                               .arg(targets.size()),
                           s.position);
        // The rows are named by position, so that two columns of one name
        // in the query cannot be taken for each other.
        QStringList names;
        QStringList converted;
        bool needed = false;
        // Each query column i is reached as "__c<i+1>" in a CTE, and written is applied to that
        // reference. If written left every reference unchanged, the query is used as it stands.
        // Otherwise the result has the form WITH "__rows"("__c1", "__c2") AS (query) SELECT
        // <converted __c1>, <converted __c2> FROM "__rows".
        for (qsizetype i = 0; i < targets.size(); ++i) {
            SqlExpr g;
            g.sql = SqlText::quoteIdentifier(QStringLiteral("__c%1").arg(i + 1));
            g.type = q.columns[i].type;
            names << g.sql;
            const SqlExpr c = written(g, targets[i], s.position);
            needed = needed || c.sql != g.sql;
            converted << c.sql;
        }
        t.sql += needed ? QStringLiteral("WITH \"__rows\"(%1) AS (%2) SELECT %3 FROM \"__rows\"")
                              .arg(names.join(QStringLiteral(", ")),
                                   q.sql,
                                   converted.join(QStringLiteral(", ")))
                        : q.sql;
        return t;
    }
    QStringList rows;
    Scope scope;
    for (const QVector<ExprPtr> &row : s.values) {
        // Each VALUES row must have exactly as many values as there are targets. Each value
        // reports errors at its own position.
        if (row.size() != targets.size())
            throw JetError(QStringLiteral("值的个数（%1）与字段个数（%2）不同")
                               .arg(row.size())
                               .arg(targets.size()),
                           s.position);
        QStringList values;
        for (qsizetype i = 0; i < row.size(); ++i)
            values << written(expression(row[i], scope), targets[i], row[i]->position).sql;
        rows << QStringLiteral("(%1)").arg(values.join(QStringLiteral(", ")));
    }
    t.sql += QStringLiteral("VALUES ") + rows.join(QStringLiteral(", "));
    return t;
}

// Handles two forms: a plain one-table UPDATE, and UPDATE A INNER JOIN B ON c SET ..., which
// becomes SQLite's UPDATE A SET ... FROM B WHERE c AND <where>. In both forms the SET targets are
// bare column names, since SQLite does not accept a qualified name there.
Translation SqliteGenerator::updateStatement(const Statement &s)
{
    Translation t;
    Scope scope;
    QString target;
    QString fromClause;
    QString joinCondition;
    QString targetName;
    if (s.updateFrom) {
        // update A inner join B on c set ... : SQLite's UPDATE ... FROM.
        const TableRefPtr &join = s.updateFrom;
        // Only an inner join whose left side is a plain table is accepted, because that table
        // becomes the UPDATE target and the rest of the join becomes FROM.
        if (join->joinType != u"inner" || join->left->kind != TableRef::Table)
            throw JetError(QStringLiteral("多表更新只支持 INNER JOIN"), join->position);
        QHash<const TableRef *, QString> leafSql;
        registerLeaves(join, scope, leafSql);
        const TableRef &first = *join->left;
        target = leafSql.value(&first);
        // scope.sources.first() is read as the target here and again below, so registerLeaves must
        // register the left table first.
        targetName = scope.sources.first().name;
        fromClause = joinSql(join->right, scope, leafSql, true);
        joinCondition = expression(join->on, scope).sql;
    } else {
        auto ref = std::make_shared<TableRef>();
        ref->kind = TableRef::Table;
        ref->name = s.table;
        ref->alias = s.alias;
        ref->position = s.position;
        QHash<const TableRef *, QString> leafSql;
        registerLeaves(ref, scope, leafSql);
        target = leafSql.value(ref.get());
        targetName = scope.sources.first().name;
    }
    // Assignments are resolved against the target's schema table. targetName is passed to
    // assignedColumn so that qualified targets can be resolved.
    const SchemaTable info = table(scope.sources.first().table, s.position);
    QStringList sets;
    for (const auto &assignment : s.assignments) {
        const SchemaColumn c = assignedColumn(*assignment.first, info, targetName);
        const SqlExpr value = written(expression(assignment.second, scope),
                                      c,
                                      assignment.second->position);
        sets << SqlText::quoteIdentifier(c.name) + QStringLiteral(" = ") + value.sql;
    }
    t.sql = QStringLiteral("UPDATE %1 SET %2").arg(target, sets.join(QStringLiteral(", ")));
    QStringList conditions;
    // joinCondition is set only in the join form. The ON condition moves into WHERE and is ANDed
    // with any WHERE clause of the statement.
    if (!joinCondition.isEmpty()) {
        t.sql += QStringLiteral(" FROM ") + fromClause;
        conditions << joinCondition;
    }
    if (s.where)
        conditions << expression(s.where, scope).sql;
    if (!conditions.isEmpty())
        t.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return t;
}

// Wraps the table in a one-table TableRef, as the plain UPDATE does, so that the alias is
// registered and the name quoted the same way.
Translation SqliteGenerator::deleteStatement(const Statement &s)
{
    Translation t;
    Scope scope;
    auto ref = std::make_shared<TableRef>();
    ref->kind = TableRef::Table;
    ref->name = s.table;
    ref->alias = s.alias;
    ref->position = s.position;
    QHash<const TableRef *, QString> leafSql;
    registerLeaves(ref, scope, leafSql);
    t.sql = QStringLiteral("DELETE FROM ") + leafSql.value(ref.get());
    if (s.where)
        t.sql += QStringLiteral(" WHERE ") + condition(s.where, scope).sql;
    return t;
}

Translation SqliteGenerator::schemaStatement(const Statement &s)
{
    Translation t;
    switch (s.kind) {
    case Statement::CreateTable: {
        // Only CREATE TABLE checks for an existing table. The other branches resolve the table
        // through table() and use info.name, the name as the schema holds it, rather than s.table
        // as typed.
        if (schema().describeTable(s.table))
            throw JetError(QStringLiteral("表“%1”已经存在").arg(s.table), s.position);
        QStringList parts;
        // With exactly one marked key column and no explicit key list, the key is declared inline.
        // With more than one, the marked columns are appended after s.primaryKey in a table-level
        // PRIMARY KEY ("a", "b") clause. A single marked column next to an explicit list is left
        // out of the list and only gets NOT NULL.
        int keys = 0;
        for (const ColumnDef &def : s.columnDefs)
            keys += def.primaryKey ? 1 : 0;
        for (const ColumnDef &def : s.columnDefs)
            parts << columnDefinition(def, s.position, keys == 1 && s.primaryKey.isEmpty());
        QStringList keyColumns = s.primaryKey;
        if (keys > 1) {
            for (const ColumnDef &def : s.columnDefs) {
                if (def.primaryKey)
                    keyColumns << def.name;
            }
        }
        if (!keyColumns.isEmpty()) {
            QStringList quoted;
            for (const QString &k : keyColumns)
                quoted << SqlText::quoteIdentifier(k);
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(quoted.join(QStringLiteral(", ")));
        }
        t.sql = QStringLiteral("CREATE TABLE %1 (%2)")
                    .arg(SqlText::quoteIdentifier(s.table), parts.join(QStringLiteral(", ")));
        t.changesSchema = true;
        return t;
    }
    case Statement::DropTable: {
        const SchemaTable info = table(s.table, s.position);
        t.sql = QStringLiteral("DROP TABLE %1").arg(SqlText::quoteIdentifier(info.name));
        t.changesSchema = true;
        return t;
    }
    case Statement::CreateIndex: {
        const SchemaTable info = table(s.table, s.position);
        QStringList quoted;
        for (const QString &c : s.columns)
            quoted << SqlText::quoteIdentifier(c);
        t.sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(s.unique ? QStringLiteral("UNIQUE ") : QString(),
                         SqlText::quoteIdentifier(s.indexName),
                         SqlText::quoteIdentifier(info.name),
                         quoted.join(QStringLiteral(", ")));
        t.changesSchema = true;
        return t;
    }
    // DROP INDEX looks up neither a table nor the index; the name is only quoted.
    case Statement::DropIndex:
        t.sql = QStringLiteral("DROP INDEX %1").arg(SqlText::quoteIdentifier(s.indexName));
        t.changesSchema = true;
        return t;
    case Statement::AlterTable: {
        const SchemaTable info = table(s.table, s.position);
        // Any alterAction other than "add" is treated as DROP COLUMN. Only the first column
        // definition or the first column name is used. An added column is passed singleKey false,
        // so it never gets an inline PRIMARY KEY.
        if (s.alterAction == u"add")
            t.sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                        .arg(SqlText::quoteIdentifier(info.name),
                             columnDefinition(s.columnDefs.first(), s.position, false));
        else
            t.sql = QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                        .arg(SqlText::quoteIdentifier(info.name),
                             SqlText::quoteIdentifier(s.columns.first()));
        t.changesSchema = true;
        return t;
    }
    default:
        break;
    }
    throw JetError(QStringLiteral("不支持的语句"), s.position);
}

} // namespace Jet
