#pragma once

#include <QString>

// Small readings of SQL text that the server needs before running it.
namespace SqlText {

// The first table named after the outermost FROM ("select * from (HP a inner
// join KH b on ...)" gives "HP"); empty for a derived table or no FROM at all.
QString firstFromTable(const QString &sql);

// An identifier quoted for SQLite.
QString quoteIdentifier(const QString &name);

}
