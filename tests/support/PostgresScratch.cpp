/*
 * Gives one test a PostgreSQL database of its own in the test cluster, using a fresh libpq
 * connection for each statement. The constructor reads the cluster's connection string from the
 * cluster folder, creates the database, and derives the test's connection string from the
 * cluster's by swapping the dbname. When a step fails, isValid() stays false and error() says why.
 * The destructor drops the database only when it was created.
 */
#include "PostgresScratch.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace {

// Connects, runs and disconnects on every call, so nothing stays open between statements. It
// succeeds only on a command or rows result, and on failure it copies libpq's message into error.
bool run(const QString &conninfo, const QString &sql, QString *error)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult *r = PQexec(conn, sql.toUtf8().constData());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    if (!ok)
        *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    PQfinish(conn);
    return ok;
}

} // namespace

PostgresScratch::PostgresScratch(const QString &name)
{
    // The cluster's folder comes from the test's environment (tests/CMakeLists.txt).
    const QString folder = qEnvironmentVariable("QINGSONG_PG_CLUSTER");
    QFile file(folder + QStringLiteral("/conninfo"));
    if (folder.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no PostgreSQL cluster: QINGSONG_PG_CLUSTER=%1").arg(folder);
        return;
    }
    m_cluster = QString::fromUtf8(file.readAll()).trimmed();
    // For example, the name "Store Tests" in process 4321 gives "t_storetests_4321": it is
    // lowercased, and then everything outside a-z, 0-9 and underscore is removed.
    m_database = QStringLiteral("t_%1_%2")
                     .arg(name.toLower().remove(QRegularExpression(QStringLiteral("[^a-z0-9_]"))))
                     .arg(QCoreApplication::applicationPid());
    // Removes a database left under the same name. The SET keeps the notice for a missing database
    // quiet, and the outcome does not stop the constructor: CREATE DATABASE below decides.
    run(m_cluster,
        QStringLiteral("SET client_min_messages = warning; DROP DATABASE IF EXISTS %1")
            .arg(m_database),
        &m_error);
    if (!run(m_cluster, QStringLiteral("CREATE DATABASE %1").arg(m_database), &m_error))
        return;
    QString conninfo = m_cluster;
    // For example, "host=/tmp dbname=postgres" becomes "host=/tmp dbname=t_storetests_4321".
    conninfo.replace(QRegularExpression(QStringLiteral("dbname=\\S+")),
                     QStringLiteral("dbname=") + m_database);
    m_conninfo = conninfo;
}

PostgresScratch::~PostgresScratch()
{
    // An empty m_conninfo means the database was never created, so there is nothing to drop.
    if (m_conninfo.isEmpty())
        return;
    QString error;
    // WITH (FORCE) ends connections a test left open, which would otherwise keep the drop from
    // happening.
    run(m_cluster,
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database),
        &error);
}

bool PostgresScratch::exec(const QString &sql)
{
    return run(m_conninfo, sql, &m_error);
}
