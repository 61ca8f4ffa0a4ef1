/*
 * Sets up the benches' stores, account sets and direct baseline clients. storesToRun picks the
 * stores from the environment and the command line. For each store, forEachStore ensures a
 * PostgreSQL cluster when one is needed, builds an Account, starts it and passes it to the bench's
 * body. Account::start initialises a data folder through the server program and can fill the
 * SQLite file; for PostgreSQL it copies that file into a scratch database. It then starts the
 * server and opens a Direct client of the matching kind. DirectSqlite and DirectPostgres cache
 * prepared statements keyed by their SQL text and convert every value of every row.
 */
#include "BenchAccount.h"

#include "PostgresScratch.h"
#include "server/AccountStore.h"
#include "server/DataFolder.h"
#include "server/jet/JetTranslator.h"
#include "server/store/PostgresCopy.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SqliteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace Bench {

std::vector<Store> storesToRun(int argc, char *argv[])
{
    // The environment gives the default and a --store flag overrides it; when several flags are
    // given the last one wins, because the loop runs to the end.
    QString wanted = qEnvironmentVariable("QINGSONG_BENCH_STORE");
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // A bare "--store" as the last argument has no value and is ignored. "--store=both" is cut
        // after its 8 characters to "both".
        if (arg == u"--store" && i + 1 < argc)
            wanted = QString::fromLocal8Bit(argv[++i]);
        else if (arg.startsWith(u"--store="))
            wanted = arg.mid(8);
    }
    if (wanted == u"postgres")
        return {Store::Postgres};
    if (wanted == u"both")
        return {Store::Sqlite, Store::Postgres};
    // Any other value is reported and the run falls back to SQLite; an empty value falls back
    // silently.
    if (!wanted.isEmpty() && wanted != u"sqlite")
        std::fprintf(stderr, "unknown store %s: sqlite, postgres or both\n", qPrintable(wanted));
    return {Store::Sqlite};
}

const char *storeName(Store store)
{
    return store == Store::Sqlite ? "SQLite" : "PostgreSQL";
}

// The vector is taken by value, so sorting leaves the caller's times alone. An even count gives
// the upper middle: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and returns 3. An empty vector gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

namespace {

QString clusterScript()
{
    // The path is fixed at build time by joining the QINGSONG_SOURCE_DIR macro with the literal.
    return QStringLiteral(QINGSONG_SOURCE_DIR "/scripts/pg-cluster");
}

// Converts the current row's column by SQLite's storage class. Text keeps its byte length, and
// blobs and NULL both become an invalid QVariant.
QVariant readValue(sqlite3_stmt *statement, int c)
{
    switch (sqlite3_column_type(statement, c)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, c);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                                 sqlite3_column_bytes(statement, c));
    default:
        return QVariant();
    }
}

class DirectSqlite : public Direct
{
public:
    explicit DirectSqlite(const QString &path)
        : m_db(path)
    {}
    // Runs before m_db is destroyed, so every cached statement is finalized while its connection
    // is still open.
    ~DirectSqlite() override
    {
        for (sqlite3_stmt *statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
    }

    // Steps the cached statement to the end and converts each value, so the work per row matches
    // the server's. Returns the row count, or -1 only when preparing fails. An error while
    // stepping ends the loop with the rows counted so far.
    int query(const QString &sql, const QVariantList &params) override
    {
        sqlite3_stmt *statement = prepared(sql, params);
        if (!statement)
            return -1;
        const int columns = sqlite3_column_count(statement);
        int rows = 0;
        QVariantList values;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            values.clear();
            for (int c = 0; c < columns; ++c)
                values << readValue(statement, c);
            ++rows;
        }
        // The reset lets the cached statement run again on the next call; its bindings stay until
        // they are rebound.
        sqlite3_reset(statement);
        return rows;
    }

    // Returns 0 when preparing fails or the statement yields no row.
    double number(const QString &sql, const QVariantList &params) override
    {
        sqlite3_stmt *statement = prepared(sql, params);
        double result = 0;
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            result = sqlite3_column_double(statement, 0);
        if (statement)
            sqlite3_reset(statement);
        return result;
    }

