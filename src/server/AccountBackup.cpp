/*
 * Backs up and restores account sets across the data folder, the registry and the two stores.
 * backup opens the account through AccountStore: a PostgreSQL store is written to the file by
 * PostgresBackup, an SQLite one is copied beside the target and renamed into place. restore works
 * on a checked, upgraded copy of the file, then renames it into the account folder or copies its
 * data into PostgreSQL and writes the descriptor, listing the account in the registry last.
 * Failing steps remove the files they made and rethrow; the run functions turn ServerError into a
 * message and status.
 */
#include "server/AccountBackup.h"

#include "common/ProductInfo.h"
#include "server/AccountStore.h"
#include "server/DataFolder.h"
#include "server/store/PostgresBackup.h"
#include "server/store/PostgresCopy.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SchemaUpgrade.h"
#include "server/store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace AccountBackup {

namespace {

void removeSqliteFile(const QString &path)
{
    // SQLite may keep -wal and -shm files beside a database, so all three are removed together;
    // the results are ignored.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

bool accountExists(const DataFolder &folder, const QString &accountNo)
{
    // An account counts as present if either its SQLite file or the store descriptor in its folder
    // exists, so PostgreSQL accounts are seen too.
    return QFileInfo::exists(folder.accountPath(accountNo))
           || QFileInfo::exists(QDir(folder.accountFolder(accountNo))
                                    .filePath(QString::fromLatin1(AccountStore::DescriptorFile)));
}

// A copy of the backup to work on (opening a file may change its journal),
// checked to be an account set and brought up to this version's schema.
void prepareCopy(const QString &file, const QString &copy)
{
    // Leftovers of an earlier failed attempt are cleared first, as SQLite would apply a stale -wal
    // file to the fresh copy.
    removeSqliteFile(copy);
    if (!QFile::copy(file, copy))
        throw ServerError(QStringLiteral("无法读取备份文件 %1").arg(file));
    try {
        SqliteDatabase db(copy);
        // The AppUser table is the test for an account set; an SQLite file without it is refused.
        if (!db.table(QStringLiteral("AppUser")))
            throw ServerError(QStringLiteral("%1 不是帐套的备份").arg(file));
        SchemaUpgrade::upgrade(db);
        // Leaving WAL mode folds everything into the one file, so the later rename moves a
        // complete database.
        db.executeScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        removeSqliteFile(copy);
        throw;
    }
}

QString companyName(Database &db)
{
    // A query that throws ServerError or returns no row gives an empty company name rather than
    // failing the restore.
    try {
        auto row = db.query(QStringLiteral("SELECT fCompanyName FROM CompanyInfo"));
        return row->next() ? row->value(0).toString() : QString();
    } catch (const ServerError &) {
        return QString();
    }
}

} // namespace

void backup(const DataFolder &folder, const QString &accountNo, const QString &file)
{
    if (!DataFolder::isValidAccountNo(accountNo) || !accountExists(folder, accountNo))
        throw ServerError(QStringLiteral("帐套 %1 不存在").arg(accountNo));
    if (QFileInfo::exists(file))
        throw ServerError(QStringLiteral("备份文件 %1 已经存在，不会覆盖").arg(file));
    std::unique_ptr<Database> db = AccountStore::open(folder, accountNo);
    // A PostgreSQL account is written by PostgresBackup straight to file from the account schema.
    if (auto *postgres = dynamic_cast<PostgresDatabase *>(db.get())) {
        PostgresBackup::toSqlite(*postgres, SchemaResources::accountSchema(), file);
        return;
    }
    auto *sqlite = dynamic_cast<SqliteDatabase *>(db.get());
    if (!sqlite)
        throw ServerError(QStringLiteral("帐套 %1 的存储无法备份").arg(accountNo));
    // The SQLite copy is built under file plus .building, e.g. a.bak.building, so a failure never
    // leaves a partial file under the requested name.
    const QString building = file + QStringLiteral(".building");
    removeSqliteFile(building);
    try {
        sqlite->backupTo(building);
    } catch (...) {
        removeSqliteFile(building);
        throw;
    }
    // The target is checked again, as another file may have appeared while the copy ran; on either
    // failure the built copy is removed.
    if (QFileInfo::exists(file) || !QFile::rename(building, file)) {
        removeSqliteFile(building);
        throw ServerError(QStringLiteral("无法写入备份文件 %1").arg(file));
    }
}

void restore(const DataFolder &folder,
             const QString &file,
             const QString &accountNo,
             const QString &name,
             const QString &postgres)
{
    if (!DataFolder::isValidAccountNo(accountNo))
        throw ServerError(
            QStringLiteral("帐套编号只能由字母、数字、“_”和“-”组成：%1").arg(accountNo));
    if (!QFileInfo(file).isFile())
        throw ServerError(QStringLiteral("备份文件 %1 不存在").arg(file));
    // The registry is checked before any folder or file is made, so a number already taken stops
    // the restore without leaving anything behind.
    SqliteDatabase registry(folder.registryPath());
    {
        auto listed = registry.query(QStringLiteral(
                                         "select count(*) from Act_VXSys where AccountNo = ?"),
                                     {accountNo});
        listed->next();
        if (listed->value(0).toLongLong() > 0 || accountExists(folder, accountNo))
            throw ServerError(QStringLiteral("帐套 %1 已经存在，不会覆盖").arg(accountNo));
    }
    if (!QDir().mkpath(folder.accountFolder(accountNo)))
        throw ServerError(
            QStringLiteral("无法创建帐套目录 %1").arg(folder.accountFolder(accountNo)));
    const QString copy = folder.accountPath(accountNo) + QStringLiteral(".building");
    prepareCopy(file, copy);
    QString company;
    try {
        SqliteDatabase source(copy);
        // The company name is read from the prepared copy, after the schema upgrade.
        company = companyName(source);
        if (!postgres.isEmpty()) {
            const AccountStore::Descriptor descriptor = AccountStore::fromConninfo(postgres);
            PostgresDatabase target(descriptor.conninfo());
            PostgresCopy::fromSqlite(source, target);
            // The descriptor is written only after the data copy succeeded, so the account shows
            // as present only with its data in place.
            AccountStore::write(folder.accountFolder(accountNo), descriptor);
        }
    } catch (...) {
        removeSqliteFile(copy);
        throw;
    }
    if (postgres.isEmpty()) {
        if (!QFile::rename(copy, folder.accountPath(accountNo))) {
            removeSqliteFile(copy);
            throw ServerError(QStringLiteral("无法写入 %1").arg(folder.accountPath(accountNo)));
        }
    } else {
        // For PostgreSQL the prepared copy was only the source and is deleted.
        removeSqliteFile(copy);
    }
    // The registry row comes last, after the account's data is in place; an empty name gets a
    // default built from the account number.
    registry.execute(QStringLiteral(
                         "insert into Act_VXSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                         "values (?, ?, ?, ?)"),
                     {QString::fromLatin1(ProductInfo::CompanyCode),
                      accountNo,
                      name.isEmpty() ? QStringLiteral("帐套 %1").arg(accountNo) : name,
                      company});
}

int runBackupCommand(const DataFolder &folder,
                     const QString &accountNo,
                     const QString &file,
                     QTextStream &out,
                     QTextStream &err)
{
    try {
        backup(folder, accountNo, file);
    } catch (const ServerError &error) {
        err << QStringLiteral("备份失败：%1").arg(error.message()) << Qt::endl;
        return 1;
    }
    out << QStringLiteral("已把帐套 %1 备份到 %2").arg(accountNo, file) << Qt::endl;
    return 0;
}

int runRestoreCommand(const DataFolder &folder,
                      const QString &file,
                      const QString &accountNo,
                      const QString &name,
                      const QString &postgres,
                      QTextStream &out,
                      QTextStream &err)
{
    try {
        restore(folder, file, accountNo, name, postgres);
    } catch (const ServerError &error) {
        err << QStringLiteral("恢复失败：%1").arg(error.message()) << Qt::endl;
        return 1;
    }
    out << (postgres.isEmpty() ? QStringLiteral("已把 %1 恢复为帐套 %2").arg(file, accountNo)
                               : QStringLiteral("已把 %1 恢复为帐套 %2，放在 PostgreSQL 数据库 %3")
                                     .arg(file, accountNo, PostgresDatabase::displayName(postgres)))
        << Qt::endl;
    return 0;
}

} // namespace AccountBackup
