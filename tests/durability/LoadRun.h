#pragma once

// The test side of the load clients (LoadClient.h): starting them against
// one or more servers, and holding the account set against what their logs
// say the server acknowledged.
#include "LoadLog.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <memory>

class ServerFixture;

class LoadClients
{
public:
    LoadClients();
    ~LoadClients();

    static QString program();

    // count clients, client n on ports[n % ports.size()], each entering bills
    // bills with seed n + 1 (0 bills: until stop()).
    void start(const QVector<quint16> &ports, int count, int bills);
    // Asks the clients entering until told to finish the bill in hand and stop.
    void stop();
    // Waits for every client to end; false when one is still running after ms
    // (-1: as long as they run).
    bool wait(int ms);
    // Clients that ended badly, each with its exit code and what it wrote to stderr.
    QStringList failures();
    QVector<LoadLog::Record> records() const;
    int count() const { return int(m_processes.size()); }

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// What the account set on the server holds, as read with "qingsong-server sql".
namespace LoadCheck {

// Every bill the clients logged as acknowledged is there with the number
// and key it was given, at least at the audit level acknowledged, with
// exactly the lines it was saved with.
QStringList acknowledgedPresent(ServerFixture &server, const QVector<LoadLog::Record> &records);

// The account set holds exactly the acknowledged bills (a run in which no
// request failed) and every item's stock is what they add up to.
QStringList exactlyAcknowledged(ServerFixture &server, const QVector<LoadLog::Record> &records);

// Nothing decided twice or half-written: no bill number or key used twice,
// no counter behind a number it handed out, the ledger rows exactly those of
// the fully audited bills, and "qingsong-server check" finds nothing.
QStringList consistent(ServerFixture &server);

} // namespace LoadCheck
