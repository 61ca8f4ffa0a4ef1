#pragma once

#include "server/jet/GeneratedSql.h"
#include "server/jet/JetAst.h"
#include "server/jet/NameScope.h"
#include "server/jet/Schema.h"
#include "server/jet/Translation.h"

#include <optional>

namespace Jet {

// Writes a parsed Jet statement for one kind of database, with Jet's meaning.
// What Jet decides whatever the target is lives here: which table, column or
// alias a name means, how Jet's FROM list joins, what a #date# is, which
// column type a type name declares, the types of a union's columns. A subclass
// writes the SQL of its database. Throws JetError for what Jet would refuse.
class Generator
{
public:
    explicit Generator(Schema &schema);
    virtual ~Generator();
    Generator(const Generator &) = delete;
    Generator &operator=(const Generator &) = delete;

    virtual Translation generate(const Statement &statement) = 0;

protected:
    Schema &schema() const { return m_schema; }
    // A copy of the table as the schema describes it (its parts are shared,
    // not copied again): what the schema hands out may change at its next
    // description, which any subquery of the statement may ask for. Throws
    // when the schema has no such table.
    SchemaTable table(const QString &name, qsizetype position);

    // What a column name means in a scope, looking outward: a column of a
    // source, or (in the select list and after it) an alias.
    struct ColumnMatch
    {
        const Source *source = nullptr;
        const SourceColumn *column = nullptr;
        const SqlExpr *alias = nullptr;
    };
    static ColumnMatch resolveColumn(const Expr &e, Scope &scope);
    // A table of the schema as a source of a FROM clause.
    static Source tableSource(const SchemaTable &info, const QString &alias);
    // Adds a source; Jet refuses two of the same name in one FROM clause.
    static void addSource(Scope &scope, const Source &source, qsizetype position);
    // The name of a derived table the statement left without an alias.
    QString derivedTableName();

    // Jet's FROM list as join trees: "from A, B, A inner join B on ..." names
    // its tables first and joins them afterwards; it is the join of A and B,
    // not a cross product with a second copy of them.
    static QVector<TableRefPtr> joinTrees(const QVector<TableRefPtr> &fromList);

    // Dates as Jet reads them between # marks: ISO order, or month/day/year.
    static std::optional<double> parseDateLiteral(const QString &text);

    // Two plain columns of the same name are told apart by their source.
    static void qualifyDuplicateNames(QVector<SelectedColumn> &items);

    // The type of each column of a union; where text meets dates (and, when
    // numbersAsText, numbers and truths), text.
    struct UnionTypes
    {
        QVector<ValueType> types;
        QVector<bool> asText; // the column mixes text with values written as text
    };
    static UnionTypes unionTypes(const QVector<SqlQuery> &branches, bool numbersAsText);
    // The 1-based column an ORDER BY term of a union names.
    static int unionOrderColumn(const OrderItem &item, const QVector<QueryColumn> &columns);

    // The column type a Jet type name declares ("text(20)", "counter", "money").
    struct ColumnType
    {
        FieldType type = FieldType::Unknown;
        int size = 0;
        bool autoIncrement = false;
    };
    static ColumnType columnType(const ColumnDef &def, qsizetype position);
    // The columns an INSERT fills, in the order of its values.
    static QVector<SchemaColumn> insertTargets(const Statement &s, const SchemaTable &info);
    // The column a SET assignment of an UPDATE writes; targetName is the
    // table's name or alias in the statement.
    static SchemaColumn assignedColumn(const Expr &column,
                                       const SchemaTable &info,
                                       const QString &targetName);

private:
    Schema &m_schema;
    int m_derivedCounter = 0;
};

} // namespace Jet
