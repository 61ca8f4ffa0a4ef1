// The report window's run over 200,000 result rows through the server: the
// statement until its first packet, the other packets (10,000 rows each) and
// the load into the window's in-memory table, beside the same statement run
// directly on SQLite with every row's columns read out (ratio). Then what the
// grid does with the rows without the server: a filter-row keystroke, an
// order by two columns and a grouping.
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/reports/RptModal.h"
#include "client/ui/DBGridEh.h"
#include "client/workspace/Workspace.h"
#include "server/jet/TextCollation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int rows = 200000;

// Prepares sql once, steps every row and asks for each column as text, so SQLite has to produce
// every value. That is the work the ratio compares with. The time covers prepare through finalize
// and is converted from nanoseconds to milliseconds.
double directRead(sqlite3 *db, const char *sql)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            sqlite3_column_text(statement, c);
    sqlite3_finalize(statement);
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds that one call of work takes, taken from the nanosecond timer.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ServerFixture server;
    ServerFixture::run({QStringLiteral("init"),
                        QStringLiteral("--data"),
                        server.dataDir(),
                        QStringLiteral("--demo")});
    // The demo account set 001's SQLite file inside the folder the init run made. It is refilled
    // here before the server is started.
    const QString path = server.dataDir() + QStringLiteral("/001/VxData.mdb");
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    Jet::registerTextCollation(db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The demo ledger is emptied so that the table holds only the generated rows, the 200,000 that
    // rows expects.
    sqlite3_exec(db, "delete from Inv_ItemList", nullptr, nullptr, nullptr);
    // Example: i = 5 gives BillType XS (5 % 4 = 1) with Flag -1, HPID 6, SL 6, DJ and CBDJ 2.5 and
    // CKID 2. RQ cycles through 100 values and DJBH through 9,999 numbers.
    sqlite3_exec(
        db,
        "with recursive n(i) as (select 0 union all select i+1 from n where i < 199999) "
        "insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, CBDJ, CKID) "
        "select 46023 + (i % 100) + 0.5, case i % 4 when 0 then 'CS' when 1 then 'XS' when 2 "
        "then 'LL' else 'KCPD' end, case i % 4 when 1 then -1 when 2 then -1 else 1 end, "
        "'CS' || (2026010000 + i % 9999), i % 2000 + 1, 1, 1 + i % 7, 2.5 + i % 5, 2.5 + i % 5, "
        "i % 4 + 1 from n",
        nullptr,
        nullptr,
        nullptr);
    QString error;
    // The server is started only after the file has been filled.
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir home;
    // TData is given this folder below. The file names the loopback host and the fixture's port,
    // with CRLF line ends.
    QFile config(home.filePath(QStringLiteral("SysConfig.ini")));
    config.open(QIODevice::WriteOnly);
    config.write(
        QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(server.port()).toUtf8());
    config.close();
    TData data(home.path());
    QString account = QStringLiteral("001");
    // Any of three outcomes ends the run: no connection, a nonzero result from ConnectAct for 001,
    // or a SYS login with an empty password that comes back refused.
    if (!data.ConnectServer(&data.cn) || data.ConnectAct(account)
        || data.cn.Login(QStringLiteral("SYS"), QString()).refusal
               != SocketConnection::LoginResult::Refusal::None) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    TWorkspace workspace;
    workspace.setData(&data);
    workspace.setProgramFolder(home.path());

    // The left join keeps every ledger row, so the report yields all 200,000 rows. LX and JE are
    // the aliases that the sort and the grouping below use.
    const QString sql = QStringLiteral(
        "select L.DJBH, L.BillType as LX, L.HPID, H.PM, L.CKID, L.RQ, L.SL, L.CBDJ, "
        "L.SL * L.CBDJ as JE from Inv_ItemList L left join HP H on L.HPID = H.ID");
    TFrmRptModal report(workspace);
    report.SetSql(sql);
    if (!report.RunQuery())
        return 1;
    const TFrmRptModal::RunTimes times = report.LastRunTimes();
    // The same text is run on the SQLite connection opened above, after the report has run.
    const double direct = directRead(db, sql.toUtf8().constData());
    // A ratio above 1 means the report's three steps together took longer than the direct read.
    const double total = times.queryMs + times.fetchMs + times.loadMs;
    std::printf("rows %d\n", times.rows);
    std::printf("query (first packet)   %8.1f ms\n", times.queryMs);
    std::printf("fetch (other packets)  %8.1f ms\n", times.fetchMs);
    std::printf("load into the table    %8.1f ms\n", times.loadMs);
    std::printf("run in all             %8.1f ms   sqlite %8.1f ms   ratio %5.1f\n",
                total,
                direct,
                total / direct);

    TDBGridEh *grid = report.DBGridEh1;
    const int pm = grid->ColumnByFieldName(QStringLiteral("PM"))->Index();
    std::printf("filter row keystroke   %8.1f ms\n",
                timed([&] { grid->SetFilterText(pm, QStringLiteral("1")); }));
    // The filter is cleared so that the sort and the grouping see every row, not only the rows
    // matching "1".
    grid->ClearFilter();
    std::printf(
        "order by two columns   %8.1f ms\n", timed([&] {
            grid->SetSortKeys({{QStringLiteral("LX"), false}, {QStringLiteral("JE"), true}});
        }));
    std::printf("group by a column      %8.1f ms\n",
                timed([&] { grid->SetGroupFieldNames({QStringLiteral("LX")}); }));
    sqlite3_close(db);
    // The exit status checks only the row count: 0 when the report brought all 200,000 rows, 1
    // otherwise. The times never fail the run.
    return rows == times.rows ? 0 : 1;
}
