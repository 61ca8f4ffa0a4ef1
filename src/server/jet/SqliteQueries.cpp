/*
 * Turns a parsed Jet query into SQLite SQL together with the names and types of the columns it
 * yields. querySql generates each branch of a union through selectSql, wraps branches that sort or
 * limit themselves, brings the branches' column types into line, and sorts the whole union by
 * column ordinal. selectSql resolves the FROM clause first so that the select list, WHERE, GROUP
 * BY, HAVING and ORDER BY can find their names in the same scope. It then applies TOP as a LIMIT,
 * or through a rank when the rows are sorted, so that rows tied with the last one are kept.
 */
#include "server/jet/SqliteGenerator.h"
#include "server/jet/TextCollation.h"

#include "common/SqlText.h"
#include "server/jet/JetError.h"

#include <QSet>
#include <QStringList>

namespace Jet {

// A text read from a column already compares by the collation its declared type carries, so only
// other texts get the collation appended.
QString SqliteGenerator::orderTerm(const OrderItem &item, const SqlExpr &g) const
{
    QString term = valueSql(g);
    if (g.type == ValueType::Text && !g.column)
        term += QLatin1StringView(CollateText);
    if (item.descending)
        term += QStringLiteral(" DESC");
    return term;
}

SqlQuery SqliteGenerator::selectSql(const Select &s, Scope *outer, const QVector<OrderItem> &order)
{
    if (!s.into.isEmpty())
        throw JetError(QStringLiteral(
                           "不支持 SELECT ... INTO，请先建表再用 INSERT INTO ... SELECT"),
                       s.position);
    // Each SELECT gets its own scope, chained to the enclosing one through outer.
    Scope scope;
    scope.outer = outer;
    SqlQuery result;
    QString from;
    // fromSql fills scope.sources, which the star expansion and column lookups below depend on,
    // and records the first table of the query.
    if (!s.from.isEmpty())
        from = fromSql(s.from, scope, &result.firstTable);

    // The select list; an alias may be used by the items after it.
    QVector<SelectedColumn> items;
    scope.aliasesVisible = true;
    scope.aliasesFirst = true;
    // Unnamed expressions are numbered in order of appearance: the first is named Expr1000, the
    // next Expr1001.
    int exprCounter = 1000;
    for (const SelectItem &selectItem : s.items) {
        const Expr &e = *selectItem.expr;
        // A star expands to the columns of every source, or of only the source whose name matches
        // the qualifier; if no source matches, the star is an error.
        if (e.kind == Expr::Star) {
            bool any = false;
            for (const Source &source : std::as_const(scope.sources)) {
                if (!e.qualifier.isEmpty() && !sameName(source.name, e.qualifier))
                    continue;
                any = true;
                for (const SourceColumn &column : source.columns) {
                    SelectedColumn item;
                    item.expr = columnReference(source, column);
                    item.name = column.name;
                    item.fromColumn = true;
                    item.qualified = source.name + QLatin1Char('.') + column.name;
                    items.append(item);
                }
            }
            if (!any)
                throw JetError(e.qualifier.isEmpty()
                                   ? QStringLiteral("没有 FROM 子句时不能用“*”")
                                   : QStringLiteral("未知的表或别名“%1”").arg(e.qualifier),
                               e.position);
            continue;
        }
        SelectedColumn item;
        // definingAlias is set only while this item's own expression is generated.
        scope.definingAlias = selectItem.alias;
        // asValue makes a selected comparison yield -1 or 0 as Jet does, instead of SQLite's 1 or
        // 0.
        item.expr = asValue(expression(selectItem.expr, scope));
        scope.definingAlias.clear();
        if (!selectItem.alias.isEmpty()) {
            item.name = selectItem.alias;
            item.named = true;
        } else if (item.expr.column && e.kind == Expr::Column) {
            // Jet names the column as the statement spells it.
            item.name = e.text;
            item.fromColumn = true;
            item.qualified = (e.qualifier.isEmpty() ? item.expr.sourceName : e.qualifier)
                             + QLatin1Char('.') + e.text;
        } else {
            item.name = QStringLiteral("Expr%1").arg(exprCounter++);
        }
        if (item.named) {
            SqlExpr aliased = item.expr;
            // When a later item uses the alias, the aliased expression is substituted in
            // parentheses to keep its grouping: for s defined as a + b, the item s * 2 becomes (a
            // + b) * 2.
            if (!aliased.column && !aliased.stringLiteral)
                aliased.sql = QStringLiteral("(%1)").arg(aliased.sql);
            scope.aliases.append({item.name, aliased});
        }
        items.append(item);
    }
    qualifyDuplicateNames(items);

    QStringList selectList;
    QSet<QString> namesTaken;
    for (const SelectedColumn &item : std::as_const(items)) {
        QString sql = item.expr.sql;
        // Rows that differ only in the case of their text are the same row to Jet,
        // and a query that selects from this one compares its text as a column's.
        if (item.expr.type == ValueType::Text && !item.expr.column)
            sql += QLatin1StringView(CollateText);
        // A name a derived table gives twice means its first column to the
        // query around it (Jet's and SQLite's reading); PostgreSQL would call
        // it ambiguous, so the later ones are named apart there.
        QString sqlName = item.name;
        // Names are compared without regard to case. In a derived table selecting a and then A,
        // the second item is written as __jet_repeated_1, because one entry is already in
        // selectList.
        if (m_inDerivedTable && namesTaken.contains(item.name.toLower()))
            sqlName = QStringLiteral("__jet_repeated_%1").arg(selectList.size());
        namesTaken.insert(item.name.toLower());
        selectList << sql + QStringLiteral(" AS ") + SqlText::quoteIdentifier(sqlName);
        QueryColumn column;
        column.name = item.name;
        column.type = item.expr.type;
        // A column keeps its schema field type; any other expression takes a field type derived
        // from its value type.
        column.fieldType = item.expr.column ? item.expr.fieldType : toFieldType(item.expr.type);
        result.columns.append(column);
    }

    QString tail;
    if (!from.isEmpty())
        tail += QStringLiteral(" FROM ") + from;
    scope.aliasesFirst = false;
    // Aliases are hidden only for WHERE; they become visible again for GROUP BY, HAVING and ORDER
    // BY.
    scope.aliasesVisible = false; // Jet reads a name in WHERE as a field, never as an alias
    if (s.where)
        tail += QStringLiteral(" WHERE ") + condition(s.where, scope).sql;
    scope.aliasesVisible = true;
    if (!s.groupBy.isEmpty()) {
        QStringList terms;
        for (const ExprPtr &e : s.groupBy) {
            // Group terms get the same collation as the select list, so texts differing only in
            // case fall into one group.
            const SqlExpr g = asValue(expression(e, scope));
            terms << (g.type == ValueType::Text && !g.column
                          ? g.sql + QLatin1StringView(CollateText)
                          : g.sql);
        }
        tail += QStringLiteral(" GROUP BY ") + terms.join(QStringLiteral(", "));
    }
    if (s.having)
        tail += QStringLiteral(" HAVING ") + condition(s.having, scope).sql;

    QStringList orderTerms;
    for (const OrderItem &item : order) {
        // A number in ORDER BY is a 1-based position in the select list after star expansion, and
        // it sorts by that item's expression. ORDER BY 0, or a position past the last column, is
        // an error; int() truncates a fractional position.
        if (item.expr->kind == Expr::Number) {
            const int ordinal = int(item.expr->number);
            if (ordinal < 1 || ordinal > items.size())
                throw JetError(QStringLiteral("ORDER BY 的序号 %1 超出了字段个数").arg(ordinal),
                               item.expr->position);
            orderTerms << orderTerm(item, items.at(ordinal - 1).expr);
            continue;
        }
        orderTerms << orderTerm(item, expression(item.expr, scope));
    }

    const QString head = s.distinct ? QStringLiteral("SELECT DISTINCT ")
                                    : QStringLiteral("SELECT ");
    // A negative top means the statement has no TOP.
    if (s.top < 0) {
        result.sql = head + selectList.join(QStringLiteral(", ")) + tail;
        if (!orderTerms.isEmpty())
            result.sql += QStringLiteral(" ORDER BY ") + orderTerms.join(QStringLiteral(", "));
        return result;
    }
    if (orderTerms.isEmpty()) {
        result.sql = head + selectList.join(QStringLiteral(", ")) + tail;
        // Without a sort there are no ties to keep. A percentage counts the rows of the same query
        // and rounds up: 25 percent of 10 rows gives (250 + 99) / 100 = 3.
        if (s.topPercent)
            result.sql = QStringLiteral("SELECT * FROM (%1) AS \"__jet_top\" LIMIT (SELECT "
                                        "(count(*) * %2 + 99) / 100 "
                                        "FROM (%1) AS \"__jet_all\")")
                             .arg(result.sql,
                                  QString::number(s.top)); // one pass: the SQL may hold "%2"
        else
            result.sql += QStringLiteral(" LIMIT %1").arg(s.top);
        return result;
    }
    // Jet's TOP n keeps every row tied with the n-th on the sort keys.
    QStringList names;
    // The outer SELECT lists the item names so the helper columns __jet_rank and __jet_count are
    // left out of the result.
    for (const SelectedColumn &item : std::as_const(items))
        names << SqlText::quoteIdentifier(item.name);
    // RANK gives tied rows the same rank. For TOP 2 over sort keys 5, 7, 7, 9, the ranks are 1, 2,
    // 2, 4, so three rows pass the filter.
    const QString window = QStringLiteral("RANK() OVER (ORDER BY %1) AS \"__jet_rank\"")
                               .arg(orderTerms.join(QStringLiteral(", ")));
    QString limit = QString::number(s.top);
    QString counted;
    if (s.topPercent) {
        // The window count puts the total number of rows on each row, so a percentage limit can be
        // computed in the same filter: 25 percent of 10 rows gives 3.
        counted = QStringLiteral(", count(*) OVER () AS \"__jet_count\"");
        limit = QStringLiteral("((\"__jet_count\" * %1 + 99) / 100)").arg(s.top);
    }
    result.sql = QStringLiteral(
                     "SELECT %1 FROM (%2%3, %4%5%6) AS \"__jet_ranked\" WHERE \"__jet_rank\" <= %7 "
                     "ORDER BY \"__jet_rank\"")
                     .arg(names.join(QStringLiteral(", ")),
                          head,
                          selectList.join(QStringLiteral(", ")),
                          window,
                          counted,
                          tail,
                          limit);
    return result;
}

SqlQuery SqliteGenerator::querySql(const Query &q, Scope *outer)
{
    // A lone branch sorts by the query's ORDER BY when it has one, and otherwise by its own.
    if (q.branches.size() == 1) {
        const Select &only = *q.branches.first();
        return selectSql(only, outer, q.orderBy.isEmpty() ? only.orderBy : q.orderBy);
    }
    QVector<SqlQuery> branches;
    for (const auto &branch : q.branches) {
        SqlQuery g = selectSql(*branch, outer, branch->orderBy);
        // SQLite accepts ORDER BY and LIMIT only at the end of a compound SELECT, so a branch that
        // sorts or limits itself is wrapped as a subquery.
        if (!branch->orderBy.isEmpty() || branch->top >= 0)
            g.sql = QStringLiteral("SELECT * FROM (%1) AS \"__jet_branch\"").arg(g.sql);
        // Every branch must have the same number of columns as the first one.
        if (!branches.isEmpty() && g.columns.size() != branches.first().columns.size())
            throw JetError(QStringLiteral("联合查询中各部分的字段个数不同"), branch->position);
        branches.append(g);
    }
    // Column types across the branches; text and dates meet as text.
    const qsizetype width = branches.first().columns.size();
    const UnionTypes union_ = unionTypes(branches, unionNumbersAsText());
    const QVector<ValueType> &types = union_.types;
    auto writtenAsText = [&](qsizetype c, ValueType type) {
        // A column is converted in this branch only when the union writes it as text and the
        // branch's value here is neither text nor null.
        return union_.asText[c] && type != ValueType::Text && type != ValueType::Null;
    };
    SqlQuery result;
    result.firstTable = branches.first().firstTable;
    for (qsizetype i = 0; i < branches.size(); ++i) {
        SqlQuery &b = branches[i];
        bool convert = false;
        for (qsizetype c = 0; c < width; ++c)
            convert = convert || writtenAsText(c, b.columns[c].type);
        // Only branches with a column to convert are wrapped; the others keep their SQL unchanged.
        if (convert) {
            QStringList list;
            for (qsizetype c = 0; c < width; ++c) {
                const QString name = SqlText::quoteIdentifier(b.columns[c].name);
                const ValueType type = b.columns[c].type;
                // A truth shows as the number Jet keeps, -1 or 0.
                list << (writtenAsText(c, type)
                             ? QStringLiteral("jet_cstr(%1, %2) AS %1")
                                   .arg(name,
                                        type == ValueType::Date ? QStringLiteral("'d'")
                                                                : QStringLiteral("''"))
                             : name);
            }
            b.sql = QStringLiteral("SELECT %1 FROM (%2) AS \"__jet_branch\"")
                        .arg(list.join(QStringLiteral(", ")), b.sql);
        }
        // unionAll holds one flag for each join between neighbouring branches, so the flag before
        // branch i is at i - 1.
        if (i > 0)
            result.sql += q.unionAll.at(i - 1) ? QStringLiteral(" UNION ALL ")
                                               : QStringLiteral(" UNION ");
        result.sql += b.sql;
    }
    for (qsizetype c = 0; c < width; ++c) {
        // The union takes its column names from the first branch; a column's type is replaced by
        // the type reconciled across all branches.
        QueryColumn column = branches.first().columns[c];
        if (column.type != types[c]) {
            column.type = types[c];
            column.fieldType = toFieldType(types[c]);
        }
        result.columns.append(column);
    }
    if (!q.orderBy.isEmpty()) {
        QStringList terms;
        for (const OrderItem &item : q.orderBy) {
            // The union is sorted by column position, which SQLite resolves against the compound
            // result. A text column gets the collation, so its order matches Jet's.
            const int ordinal = unionOrderColumn(item, result.columns);
            QString term = QString::number(ordinal);
            if (types[ordinal - 1] == ValueType::Text)
                term += QLatin1StringView(CollateText);
            if (item.descending)
                term += QStringLiteral(" DESC");
            terms << term;
        }
        result.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    return result;
}

} // namespace Jet
