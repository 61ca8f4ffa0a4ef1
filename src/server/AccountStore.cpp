/*
 * Maps an account set to its storage. A libpq connection string is turned into a descriptor of
 * host, port, database and user, and a descriptor is turned back into one. The descriptor is kept
 * in an INI file in the account folder. `open` then picks PostgreSQL when that file exists and the
 * account's SQLite file when it does not. Reading and parsing refuse anything the descriptor
 * cannot carry, so what `write` stores can always be rebuilt into a connection string.
 */
#include "server/AccountStore.h"

#include "server/DataFolder.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <libpq-fe.h>

namespace AccountStore {

namespace {

// Wraps a value in single quotes for a libpq connection string, escaping backslashes before
// quotes. For example, O'B becomes 'O\'B'. The order matters: escaping quotes first would have the
// backslash pass double the one just added.
QString quotedValue(const QString &value)
{
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

} // namespace

// Empty host, port and user are left out so that libpq falls back to its defaults; dbname is
// always written. For example, host "db" and database "acc" give "host='db' dbname='acc'".
QString Descriptor::conninfo() const
{
    QStringList parts;
    if (!host.isEmpty())
        parts << QStringLiteral("host=") + quotedValue(host);
    if (!port.isEmpty())
        parts << QStringLiteral("port=") + quotedValue(port);
    parts << QStringLiteral("dbname=") + quotedValue(database);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + quotedValue(user);
    return parts.join(u' ');
}

Descriptor fromConninfo(const QString &conninfo)
{
    char *error = nullptr;
    // PQconninfoParse returns every option libpq knows, with a null val for those the string does
    // not set. On failure it allocates an error message, which is freed here once its text is
    // copied.
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw ServerError(QStringLiteral("无法读懂 PostgreSQL 连接串：%1").arg(message));
    }
    Descriptor d;
    d.kind = QString::fromLatin1(PostgresKind);
    QStringList unused;
    bool password = false;
    // The option array ends at the entry whose keyword is null.
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (key == u"host")
            d.host = value;
        else if (key == u"port")
            d.port = value;
        else if (key == u"dbname")
            d.database = value;
        else if (key == u"user")
            d.user = value;
        else if (key == u"password")
            password = true;
        else
            unused << key;
    }
    // Freed before any of the checks below can throw, so the array is released on every path.
    PQconninfoFree(options);
    // Any password is refused, because the descriptor has no field for it and is written to disk.
    if (password)
        throw ServerError(QStringLiteral("连接串中不能写口令：帐套目录里不保存口令，请让 "
                                         "PostgreSQL 以 trust 或 peer 认证接纳服务器，"
                                         "或把口令写在服务器所用帐户的 ~/.pgpass 中"));
    // Every other keyword that was given, such as an sslmode, is collected and refused together,
    // since the descriptor could not keep it.
    if (!unused.isEmpty())
        throw ServerError(QStringLiteral("连接串只能给出 host、port、dbname 和 user，不能给出 %1")
                              .arg(unused.join(QStringLiteral("、"))));
    if (d.database.isEmpty())
        throw ServerError(QStringLiteral("连接串缺少 dbname（帐套所在的数据库）"));
    return d;
}

std::optional<Descriptor> read(const QString &accountFolder)
{
    // A missing file is not an error: it means the account set is its SQLite file.
    const QString path = QDir(accountFolder).filePath(QString::fromLatin1(DescriptorFile));
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    Descriptor d;
    d.kind = ini.value(QStringLiteral("Store/Kind")).toString();
    d.host = ini.value(QStringLiteral("Store/Host")).toString();
    d.port = ini.value(QStringLiteral("Store/Port")).toString();
    d.database = ini.value(QStringLiteral("Store/Database")).toString();
    d.user = ini.value(QStringLiteral("Store/User")).toString();
    // The status is checked only after all values are read. A descriptor that names another kind,
    // or no database, is refused rather than treated as SQLite.
    if (ini.status() != QSettings::NoError || d.kind != QLatin1StringView(PostgresKind)
        || d.database.isEmpty())
        throw ServerError(
            QStringLiteral("帐套存储说明 %1 无法使用（应写明 Kind=postgres 和 Database）").arg(path));
    return d;
}

void write(const QString &accountFolder, const Descriptor &descriptor)
{
    const QString path = QDir(accountFolder).filePath(QString::fromLatin1(DescriptorFile));
    {
        // The inner scope ends the QSettings object right after sync. Status is checked after sync
        // because write failures only show there.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Store/Kind"), descriptor.kind);
        ini.setValue(QStringLiteral("Store/Host"), descriptor.host);
        ini.setValue(QStringLiteral("Store/Port"), descriptor.port);
        ini.setValue(QStringLiteral("Store/Database"), descriptor.database);
        ini.setValue(QStringLiteral("Store/User"), descriptor.user);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            throw ServerError(QStringLiteral("无法写入帐套存储说明 %1").arg(path));
    }
}

// A descriptor that cannot be read throws from read unchanged. A PostgreSQL connection failure is
// rethrown with the account number. Without a descriptor, the SQLite file at accountPath is
// opened.
std::unique_ptr<Database> open(const DataFolder &folder, const QString &accountNo)
{
    if (const auto descriptor = read(folder.accountFolder(accountNo))) {
        try {
            return std::make_unique<PostgresDatabase>(descriptor->conninfo());
        } catch (const ServerError &error) {
            throw ServerError(
                QStringLiteral("帐套 %1 的数据库暂时无法使用：%2").arg(accountNo, error.message()));
        }
    }
    return std::make_unique<SqliteDatabase>(folder.accountPath(accountNo));
}

} // namespace AccountStore
