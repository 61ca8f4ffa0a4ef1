#pragma once

#include "common/FieldType.h"

#include <QString>

// How the Jet column types live in a PostgreSQL account set. Each has a type
// of its own name, so that the column's type tells the Jet type as SQLite's
// declared type does; values are stored as on SQLite.
namespace PostgresTypes {

// The collation of every text column: Chinese order (ICU's "zh"), letters
// without regard to case. Nondeterministic, so equal texts need not be equal
// bytes; PostgreSQL's LIKE refuses such a collation, so a pattern match is
// written over the bytes with ASCII letters folded (ILIKE under "C"), which
// is what SQLite's LIKE does.
inline constexpr char TextCollation[] = "zh_nocase";

// The statements that make the collation, the domains, the jet_ functions
// and the schema watch in a database; each may run again without harm. The
// last of them records setupRevision() in the database (jet.setup_revision()).
QString setupScript();
// A digest of the setup script: a database whose recorded revision differs
// was set up by another version of the server.
QString setupRevision();

// The column type for a Jet type (size: the width of a text column).
QString columnType(FieldType type, int size);

// The Jet type of a column from its PostgreSQL type name (a domain's own
// name) and its declared width.
DeclaredType fromTypeName(const QString &typeName, int size);

} // namespace PostgresTypes
