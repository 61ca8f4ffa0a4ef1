/*
 * Builds the SQLite FROM clause in two passes over each join tree. registerLeaves adds a scope
 * source for every table or derived-table leaf and records that leaf's SQL text, keyed by the
 * leaf's pointer. joinSql then walks the same trees and joins those texts with JOIN keywords and
 * ON conditions. fromSql runs the first pass over every tree before starting the second, so an ON
 * condition can name any table in the FROM list, including one that appears later.
 */
#include "server/jet/SqliteGenerator.h"

#include "common/SqlText.h"
#include "server/jet/Schema.h"

#include <QStringList>

namespace Jet {

void SqliteGenerator::registerLeaves(const TableRefPtr &ref,
                                     Scope &scope,
                                     QHash<const TableRef *, QString> &leafSql)
{
    // Join nodes have no source of their own. Recursing left and then right registers the leaves
    // in textual order, so the scope's sources follow the order of the FROM list.
    if (ref->kind == TableRef::Join) {
        registerLeaves(ref->left, scope, leafSql);
        registerLeaves(ref->right, scope, leafSql);
        return;
    }
    Source source;
    if (ref->kind == TableRef::Table) {
        const SchemaTable info = table(ref->name, ref->position);
        source = tableSource(info, ref->alias);
        // The leaf's text is the quoted table name, followed by " AS alias" only when the
        // statement gave an alias.
        leafSql.insert(ref.get(),
                       ref->alias.isEmpty()
                           ? SqlText::quoteIdentifier(info.name)
                           : SqlText::quoteIdentifier(info.name) + QStringLiteral(" AS ")
                                 + SqlText::quoteIdentifier(ref->alias));
    } else {
        // A derived table sees the enclosing query's scope, not its siblings.
        const bool wasInDerivedTable = m_inDerivedTable;
        // The flag is restored on both the normal path and the exception path, so a failing
        // subquery does not leave it set for the rest of the statement.
        m_inDerivedTable = true;
        SqlQuery sub;
        try {
            // The subquery is generated against scope.outer rather than scope, so it cannot
            // resolve names from the other items of this FROM list.
            sub = querySql(*ref->query, scope.outer);
        } catch (...) {
            m_inDerivedTable = wasInDerivedTable;
            throw;
        }
        m_inDerivedTable = wasInDerivedTable;
        // An unaliased derived table takes a name from derivedTableName(), because SQLite needs a
        // name to qualify its columns.
        source.name = ref->alias.isEmpty() ? derivedTableName() : ref->alias;
        for (const QueryColumn &c : sub.columns)
            source.columns.append({c.name, c.type, c.fieldType});
        // The leaf text is the parenthesised subquery followed by its quoted name, e.g. (SELECT
        // ...) AS "q".
        leafSql.insert(ref.get(),
                       QStringLiteral("(%1) AS %2")
                           .arg(sub.sql, SqlText::quoteIdentifier(source.name)));
    }
    // The source is added only after the subquery has been translated, so the derived table is not
    // in scope while its own body is generated.
    addSource(scope, source, ref->position);
}

// The top flag controls the parentheses. The left operand is passed true, so a left-deep chain
// stays flat. The right operand is passed false, so a nested join on the right is wrapped. For
// example, A JOIN (B JOIN C) becomes A INNER JOIN (B INNER JOIN C ON x) ON y.
QString SqliteGenerator::joinSql(const TableRefPtr &ref,
                                 Scope &scope,
                                 const QHash<const TableRef *, QString> &leafSql,
                                 bool top)
{
    // A leaf's text comes from the first pass. A leaf that was never registered yields an empty
    // string, because that is QHash::value's default.
    if (ref->kind != TableRef::Join)
        return leafSql.value(ref.get());
    const QString left = joinSql(ref->left, scope, leafSql, true);
    const QString right = joinSql(ref->right, scope, leafSql, false);
    const SqlExpr on = condition(ref->on, scope);
    // Any join type other than "left" or "right" is emitted as INNER JOIN.
    const QString type = ref->joinType == u"left"    ? QStringLiteral("LEFT JOIN")
                         : ref->joinType == u"right" ? QStringLiteral("RIGHT JOIN")
                                                     : QStringLiteral("INNER JOIN");
    const QString sql = QStringLiteral("%1 %2 %3 ON %4").arg(left, type, right, on.sql);
    return top ? sql : QStringLiteral("(%1)").arg(sql);
}

QString SqliteGenerator::fromSql(const QVector<TableRefPtr> &items,
                                 Scope &scope,
                                 QString *firstTable)
{
    const QVector<TableRefPtr> parts = joinTrees(items);
    QHash<const TableRef *, QString> leafSql;
    for (const TableRefPtr &part : parts)
        registerLeaves(part, scope, leafSql);
    // firstTable receives the table field of the first registered source, which is the leftmost
    // leaf of the first tree.
    if (firstTable && !scope.sources.isEmpty())
        *firstTable = scope.sources.first().table;
    QStringList sql;
    for (const TableRefPtr &part : parts)
        sql << joinSql(part, scope, leafSql, true);
    // Separate trees are joined by commas, which SQLite reads as a cross product.
    return sql.join(QStringLiteral(", "));
}

} // namespace Jet
