#pragma once

#include "server/jet/GeneratedSql.h"

#include <QString>
#include <QVector>

namespace Jet {

inline bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct SourceColumn
{
    QString name;
    ValueType type = ValueType::Unknown;
    FieldType fieldType = FieldType::Unknown;
};

// A table or derived table of a FROM clause, under the name the statement gives it.
struct Source
{
    QString name;  // alias, or the table's name
    QString table; // the table, empty for a derived table
    QVector<SourceColumn> columns;

    const SourceColumn *column(const QString &columnName) const
    {
        for (const SourceColumn &c : columns) {
            if (sameName(c.name, columnName))
                return &c;
        }
        return nullptr;
    }
};

// The names one query level can see; a subquery's scope looks outward.
struct Scope
{
    QVector<Source> sources;
    Scope *outer = nullptr;
    struct Alias
    {
        QString name;
        SqlExpr expr;
    };
    QVector<Alias> aliases;
    bool aliasesVisible = false;
    // In the select list Jet reads a name as an earlier alias before a column.
    bool aliasesFirst = false;
    QString definingAlias; // the alias of the item being read
};

} // namespace Jet
