// The item picker's two statements through the client and the server, beside
// the same SQL run directly on SQLite: the item list over 50,000 items (all
// rows fetched, as the picker's grid holds them) and the stock panel of one
// item on a stock ledger of 1,000,000 rows.
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/masterdata/ItemListQuery.h"
#include "server/jet/TextCollation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int items = 50000;
constexpr int listRounds = 5;
constexpr int stockCalls = 300;

// Counts result rows without reading columns. Only a nonzero item is bound to ?1; the list
// statement has no parameter and uses the default 0. Preparing is timed on each call.
int directRows(sqlite3 *db, const char *sql, int item = 0)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (item)
        sqlite3_bind_int(statement, 1, item);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServerFixture server;
    ServerFixture::run({QStringLiteral("init"),
                        QStringLiteral("--data"),
                        server.dataDir(),
                        QStringLiteral("--demo")});
    const QString path = server.dataDir() + QStringLiteral("/001/VxData.mdb");
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    Jet::registerTextCollation(db);
    // WAL mode is stored in the database file itself, so it stays in force when the server opens
    // the file afterwards.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The same 50,000 items as the lookup bench, except that categories cycle over 1 to 30, and
    // the inner join keeps only those present in Pub_ItemType. Every 50th item has ZT -1 and drops
    // out of the ZT 0 list.
    sqlite3_exec(
        db,
        "with recursive n(i) as (select 1 union all select i+1 from n where i < 50000) "
        "insert into HP (ID, BH, HPLBID, PM, GG, DW, JJ, JJJ, JQJ, ZT, ZJM) "
        "select 100000 + i, printf('B%06d', i), 1 + i % 30, '商品' || i, '500ml*12', '箱', "
        "10, 12, 15, case when i % 50 = 0 then -1 else 0 end, printf('SP%d', i) from n",
        nullptr,
        nullptr,
        nullptr);
    // Ledger rows alternate CS (+1) and XS (-1). HPID runs over 100001 to 102000, the IDs of the
    // first 2,000 inserted items, and changes every 100 rows; CKID changes every 250,000 rows,
    // giving 4 warehouses. RQ is a whole day, 46023 + (i % 100) * 3.
    sqlite3_exec(db,
                 "with recursive n(i) as (select 0 union all select i+1 from n where i < 999999) "
                 "insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, CKID) "
                 "select 46023 + (i % 100) * 3, case i % 2 when 0 then 'CS' else 'XS' end, "
                 "case i % 2 when 1 then -1 else 1 end, 'CS' || (2026010000 + i % 9999), "
                 "100001 + (i / 100) % 2000, 1, 1 + i % 7, 2.5, (i / 250000) + 1 from n",
                 nullptr,
                 nullptr,
                 nullptr);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir home;
    QFile config(home.filePath(QStringLiteral("SysConfig.ini")));
    config.open(QIODevice::WriteOnly);
    config.write(
        QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(server.port()).toUtf8());
    config.close();
    TData data(home.path());
    if (!data.ConnectServer(&data.cn))
        return 1;
    QString account = QStringLiteral("001");
    if (data.ConnectAct(account)
        || data.cn.Login(QStringLiteral("SYS"), QString()).refusal
               != SocketConnection::LoginResult::Refusal::None) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }

    // The list as the picker opens it: every item in use, all rows fetched.
    const QString categories = QStringLiteral(" Pub_ItemType  C");
    const QString list = ItemListQuery::ListStatement(categories,
                                                      ItemListQuery::BoxFilter(false, false));
    std::unique_ptr<DataSet> listed(data.NewTmpDataSet(nullptr));
    QElapsedTimer timer;
    int clientRows = 0;
    timer.start();
    // Each round reopens the list with every row fetched. The count kept is the last round's,
    // compared with the direct count at exit.
    for (int r = 0; r < listRounds; ++r) {
        data.OpenSQL(listed.get(), list, true);
        clientRows = listed->RecordCount();
    }
    const double listClient = timer.nsecsElapsed() / 1e6 / listRounds;
    const char *listSql
        = "select H.*, 0 as Tmp, 10.12 as aZKCL, iif(H.ZT, '是', '否') as aZT, "
          "'折扣' as aHPSX, C.TypeName as aHPLBMC from HP H inner join Pub_ItemType "
          "C on H.HPLBID = C.ItemType where 1 = 1 and H.ZT = 0 order by H.BH";
    // What the picker shows first: its list opens with the first packet.
    std::unique_ptr<DataSet> firstPacket(data.NewTmpDataSet(nullptr));
    // Limiting the open to one packet measures only what the dialog needs before it can show rows.
    // The printed ratio still divides by the whole direct query.
    firstPacket->SetPacketRecords(TData::PacketSize);
    timer.restart();
    for (int r = 0; r < listRounds; ++r)
        data.OpenSQL(firstPacket.get(), list, true);
    const double listFirst = timer.nsecsElapsed() / 1e6 / listRounds;
    // iif is the server's own function; the direct query uses SQLite's.
    int direct = 0;
    timer.restart();
    // Counts rows without reading them, so the direct figure leaves out the cost of moving column
    // data that the client pays.
    for (int r = 0; r < listRounds; ++r)
        direct = directRows(db, listSql);
    const double listDirect = timer.nsecsElapsed() / 1e6 / listRounds;
    std::printf("picker list of %d items in use (of %d): client %.1f ms, SQLite query %.1f ms, "
                "ratio %.2f (rows %d / %d)\n",
                clientRows,
                items,
                listClient,
                listDirect,
                listClient / listDirect,
                clientRows,
                direct);
    std::printf("picker list, first packet of %d rows as the dialog opens: client %.1f ms, ratio "
                "%.2f to the whole query on SQLite\n",
                TData::PacketSize,
                listFirst,
                listFirst / listDirect);

    // The stock panel, one item after another.
    const QDate day(2026, 3, 31);
    std::unique_ptr<DataSet> stock(data.NewTmpDataSet(nullptr));
    int stockRows = 0, directStock = 0;
    timer.restart();
    // The item sequence 100001 + (c * 37) % 2000 matches the direct loop below, so both sides
    // query the same 300 distinct items in the same order.
    for (int c = 0; c < stockCalls; ++c) {
        data.OpenSQL(stock.get(),
                     ItemListQuery::StockStatement(QStringLiteral(" CK C "),
                                                   100001 + (c * 37) % 2000,
                                                   day),
                     true);
        // Summed over calls, one row per warehouse name that has rows for the item up to the day,
        // then compared with directStock at exit.
        stockRows += stock->RecordCount();
    }
    const double stockClient = timer.nsecsElapsed() / 1e6 / stockCalls;
    // RQ <= 46112 keeps the days 46023 + 3k with k from 0 to 29, so 30 of the ledger's 100 days
    // count toward each sum.
    const char *stockSql = "select C.MC as mc, sum(a.Flag*a.SL) as qty from Inv_ItemList a, CK C "
                           "where 1 = 1 and a.CKID = C.ID and a.HPID = ?1 and a.RQ <= 46112 "
                           "group by C.MC";
    timer.restart();
    for (int c = 0; c < stockCalls; ++c)
        directStock += directRows(db, stockSql, 100001 + (c * 37) % 2000);
    const double stockDirect = timer.nsecsElapsed() / 1e6 / stockCalls;
    std::printf("stock panel on a ledger of 1,000,000 rows: client %.2f ms, SQLite query %.2f ms, "
                "ratio %.2f (rows %d / %d)\n",
                stockClient,
                stockDirect,
                stockClient / stockDirect,
                stockRows,
                directStock);
    sqlite3_close(db);
    // Timing never fails the run; status 2 means the client and the direct SQL disagreed on the
    // list count or the stock row total.
    return clientRows == direct && stockRows == directStock ? 0 : 2;
}
