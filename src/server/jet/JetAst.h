#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// The statements the client sends, as the parser reads them. Nodes keep the
// character position they start at, for messages.
namespace Jet {

struct Select;
struct Query;

struct Expr
{
    enum Kind {
        Number, // text: the number as written
        String, // text: the string's value
        Date,   // text: what stood between the # marks
        Null,
        Boolean,  // number: -1 or 0
        Column,   // qualifier (may be empty) . name
        Star,     // qualifier.* or *, only inside count(*) and select lists
        Unary,    // op: "-", "+", "not"; args[0]
        Binary,   // op: + - * / \ mod & = <> < > <= >= and or xor ^ ; args[0], args[1];
                  // and, or, &, + and * take two or more args, applied from the first on
        Function, // name(args), distinct for count(distinct x)
        In,       // args[0] in (args[1..]) or in (query); negated
        Between,  // args[0] between args[1] and args[2]; negated
        Like,     // args[0] like args[1]; negated
        IsNull,   // args[0] is [not] null; negated
        Exists,   // exists (query)
        Subquery, // (query) as a value
    };
    Kind kind = Null;
    qsizetype position = 0;
    QString text;
    QString qualifier;
    QString op;
    double number = 0;
    bool negated = false;
    bool distinct = false;
    QVector<std::shared_ptr<Expr>> args;
    std::shared_ptr<Query> query;
    int height = 1; // levels of the tree from here down, subqueries included
};
using ExprPtr = std::shared_ptr<Expr>;

struct TableRef
{
    enum Kind { Table, Derived, Join };
    Kind kind = Table;
    qsizetype position = 0;
    QString name;                 // Table: the table name
    QString alias;                // Table, Derived: the alias (empty: the table's own name)
    std::shared_ptr<Query> query; // Derived
    QString joinType;             // Join: "inner", "left", "right"
    std::shared_ptr<TableRef> left, right;
    ExprPtr on;
    int height = 1; // as Expr::height
};
using TableRefPtr = std::shared_ptr<TableRef>;

struct SelectItem
{
    ExprPtr expr;
    QString alias;
};

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
};

struct Select
{
    qsizetype position = 0;
    bool distinct = false;
    qint64 top = -1;
    bool topPercent = false;
    QVector<SelectItem> items;
    QVector<TableRefPtr> from; // Jet's FROM list: tables, derived tables and join items
    ExprPtr where;
    QVector<ExprPtr> groupBy;
    ExprPtr having;
    QVector<OrderItem> orderBy; // this branch's own order (with top)
    QString into;               // select ... into NewTable
};

// One select or a chain of unions; orderBy of the last branch orders the whole.
struct Query
{
    qsizetype position = 0;
    QVector<std::shared_ptr<Select>> branches;
    QVector<bool> unionAll; // between branch i and i+1
    QVector<OrderItem> orderBy;
    int height = 1; // as Expr::height
};
using QueryPtr = std::shared_ptr<Query>;

struct ColumnDef
{
    QString name;
    QString type; // as written, with its size: "char(20)", "counter"
    int size = 0;
    bool notNull = false;
    bool primaryKey = false;
    QString defaultValue; // generated text, empty for none
};

struct Statement
{
    enum Kind {
        SelectStatement,
        Insert,
        Update,
        Delete,
        CreateTable,
        DropTable,
        CreateIndex,
        DropIndex,
        AlterTable
    };
    Kind kind = SelectStatement;
    qsizetype position = 0;
    QueryPtr query;                               // select; insert ... select
    QString table;                                // insert, update, delete, create, drop, alter
    QString alias;                                // update/delete alias
    TableRefPtr updateFrom;                       // update A inner join B on ... set
    QStringList columns;                          // insert column list; create index columns
    QVector<QVector<ExprPtr>> values;             // insert ... values
    QVector<QPair<ExprPtr, ExprPtr>> assignments; // update: target column, value
    ExprPtr where;
    QVector<ColumnDef> columnDefs; // create table, alter table add
    QStringList primaryKey;        // create table ... primary key (cols)
    QString indexName;             // create/drop index
    bool unique = false;
    QString alterAction; // "add", "drop"
};

} // namespace Jet
