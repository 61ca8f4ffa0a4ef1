#pragma once

#include "common/FieldType.h"

#include <QString>
#include <QVector>

namespace Jet {

// What the server runs for one client statement.
struct Translation
{
    struct Column
    {
        QString name;                        // as Jet names it
        FieldType type = FieldType::Unknown; // as Jet types it; Unknown: ask the database
    };
    QString sql; // the statement for the target database
    bool returnsRows = false;
    bool changesSchema = false;
    QVector<Column> columns; // of a select, in order
    QString updateTable;     // the first table of the outermost FROM: where an apply writes
};

} // namespace Jet
