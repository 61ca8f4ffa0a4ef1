#pragma once

#include <QString>

class PostgresDatabase;

// A PostgreSQL account set written as an SQLite account set file, the single
// file an SQLite backup is (VxData.mdb): the tables of the account schema with
// their SQLite types, keys and indexes, every row with its values as they
// are, and whatever tables the account set gained besides (made from their
// PostgreSQL columns, keys and indexes). Everything is read in one
// repeatable-read snapshot, so the file holds the account set as it stood at
// one moment however many others write meanwhile: a bill's header and its
// lines are both in it or both not.
namespace PostgresBackup {

// accountSchema: the SQL that makes an empty SQLite account set. The file is
// built under a temporary name and renamed to targetPath when complete; an
// existing targetPath is refused. Throws ServerError.
void toSqlite(PostgresDatabase &source, const QString &accountSchema, const QString &targetPath);

} // namespace PostgresBackup