    void exec(const QString &sql) override
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db.handle(), sql.toUtf8().constData(), nullptr, nullptr, &error)
            != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), error);
            sqlite3_free(error);
        }
    }

private:
    sqlite3_stmt *prepared(const QString &sql, const QVariantList &params)
    {
        // operator[] inserts a null slot for unseen SQL, which the prepare then fills; a failed
        // prepare takes the slot out again.
        sqlite3_stmt *&statement = m_statements[sql];
        if (!statement) {
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(m_db.handle(), text.constData(), -1, &statement, nullptr)
                != SQLITE_OK) {
                std::fprintf(stderr, "%s: %s\n", text.constData(), sqlite3_errmsg(m_db.handle()));
                m_statements.remove(sql);
                return nullptr;
            }
        }
        // Parameters bind by position from 1. Int and LongLong bind as 64-bit integers, Double as
        // a double, a null QVariant as NULL, and anything else as its string.
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params.at(i);
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(statement, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(statement, i + 1, v.toDouble());
            else if (v.isNull())
                sqlite3_bind_null(statement, i + 1);
            else
                sqlite3_bind_text(statement,
                                  i + 1,
                                  v.toString().toUtf8().constData(),
                                  -1,
                                  SQLITE_TRANSIENT);
        }
        return statement;
    }

    SqliteDatabase m_db; // the server's collation and functions on the handle
    // Prepared statements keyed by their SQL text, each owned here and finalized in the
    // destructor.
    QHash<QString, sqlite3_stmt *> m_statements;
};

class DirectPostgres : public Direct
{
public:
    explicit DirectPostgres(const QString &conninfo)
        : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
    {
        // A failed connection is only reported; the calls that follow then fail and report through
        // run.
        if (PQstatus(m_conn) != CONNECTION_OK)
            std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(m_conn));
        // Text then comes back as UTF-8, which readValue and number decode.
        exec(QStringLiteral("SET client_encoding = 'UTF8'"));
    }
    ~DirectPostgres() override { PQfinish(m_conn); }

    // libpq holds the whole result, but each value is still converted to match the server's
    // reading. Returns the count of rows, or 0 on failure.
    int query(const QString &sql, const QVariantList &params) override
    {
        PGresult *r = run(sql, params);
        int rows = 0;
        if (r) {
            rows = PQntuples(r);
            const int columns = PQnfields(r);
            QVariantList values;
            for (int row = 0; row < rows; ++row) {
                values.clear();
                for (int c = 0; c < columns; ++c)
                    values << readValue(r, row, c);
            }
            PQclear(r);
        }
        return rows;
    }

    double number(const QString &sql, const QVariantList &params) override
    {
        PGresult *r = run(sql, params);
        double result = 0;
        if (r && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            result = QByteArray(PQgetvalue(r, 0, 0)).toDouble();
        PQclear(r);
        return result;
    }

    void exec(const QString &sql) override { PQclear(run(sql, {})); }

private:
    static QVariant readValue(PGresult *r, int row, int c)
    {
        if (PQgetisnull(r, row, c))
            return QVariant();
        const char *text = PQgetvalue(r, row, c);
        // Chooses the conversion by the column's type OID; any type not listed comes back as UTF-8
        // text of its stored length.
        switch (PQftype(r, c)) {
        case 20: // int8
        case 21: // int2
        case 23: // int4
            return QByteArray(text).toLongLong();
        case 700:  // float4
        case 701:  // float8
        case 1700: // numeric
            return QByteArray(text).toDouble();
        default:
            return QString::fromUtf8(text, PQgetlength(r, row, c));
        }
    }

    // Statements with parameters are prepared once, as SQLite's are.
    PGresult *run(const QString &sql, const QVariantList &params)
    {
        PGresult *r = nullptr;
        // Without parameters the SQL goes unprepared through PQexec, and any "?" in it is left as
        // written.
        if (params.isEmpty()) {
            r = PQexec(m_conn, sql.toUtf8().constData());
        } else {
            // Each distinct SQL text is prepared once under a name kept here. The insert by
            // operator[] already counts toward size, so the first name is "b1" and the second
            // "b2".
            QByteArray &name = m_prepared[sql];
            if (name.isEmpty()) {
                name = "b" + QByteArray::number(m_prepared.size());
                QString numbered;
                int n = 0;
                // SQLite-style "?" marks become PostgreSQL's numbered ones in order: "a = ? and b
                // = ?" turns into "a = $1 and b = $2".
                for (const QChar c : sql)
                    numbered += c == u'?' ? QStringLiteral("$%1").arg(++n) : QString(c);
                // Null parameter types let the server infer each type from the statement.
                PQclear(PQprepare(m_conn,
                                  name.constData(),
                                  numbered.toUtf8().constData(),
                                  int(params.size()),
                                  nullptr));
            }
            std::vector<QByteArray> texts;
            std::vector<const char *> values;
            // Doubles are written with 17 significant digits so the text parses back to the same
            // double; every other value goes as its string in UTF-8.
            for (const QVariant &v : params)
                texts.push_back(v.typeId() == QMetaType::Double
                                    ? QByteArray::number(v.toDouble(), 'g', 17)
                                    : v.toString().toUtf8());
            // Pointers are taken only after texts is complete, so no later push_back can move the
            // buffers they point into. A null QVariant is sent as a null pointer, which libpq
            // passes as SQL NULL.
            for (int i = 0; i < int(params.size()); ++i)
                values.push_back(params.at(i).isNull() ? nullptr : texts[i].constData());
            // The null lengths and formats and the final 0 send text parameters and ask for a text
            // result.
            r = PQexecPrepared(m_conn,
                               name.constData(),
                               int(params.size()),
                               values.data(),
                               nullptr,
                               nullptr,
                               0);
        }
        // Any result other than a command or row result is printed and cleared, so every failure
        // reaches the callers as nullptr.
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), PQresultErrorMessage(r));
            PQclear(r);
            return nullptr;
        }
        return r;
    }

    PGconn *m_conn;
    QHash<QString, QByteArray> m_prepared;
};

