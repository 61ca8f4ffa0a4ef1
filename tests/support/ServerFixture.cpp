/*
 * Runs the server program as a child process for tests. initialise() builds a demo data folder
 * once, optionally in a scratch PostgreSQL database, and start() launches "serve" and learns the
 * port from its output. stop(), kill() and restart() end or replace that process, while connect()
 * and sql() talk to it through the wire protocol or through the server program's sql command. The
 * server's standard error is appended to server.log in the fixture's folder, which currentLog()
 * and stop() read back.
 */
#include "ServerFixture.h"

#include "common/Protocol.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <sys/resource.h>

ServerFixture::ServerFixture() = default;

ServerFixture::~ServerFixture()
{
    stop();
}

QString ServerFixture::serverProgram()
{
    return QStringLiteral(QINGSONG_SERVER_PATH);
}

ServerFixture::Run ServerFixture::run(const QStringList &arguments)
{
    // A separate short-lived process, independent of the serving one in m_process.
    QProcess process;
    process.start(serverProgram(), arguments);
    Run result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("server program did not finish");
        return result;
    }
    // A crash or a signal gives -1, so it cannot pass for a normal exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void ServerFixture::serveDataOf(const ServerFixture &other)
{
    // Marking this fixture initialised keeps it from running init over the other fixture's data.
    m_sharedData = other.dataDir();
    m_initialised = true;
}

bool ServerFixture::initialise(QString *error)
{
    if (!m_initialised) {
        // A test run for the PostgreSQL store (QINGSONG_STORE=postgres, see
        // tests/CMakeLists.txt) places the demo in a database of its own.
        if (qEnvironmentVariable("QINGSONG_STORE") == u"postgres"
            && !m_initOptions.contains(QStringLiteral("--postgres"))) {
            // Counts fixtures across the process, so two fixtures in one test get different
            // databases, such as "tst_x_1" and "tst_x_2".
            static int fixtures = 0;
            m_postgres = std::make_unique<PostgresScratch>(QCoreApplication::applicationName()
                                                           + QStringLiteral("_")
                                                           + QString::number(++fixtures));
            if (!m_postgres->isValid()) {
                if (error)
                    *error = m_postgres->error();
                return false;
            }
            // With "--postgres" added, the contains() check above skips a second scratch database.
            m_initOptions << QStringLiteral("--postgres") << m_postgres->conninfo();
        }
        const Run init = run(QStringList{QStringLiteral("init"),
                                         QStringLiteral("--data"),
                                         dataDir(),
                                         QStringLiteral("--demo")}
                             + m_initOptions);
        if (init.exitCode != 0) {
            if (error)
                *error = init.err;
            return false;
        }
        m_initialised = true;
    }
    return true;
}

bool ServerFixture::start(QString *error)
{
    if (!initialise(error))
        return false;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // A pipe nobody reads would stop the server once it filled up.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    const qint64 limit = m_addressSpaceLimit;
    // The bound is applied in the child before it runs the server, so a limit of 0 leaves it
    // unbounded.
    m_process.setChildProcessModifier([limit] {
        if (limit > 0) {
            const rlimit bound{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_AS, &bound);
        }
    });
    m_process.start(serverProgram(),
                    QStringList{QStringLiteral("serve"),
                                QStringLiteral("--data"),
                                dataDir(),
                                QStringLiteral("--port"),
                                QString::number(m_listenPort)}
                        + m_serveOptions);
    QDeadlineTimer deadline(30000);
    QByteArray output;
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)\\D"));
    while (!deadline.hasExpired()) {
        // Stops early only when nothing arrived and the server has already exited; otherwise it
        // keeps polling until 30 seconds pass.
        if (!m_process.waitForReadyRead(200) && m_process.state() == QProcess::NotRunning)
            break;
        output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_startOutput = QString::fromUtf8(output);
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    // On failure, the error joins what the server printed with its log.
    if (error) {
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        *error = QString::fromUtf8(output)
                 + (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
    }
    m_process.kill();
    m_process.waitForFinished();
    return false;
}

QString ServerFixture::currentLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

bool ServerFixture::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool ServerFixture::stop(int *exitCode)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    const bool finished = m_process.waitForFinished(30000);
    if (!finished) {
        m_process.kill();
        m_process.waitForFinished();
    }
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    // Keeps the final log after the process has ended.
    if (log.open(QIODevice::ReadOnly))
        m_log = QString::fromUtf8(log.readAll());
    if (exitCode)
        *exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    // False when the server had to be killed, even though it has stopped by then.
    return finished;
}

bool ServerFixture::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.kill();
    return m_process.waitForFinished(30000);
}

bool ServerFixture::restart(QString *error)
{
    if (!stop()) {
        if (error)
            *error = QStringLiteral("the server did not stop");
        return false;
    }
    // The new process listens on the port the old one had, so clients can reconnect to the same
    // address. Afterwards it goes back to 0 for later starts.
    m_listenPort = m_port;
    const bool started = start(error);
    m_listenPort = 0;
    return started;
}

std::unique_ptr<WireClient> ServerFixture::connect(const QString &accountNo,
                                                   const QString &userCode,
                                                   const QString &password)
{
    auto client = std::make_unique<WireClient>();
    // With an empty accountNo, the client only connects and stays unauthenticated.
    if (!client->connectTo(QStringLiteral("127.0.0.1"), m_port, 10000, nullptr))
        return nullptr;
    if (!accountNo.isEmpty()) {
        QCborMap args;
        args.insert(Protocol::Key::AccountNo, accountNo);
        const WireClient::Reply reply = client->call(Protocol::Op::ConnectAct, args);
        // A reply without a refused key counts as accepted here.
        if (!reply.ok || reply.result.toMap().value(Protocol::Key::Refused).toBool())
            return nullptr;
        QCborMap login;
        login.insert(Protocol::Key::AccountNo, accountNo);
        login.insert(Protocol::Key::UserCode, userCode);
        login.insert(Protocol::Key::Password, password);
        const WireClient::Reply loggedIn = client->call(Protocol::Op::Login, login);
        // Here a missing refused key counts as refused, so only an explicit false means the login
        // succeeded.
        if (!loggedIn.ok || loggedIn.result.toMap().value(Protocol::Key::Refused).toBool(true))
            return nullptr;
    }
    return client;
}

ServerFixture::Run ServerFixture::sql(const QString &statement, const QString &accountNo)
{
    QStringList arguments{QStringLiteral("sql"), QStringLiteral("--data"), dataDir()};
    // Without an account, the statement runs against the registry.
    if (accountNo.isEmpty())
        arguments << QStringLiteral("--registry");
    else
        arguments << QStringLiteral("--account") << accountNo;
    arguments << statement;
    return run(arguments);
}
