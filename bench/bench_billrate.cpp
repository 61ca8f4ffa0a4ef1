// Bills per second for ten clients at once, each entering its bills through
// the windows (qingsong-loadclient: purchase receipts of five lines, every
// other one audited; sales at the till), on an SQLite account set and on a
// PostgreSQL one, there through one server and through two side by side.
// The time runs from the clients' start (their login included) to the last
// one's end. PostgreSQL needs a cluster: QINGSONG_PG_CLUSTER=DIR as
// scripts/pg-cluster start DIR leaves it.
//
//   bench_billrate [BILLS_PER_CLIENT]   (50 unless told)
#include "LoadRun.h"
#include "ServerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int clientCount = 10;

struct Figure
{
    bool ok = false;
    double seconds = 0;
    int bills = 0;
    int applies = 0;
};

Figure run(const QVector<ServerFixture *> &servers, int bills)
{
    Figure figure;
    QVector<quint16> ports;
    for (ServerFixture *server : servers)
        ports << server->port();
    if (servers.first()->sql(QStringLiteral("update CompanyInfo set fBoolean3 = -1")).exitCode != 0)
        return figure;
    LoadClients clients;
    QElapsedTimer timer;
    timer.start();
    clients.start(ports, clientCount, bills);
    clients.wait(-1);
    figure.seconds = timer.nsecsElapsed() / 1e9;
    const QStringList failures = clients.failures();
    for (const QString &failure : failures)
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    for (const LoadLog::Record &record : clients.records()) {
        figure.bills += int(record.bills.size());
        figure.applies += record.applies;
    }
    const QStringList problems = LoadCheck::consistent(*servers.first());
    for (const QString &problem : problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    figure.ok = failures.isEmpty() && problems.isEmpty();
    return figure;
}

void print(const char *what, const Figure &figure, double reference)
{
    if (!figure.ok) {
        std::printf("%-34s failed (see above)\n", what);
        return;
    }
    const double rate = figure.bills / figure.seconds;
    std::printf("%-34s %6d bills %6d applies %7.2f s %8.1f bills/s %8.1f applies/s",
                what,
                figure.bills,
                figure.applies,
                figure.seconds,
                rate,
                figure.applies / figure.seconds);
    if (reference > 0)
        std::printf("  ratio %.2f", rate / reference);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int bills = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    if (bills <= 0) {
        std::fprintf(stderr, "usage: bench_billrate [BILLS_PER_CLIENT]\n");
        return 2;
    }
    std::printf("%d clients x %d bills each (purchase receipts of 5 lines, half audited; till "
                "sales), through the windows off screen; ratio against SQLite\n",
                clientCount,
                bills);
    QString error;
    double sqliteRate = 0;
    {
        qunsetenv("QINGSONG_STORE");
        ServerFixture server;
        if (!server.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const Figure figure = run({&server}, bills);
        sqliteRate = figure.ok ? figure.bills / figure.seconds : 0;
        print("SQLite, one server", figure, 0);
    }
    if (qEnvironmentVariable("QINGSONG_PG_CLUSTER").isEmpty()) {
        std::printf("PostgreSQL: not measured (QINGSONG_PG_CLUSTER unset)\n");
        return 0;
    }
    qputenv("QINGSONG_STORE", "postgres");
    {
        ServerFixture server;
        if (!server.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        print("PostgreSQL, one server", run({&server}, bills), sqliteRate);
    }
    {
        ServerFixture first, second;
        if (!first.initialise(&error) || (second.serveDataOf(first), !first.start(&error))
            || !second.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        print("PostgreSQL, two servers", run({&first, &second}, bills), sqliteRate);
    }
    return 0;
}
