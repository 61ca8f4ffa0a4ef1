#pragma once

#include "common/FieldType.h"

#include <QString>
#include <QVector>

namespace Jet {

// A column as the engine needs to know it: the name as the schema spells it and
// the type Jet gives its values.
struct SchemaColumn
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // of a Text column, in characters; 0: no limit
};

struct SchemaTable
{
    QString name; // as the schema spells it
    QVector<SchemaColumn> columns;

    const SchemaColumn *column(const QString &columnName) const // case-insensitive
    {
        for (const SchemaColumn &c : columns) {
            if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }
};

// The tables of the database a statement is translated for, as the store
// describes them to the engine.
class Schema
{
public:
    virtual ~Schema() = default;

    // Null when there is no such table or view; names compare without regard
    // to case. What it points to need stay valid only until the next call:
    // the engine copies what it keeps.
    virtual const SchemaTable *describeTable(const QString &name) = 0;

    // Changes whenever the schema may have changed, here or through another
    // connection, so that translations made from the old one are dropped.
    virtual quint64 schemaGeneration() = 0;

    // The database the statements are written for.
    enum class Dialect { Sqlite, Postgres };
    virtual Dialect dialect() const { return Dialect::Sqlite; }
};

} // namespace Jet
