// Opening 100,000 rows into a client DataSet through the server, beside the
// same query on SQLite directly, and what one row costs in memory.
#include "ServerFixture.h"
#include "client/data/DataSet.h"
#include "client/data/SocketConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

// The generated table holds exactly this many rows, and the DataSet's record count is checked
// against it.
constexpr int rows = 100000;
constexpr int rounds = 3;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// malloc_trim hands freed memory back first, so uordblks, glibc's count of bytes in allocated
// blocks, reflects only live allocations.
size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServerFixture server;
    // init --demo makes the data folder. The table is added to the SQLite file before the server
    // starts, so the server opens it with the rows already in place.
    const auto init = ServerFixture::run({QStringLiteral("init"),
                                          QStringLiteral("--data"),
                                          server.dataDir(),
                                          QStringLiteral("--demo")});
    if (init.exitCode != 0)
        return 1;
    const QString path = server.dataDir() + QStringLiteral("/001/VxData.mdb");
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // A recursive CTE counts from 1 to 100000 and inserts one row per number, with a numbered code
    // and prices and dates cycling through 100 and 365 values.
    sqlite3_exec(db,
                 "create table B_Items (ID INTEGER PRIMARY KEY, BH VARCHAR(20) COLLATE NOCASE, PM "
                 "VARCHAR(40) COLLATE NOCASE, "
                 "GG VARCHAR(30) COLLATE NOCASE, DW VARCHAR(4) COLLATE NOCASE, JJ FLOAT, SJ FLOAT, "
                 "RQ DATETIME);"
                 "with recursive n(i) as (select 1 union all select i+1 from n where i < 100000) "
                 "insert into B_Items select i, printf('HP%06d', i), '商品' || i, '500ml*12', "
                 "'箱', 10.5 + i % 100, "
                 "15.8 + i % 100, 46023 + i % 365 from n;",
                 nullptr,
                 nullptr,
                 nullptr);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SocketConnection cn;
    cn.SetHost(QStringLiteral("127.0.0.1"));
    cn.SetPort(server.port());
    cn.Open();
    QString account = QStringLiteral("001");
    // A nonzero answer from ConnectAct or any login refusal for SYS ends the run.
    if (cn.ConnectAct(account)
        || cn.Login(QStringLiteral("SYS"), QString()).refusal
               != SocketConnection::LoginResult::Refusal::None) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }

    std::vector<double> client, direct, ordered;
    size_t perRow = 0;
    // Each round measures the client open, the memory it holds and the ordering, then the direct
    // read.
    for (int r = 0; r < rounds; ++r) {
        const size_t before = heapInUse();
        QElapsedTimer timer;
        timer.start();
        {
            DataSet d;
            d.SetConnection(&cn);
            d.SetProviderName(QStringLiteral("pB_Items"));
            // Records are requested in packets of 2000. The time is read only after Last, so the
            // figure covers reaching the final one of the 100000 rows.
            d.SetPacketRecords(2000);
            d.Open();
            d.Last();
            if (d.RecordCount() != rows)
                std::fprintf(stderr, "dataset holds %d rows\n", d.RecordCount());
            client.push_back(timer.nsecsElapsed() / 1e6);
            // Measured while d is still alive, so the heap growth is what the open DataSet holds,
            // spread over its rows.
            perRow = (heapInUse() - before) / rows;
            // Text orders in Chinese, as a title click asks.
            timer.restart();
            // Timed apart from the open, inside the block, before d is destroyed.
            d.SetIndexFieldNames(QStringLiteral("PM"));
            ordered.push_back(timer.nsecsElapsed() / 1e6);
        }
        timer.restart();
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "select * from B_Items", -1, &statement, nullptr);
        // Rows are kept in memory like the DataSet's, so the direct time includes building them;
        // they are freed when held leaves scope at the end of the round.
        std::vector<QVector<QVariant>> held;
        held.reserve(rows);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QVector<QVariant> row;
            row.reserve(8);
            // Eight values per row in column order: the integer id, four text columns and three
            // columns read as doubles.
            row << qlonglong(sqlite3_column_int64(statement, 0))
                << QString::fromUtf8(
                       reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)))
                << QString::fromUtf8(
                       reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)))
                << QString::fromUtf8(
                       reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)))
                << QString::fromUtf8(
                       reinterpret_cast<const char *>(sqlite3_column_text(statement, 4)))
                << sqlite3_column_double(statement, 5) << sqlite3_column_double(statement, 6)
                << sqlite3_column_double(statement, 7);
            held.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        direct.push_back(timer.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);
    // The ratio is the client median divided by the direct median.
    const double c = median(client), d = median(direct);
    std::printf("open %d rows x 8 columns into a DataSet  %8.1f ms   sqlite into rows %8.1f ms   "
                "ratio %5.2f\n",
                rows,
                c,
                d,
                c / d);
    // perRow holds the figure from the last round.
    std::printf("memory of one DataSet row: about %zu bytes\n", perRow);
    std::printf("order %d rows by a text column (IndexFieldNames)  %8.1f ms\n",
                rows,
                median(ordered));
    return 0;
}
