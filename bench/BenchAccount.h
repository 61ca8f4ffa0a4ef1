#pragma once

// What the benches share: the store they run on (SQLite, PostgreSQL or both
// in one run), a demo account set filled with their data and served by a
// real server on that store, the same SQL run with the store's own client
// library for the baseline, and the timing loop.
//
// A bench takes its stores from "--store sqlite|postgres|both" or from
// QINGSONG_BENCH_STORE (SQLite when neither says). PostgreSQL runs in the
// cluster QINGSONG_PG_CLUSTER names, or in a throwaway one started with
// scripts/pg-cluster for the run and stopped at its end.
#include "ServerFixture.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class Database;
class PostgresScratch;

namespace Bench {

enum class Store { Sqlite, Postgres };

std::vector<Store> storesToRun(int argc, char *argv[]);
const char *storeName(Store store); // "SQLite", "PostgreSQL"

double median(std::vector<double> values);

// The median time of rounds calls of work, in milliseconds.
template<class Work>
double medianMs(int rounds, Work work)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work(r);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// The PostgreSQL cluster of the run (started when the run has none).
class Cluster
{
public:
    Cluster() = default;
    ~Cluster();
    bool ensure(QString *error);

private:
    QString m_startedIn; // the folder of the cluster this run started
};

// The same SQL without the server: SQLite's C API on the account set's file,
// or libpq on its PostgreSQL database. Every row is stepped and every value
// read, as the server reads them before it encodes them.
class Direct
{
public:
    virtual ~Direct() = default;
    // "?" marks a parameter on both stores. Returns the number of rows.
    virtual int query(const QString &sql, const QVariantList &params = {}) = 0;
    // The first column of the first row, as a number.
    virtual double number(const QString &sql, const QVariantList &params = {}) = 0;
    virtual void exec(const QString &sql) = 0;
};

// An account set "001" on one store, filled and served: the demo, or an
// empty one made from the template.
class Account
{
public:
    enum class Content { Demo, Empty };
    explicit Account(Store store, Content content = Content::Demo);
    ~Account();

    // "init --demo" (or the template copied), then fill (on the SQLite file, with the server's text
    // collation and Jet functions known to the handle), then, for
    // PostgreSQL, the filled account set copied into a database of its own,
    // and the server started on it.
    bool start(const std::function<void(sqlite3 *)> &fill, QString *error);

    Store store() const { return m_store; }
    const char *name() const { return storeName(m_store); }
    ServerFixture &server() { return m_server; }
    // A client logged in to the account set as SYS.
    std::unique_ptr<WireClient> connect() { return m_server.connect(QStringLiteral("001")); }
    // The account set as the server opens it, in this process.
    Database &database() { return *m_database; }
    // The statement the server runs for a Jet statement.
    QString translate(const QString &jet);
    Direct &direct() { return *m_direct; }

private:
    bool makeEmpty(QString *error);

    Store m_store;
    Content m_content;
    ServerFixture m_server;
    std::unique_ptr<PostgresScratch> m_postgres;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Direct> m_direct;
};

// Makes the account set on each store of the run in turn (starting the
// cluster when PostgreSQL is among them) and runs the bench's body on it.
// Returns the program's exit status: 1 when an account set could not be
// made or the body answered false (it has said why), 0 otherwise.
int forEachStore(int argc,
                 char *argv[],
                 Account::Content content,
                 const std::function<void(sqlite3 *)> &fill,
                 const std::function<bool(Account &)> &body);

} // namespace Bench
