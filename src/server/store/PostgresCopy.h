#pragma once

class SqliteDatabase;
class PostgresDatabase;

// An account set written into an empty PostgreSQL database from an SQLite
// one: the same tables, keys and indexes, the column types standing for the
// same Jet types (PostgresTypes.h), and every row with its values as they
// are. So a PostgreSQL account set is made from the same definitions as an
// SQLite one (built first in SQLite, then copied), and an SQLite file, a
// backup among them, can be placed on PostgreSQL.
namespace PostgresCopy {

// Throws ServerError; the target is left as it was when anything fails.
void fromSqlite(SqliteDatabase &source, PostgresDatabase &target);

} // namespace PostgresCopy
