#pragma once

#include "server/jet/ValueType.h"

#include <QString>
#include <QVector>

namespace Jet {

// One generated expression with what is known of it.
struct SqlExpr
{
    QString sql;
    ValueType type = ValueType::Unknown;
    bool predicate = false; // the target's truth (1/0 in SQLite); Jet's value of it is -1/0
    bool column = false;    // a plain column: compares with the column's collation
    bool stringLiteral = false;
    QString literal;                          // the value of a string literal
    FieldType fieldType = FieldType::Unknown; // for a plain column: its declared type
    QString sourceName;                       // for a plain column: its source's name
};

// A column a generated query returns.
struct QueryColumn
{
    QString name;
    ValueType type = ValueType::Unknown;
    FieldType fieldType = FieldType::Unknown; // Unknown: the database knows (a plain column)
};

struct SqlQuery
{
    QString sql;
    QVector<QueryColumn> columns;
    QString firstTable; // the first table of its FROM clause
};

// One item of a select list as it is generated and named.
struct SelectedColumn
{
    SqlExpr expr;
    QString name;
    bool named = false;      // an alias was given
    bool fromColumn = false; // a plain column without alias
    QString qualified;       // source.column, for duplicate names
};

} // namespace Jet