void removeDatabaseFile(const QString &path)
{
    // Removes the main file together with SQLite's -wal and -shm companions, so nothing of the
    // SQLite account set stays beside the PostgreSQL one.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

Cluster::~Cluster()
{
    // Only a cluster this run started is stopped; a cluster already named in QINGSONG_PG_CLUSTER
    // is left running.
    if (m_startedIn.isEmpty())
        return;
    QProcess::execute(clusterScript(), {QStringLiteral("stop"), m_startedIn});
}

bool Cluster::ensure(QString *error)
{
    // A cluster already named in the environment is used as it is.
    if (qEnvironmentVariableIsSet("QINGSONG_PG_CLUSTER"))
        return true;
    // The folder name carries the process id, so runs side by side get separate clusters.
    const QString dir = QDir::temp().filePath(
        QStringLiteral("qingsong-bench-pg-%1").arg(QCoreApplication::applicationPid()));
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(clusterScript(), {QStringLiteral("start"), dir});
    // Waits at most 300000 ms, five minutes. A timeout or a nonzero exit returns the script's
    // merged output as the error.
    if (!start.waitForFinished(300000) || start.exitCode() != 0) {
        *error = QStringLiteral("pg-cluster: ") + QString::fromLocal8Bit(start.readAll());
        return false;
    }
    m_startedIn = dir;
    // Setting the variable lets a later ensure return early and lets the processes this run starts
    // find the cluster.
    qputenv("QINGSONG_PG_CLUSTER", dir.toLocal8Bit());
    return true;
}

Account::Account(Store store, Content content)
    : m_store(store)
    , m_content(content)
{}

// Puts a copy of the template in the demo account number's place and enters that number in the
// registry under the name "bench".
bool Account::makeEmpty(QString *error)
{
    const DataFolder folder(m_server.dataDir());
    const QString accountNo = QString::fromLatin1(DataFolder::DemoAccountNo);
    if (!QDir().mkpath(folder.accountFolder(accountNo))
        || !QFile::copy(folder.templatePath(), folder.accountPath(accountNo))) {
        *error = QStringLiteral("the template could not be copied");
        return false;
    }
    SqliteDatabase registry(folder.registryPath());
    registry.execute(QStringLiteral("insert into Act_VXSys (AccountNo, AccountName) values (?, ?)"),
                     {accountNo, QStringLiteral("bench")});
    return true;
}

Account::~Account() = default;

bool Account::start(const std::function<void(sqlite3 *)> &fill, QString *error)
{
    // The server program's init builds the data folder and, with --demo, the demo account set;
    // without --demo, makeEmpty supplies the account set.
    QStringList arguments{QStringLiteral("init"), QStringLiteral("--data"), m_server.dataDir()};
    if (m_content == Content::Demo)
        arguments << QStringLiteral("--demo");
    const ServerFixture::Run init = ServerFixture::run(arguments);
    // init's error output becomes the error text.
    if (init.exitCode != 0) {
        *error = init.err;
        return false;
    }
    const DataFolder folder(m_server.dataDir());
    const QString accountNo = QString::fromLatin1(DataFolder::DemoAccountNo);
    const QString path = folder.accountPath(accountNo);
    try {
        if (m_content == Content::Empty && !makeEmpty(error))
            return false;
        // fill runs on the SQLite file before any copy, so a PostgreSQL run gets the same filled
        // data. The handle closes when db leaves its scope.
        if (fill) {
            SqliteDatabase db(path);
            fill(db.handle());
        }
        if (m_store == Store::Postgres) {
            // The scratch database is named after the application, so each bench program gets its
            // own.
            m_postgres = std::make_unique<PostgresScratch>(
                QStringLiteral("bench_%1").arg(QCoreApplication::applicationName()));
            if (!m_postgres->isValid()) {
                *error = m_postgres->error();
                return false;
            }
            {
                // The inner scope closes both databases before the SQLite file is removed.
                SqliteDatabase source(path);
                PostgresDatabase target(m_postgres->conninfo());
                PostgresCopy::fromSqlite(source, target);
                // The planner's statistics, as autovacuum gathers them soon after.
                target.executeScript(QStringLiteral("ANALYZE"));
            }
            removeDatabaseFile(path);
            // The account folder now records the PostgreSQL conninfo instead of the file, and the
            // server's init options point at the same database.
            AccountStore::write(folder.accountFolder(accountNo),
                                AccountStore::fromConninfo(m_postgres->conninfo()));
            m_server.setInitOptions({QStringLiteral("--postgres"), m_postgres->conninfo()});
        }
        // The server starts only once the store is ready; the in-process database and the direct
        // client are opened after it.
        if (!m_server.start(error))
            return false;
        m_database = AccountStore::open(folder, accountNo);
        // The direct client matches the store, so it reads the same database the server serves.
        if (m_store == Store::Postgres)
            m_direct = std::make_unique<DirectPostgres>(m_postgres->conninfo());
        else
            m_direct = std::make_unique<DirectSqlite>(path);
    } catch (const ServerError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

// Needs a successful start, because it dereferences m_database. Returns the sql of the
// translator's result.
QString Account::translate(const QString &jet)
{
    Jet::Translator translator(*m_database);
    return translator.translate(jet)->sql;
}

int forEachStore(int argc,
                 char *argv[],
                 Account::Content content,
                 const std::function<void(sqlite3 *)> &fill,
                 const std::function<bool(Account &)> &body)
{
    // Declared before the loop, the cluster outlives every Account and is stopped only when the
    // function returns.
    Cluster cluster;
    for (const Store store : storesToRun(argc, argv)) {
        QString error;
        if (store == Store::Postgres && !cluster.ensure(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Each account lives for one iteration, so its server and scratch database are gone before
        // the next store starts.
        Account account(store, content);
        if (!account.start(fill, &error)) {
            std::fprintf(stderr, "%s: %s\n", account.name(), qPrintable(error));
            return 1;
        }
        // A body that answers false ends the run at once and skips the remaining stores.
        if (!body(account))
            return 1;
    }
    return 0;
}

} // namespace Bench
