/*
 * Lays out the server's data folder beneath an absolute root: the registry, the empty template,
 * the backups and one folder per account set. The built-in SQL and table texts come from the Qt
 * resource folder ":/schema/". createDatabase builds each SQLite file under a temporary name and
 * renames it into place. initialize creates what is missing and upgrades the registry and template
 * that exist. With demo or a PostgreSQL connection string, it also makes account set "001", as an
 * SQLite file or copied into PostgreSQL, and registers it in Act_VXSys if it is not there yet. It
 * returns one line per thing it did.
 */
#include "server/DataFolder.h"

#include "common/ProductInfo.h"
#include "server/AccountStore.h"
#include "server/store/PostgresCopy.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SchemaUpgrade.h"
#include "server/store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace SchemaResources {

namespace {
// Each call reads the resource afresh and decodes it as UTF-8; a resource that is absent throws
// ServerError.
QString read(const QString &name)
{
    QFile file(QStringLiteral(":/schema/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw ServerError(QStringLiteral("服务器缺少内置文件 %1").arg(name));
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString accountSchema()
{
    return read(QStringLiteral("account.sql"));
}
QString registrySchema()
{
    return read(QStringLiteral("registry.sql"));
}
QString templateSeed()
{
    return read(QStringLiteral("template_seed.sql"));
}
QString demoData()
{
    return read(QStringLiteral("demo.sql"));
}
QString providers()
{
    return read(QStringLiteral("providers.tsv"));
}
QString providerStatements()
{
    return read(QStringLiteral("provider_statements.sql"));
}

} // namespace SchemaResources

// The root is made absolute once, against the current directory at construction, so every path
// below stays fixed afterwards.
DataFolder::DataFolder(const QString &root)
    : m_root(QDir(root).absolutePath())
{}

QString DataFolder::registryPath() const
{
    return m_root + QStringLiteral("/VxSys.mdb");
}
QString DataFolder::templatePath() const
{
    return m_root + QStringLiteral("/VxData.mdb");
}
QString DataFolder::backupFolder() const
{
    return m_root + QStringLiteral("/Backup");
}
// accountNo is joined as given. isValidAccountNo is what keeps it to one folder name inside the
// root.
QString DataFolder::accountFolder(const QString &accountNo) const
{
    return m_root + QLatin1Char('/') + accountNo;
}
QString DataFolder::accountPath(const QString &accountNo) const
{
    return accountFolder(accountNo) + QStringLiteral("/VxData.mdb");
}

bool DataFolder::isValidAccountNo(const QString &accountNo)
{
    // For example, "A-01_x" matches, while "../x" fails on "." and "/", and the empty string or 51
    // characters fail on {1,50}.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,50}$"));
    return pattern.match(accountNo).hasMatch();
}

void DataFolder::createDatabase(const QString &path,
                                const QStringList &scripts,
                                const QString &copyFrom) const
{
    // Built under a temporary name and renamed when complete, so a failure or
    // a crash never leaves a half-made database under the real name.
    const QString building = path + QStringLiteral(".building");
    // Leftovers of an earlier failed build, with SQLite's -wal and -shm side files, are removed
    // first. QFile::copy will not overwrite an existing file.
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    // With copyFrom, the scripts run on top of the copied file; without it, they run on a new
    // empty database.
    if (!copyFrom.isEmpty() && !QFile::copy(copyFrom, building))
        throw ServerError(QStringLiteral("无法复制 %1 到 %2").arg(copyFrom, building));
    try {
        // All scripts run in one transaction, so either every script applies or the building file
        // is removed and the error goes on.
        SqliteDatabase db(building, SqliteDatabase::Mode::Create);
        db.begin();
        for (const QString &script : scripts)
            db.executeScript(script);
        db.commit();
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    // QFile::rename does not replace an existing file, so a database already at path is never
    // overwritten; the building file is dropped and ServerError thrown.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw ServerError(QStringLiteral("无法创建 %1").arg(path));
    }
}

QStringList DataFolder::initialize(bool demo, const QString &postgres) const
{
    QStringList done;
    QDir dir;
    // mkpath also succeeds when the folder already exists, so running initialize again is allowed.
    if (!dir.mkpath(m_root))
        throw ServerError(QStringLiteral("无法创建数据目录 %1").arg(m_root));
    if (!dir.mkpath(backupFolder()))
        throw ServerError(QStringLiteral("无法创建备份目录 %1").arg(backupFolder()));

    // An existing registry is upgraded in place; each step it reports becomes one returned line.
    if (!QFileInfo::exists(registryPath())) {
        createDatabase(registryPath(), {SchemaResources::registrySchema()});
        done << QStringLiteral("已创建帐套登记库 %1").arg(registryPath());
    } else {
        SqliteDatabase db(registryPath());
        for (const QString &step : SchemaUpgrade::upgrade(db))
            done << QStringLiteral("帐套登记库：%1").arg(step);
    }
    // A missing template is built from the account schema followed by the template seed, in that
    // order, in one transaction.
    if (!QFileInfo::exists(templatePath())) {
        createDatabase(templatePath(),
                       {SchemaResources::accountSchema(), SchemaResources::templateSeed()});
        done << QStringLiteral("已创建空帐套模板 %1").arg(templatePath());
    } else {
        // A template made by an earlier version would make new account sets of that version.
        SqliteDatabase db(templatePath());
        for (const QString &step : SchemaUpgrade::upgrade(db))
            done << QStringLiteral("空帐套模板：%1").arg(step);
    }
    // Without demo and without PostgreSQL, no account set "001" is made or registered.
    if (!demo && postgres.isEmpty())
        return done;

    const QString demoNo = QString::fromLatin1(DemoAccountNo);
    // Without demo, no script runs, and "001" is a plain copy of the template.
    const QStringList scripts = demo ? QStringList{SchemaResources::demoData()} : QStringList{};
    // The PostgreSQL branch is skipped when the "001" folder already holds an account store
    // descriptor, so a second run does not copy again.
    if (!postgres.isEmpty() && !AccountStore::read(accountFolder(demoNo))) {
        const AccountStore::Descriptor descriptor = AccountStore::fromConninfo(postgres);
        // An SQLite file for "001" already present stops it being placed on PostgreSQL as well.
        if (QFileInfo::exists(accountPath(demoNo)))
            throw ServerError(QStringLiteral("帐套 %1 已经在 %2 中，不能再放到 PostgreSQL 上")
                                  .arg(demoNo, accountPath(demoNo)));
        if (!dir.mkpath(accountFolder(demoNo)))
            throw ServerError(QStringLiteral("无法创建帐套目录 %1").arg(accountFolder(demoNo)));
        // Made as an SQLite file first, from the same definitions, then copied over.
        const QString building = accountFolder(demoNo) + QStringLiteral("/postgres.building");
        // The PostgreSQL account set is first built as an SQLite file from the template and the
        // scripts, the same way the SQLite branch does it.
        createDatabase(building, scripts, templatePath());
        try {
            SqliteDatabase source(building);
            PostgresDatabase target(descriptor.conninfo());
            // If the copy fails, the building file is removed and no descriptor is written, so a
            // later run tries again.
            PostgresCopy::fromSqlite(source, target);
        } catch (...) {
            QFile::remove(building);
            throw;
        }
        QFile::remove(building);
        // The descriptor is written only after the copy has succeeded and the SQLite file is gone.
        AccountStore::write(accountFolder(demoNo), descriptor);
        done << QStringLiteral("已把%1 %2 放到 PostgreSQL 数据库 %3")
                    .arg(demo ? QStringLiteral("演示帐套") : QStringLiteral("帐套"),
                         demoNo,
                         PostgresDatabase::displayName(descriptor.conninfo()));
    } else if (postgres.isEmpty() && !QFileInfo::exists(accountPath(demoNo))) {
        // The SQLite branch runs only when "001" has no file yet, so an existing demo file is kept
        // as it is.
        if (!dir.mkpath(accountFolder(demoNo)))
            throw ServerError(QStringLiteral("无法创建帐套目录 %1").arg(accountFolder(demoNo)));
        createDatabase(accountPath(demoNo), scripts, templatePath());
        done << QStringLiteral("已创建演示帐套 %1").arg(accountPath(demoNo));
    }
    // The registration check runs even when nothing was created above, so a registry missing the
    // "001" row gets it back.
    SqliteDatabase registry(registryPath());
    auto existing = registry.query(QStringLiteral(
                                       "select count(*) from Act_VXSys where AccountNo = ?"),
                                   {demoNo});
    existing->next();
    if (existing->value(0).toLongLong() == 0) {
        // The count query is released before the insert is run on the same registry connection.
        existing.reset();
        registry
            .execute(QStringLiteral(
                         "insert into Act_VXSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                         "values (?, ?, ?, ?)"),
                     {QString::fromLatin1(ProductInfo::CompanyCode),
                      demoNo,
                      demo ? QStringLiteral("演示帐套") : QStringLiteral("帐套 %1").arg(demoNo),
                      QStringLiteral("青松商贸有限公司")});
        done << QStringLiteral("已登记演示帐套 %1").arg(demoNo);
    }
    return done;
}
