#pragma once

#include <QString>

class DataFolder;
class QTextStream;

// Backing up an account set into one file and placing such a file as a new
// account set, whichever store each lives in. The file is an SQLite account
// set (VxData.mdb's format): an SQLite set's copy through SQLite's online
// backup, a PostgreSQL set written from one repeatable-read snapshot
// (PostgresBackup.h), so a backup taken while others write is consistent.
namespace AccountBackup {

// Writes account set accountNo into file; an existing file is refused and
// a failure leaves none. Throws ServerError.
void backup(const DataFolder &folder, const QString &accountNo, const QString &file);

// Places the backup file as the new account set accountNo: an SQLite file in
// its folder, or (postgres: a libpq connection string) in that PostgreSQL
// database, which must be empty; then lists it in the registry under name.
// An account set that exists already is refused. Throws ServerError.
void restore(const DataFolder &folder,
             const QString &file,
             const QString &accountNo,
             const QString &name,
             const QString &postgres = QString());

// "qingsong-server backup" and "restore": a line saying what was done, exit
// status 0; the reason on err and 1 when it failed.
int runBackupCommand(const DataFolder &folder,
                     const QString &accountNo,
                     const QString &file,
                     QTextStream &out,
                     QTextStream &err);
int runRestoreCommand(const DataFolder &folder,
                      const QString &file,
                      const QString &accountNo,
                      const QString &name,
                      const QString &postgres,
                      QTextStream &out,
                      QTextStream &err);

} // namespace AccountBackup
