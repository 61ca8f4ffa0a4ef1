#pragma once

#include "PostgresScratch.h"
#include "common/WireClient.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A real qingsong-server on an ephemeral loopback port, over a data folder of
// its own made with "init --demo".
class ServerFixture
{
public:
    ServerFixture();
    ~ServerFixture();

    static QString serverProgram();

    bool start(QString *error = nullptr); // init (once) and serve
    // "init --demo" (once) without serving: on PostgreSQL when the run is for it.
    bool initialise(QString *error = nullptr);
    // Serves the data folder of another fixture (already initialised) instead
    // of one of its own: two servers over one account set, as a company runs
    // them side by side in front of one PostgreSQL database.
    void serveDataOf(const ServerFixture &other);
    // Options added to "init" before the first start (--postgres CONNINFO).
    void setInitOptions(const QStringList &options) { m_initOptions = options; }
    // Options added to "serve" from the next start on (--request-timeout …).
    void setServeOptions(const QStringList &options) { m_serveOptions = options; }
    // The server's address space is limited to this many bytes (0: no limit),
    // as a machine with little memory would.
    void setAddressSpaceLimit(qint64 bytes) { m_addressSpaceLimit = bytes; }
    bool stop(int *exitCode = nullptr); // SIGTERM, then wait
    // Ends the server at once (SIGKILL), as a crash or a pulled plug would.
    bool kill();
    // Starts the server again on the port and over the data folder it had.
    bool restart(QString *error = nullptr);
    bool isRunning() const;

    QString dataDir() const { return m_sharedData.isEmpty() ? m_dir.path() : m_sharedData; }
    quint16 port() const { return m_port; }

    // A client connected to the server; with accountNo also logged in to it,
    // as userCode (the demo's SYS, whose password is empty, unless told).
    std::unique_ptr<WireClient> connect(const QString &accountNo = QString(),
                                        const QString &userCode = QStringLiteral("SYS"),
                                        const QString &password = QString());

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs the server program with these arguments to the end.
    static Run run(const QStringList &arguments);
    Run sql(const QString &statement, const QString &accountNo = QStringLiteral("001"));

    QString serverLog() const { return m_log; }
    // What the running server has written to its log so far.
    QString currentLog() const;
    // What the server wrote to its standard output when it started.
    QString startOutput() const { return m_startOutput; }

private:
    std::unique_ptr<PostgresScratch>
        m_postgres; // the database of the demo when the run is for PostgreSQL
    QTemporaryDir m_dir;
    QString m_sharedData; // another fixture's data folder, served by this one
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_listenPort = 0; // 0: the system picks one
    QStringList m_initOptions;
    QStringList m_serveOptions;
    qint64 m_addressSpaceLimit = 0;
    bool m_initialised = false;
    QString m_log;
    QString m_startOutput;
};
