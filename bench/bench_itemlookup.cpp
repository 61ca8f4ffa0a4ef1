// The bill grid's quick item lookup: the list QProducts over 50,000 items,
// filtered anew on every keystroke as a user types a code, a name and a
// mnemonic, beside the same filter run as a query on SQLite directly.
#include "ServerFixture.h"
#include "client/bills/BillRules.h"
#include "client/data/DataModule.h"
#include "server/jet/TextCollation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int items = 50000;
constexpr int rounds = 5;

// Prepares, binds, steps and finalizes the statement on every call, so the timing includes
// preparing it. It counts rows without reading their columns. The ?1 pattern is a prefix match on
// BH or PM, and ?2 is the same prefix uppercased for ZJM. For example, typing "sp7" binds "sp7%"
// and "SP7%".
int directMatches(sqlite3 *db, const QString &typed)
{
    static const char *sql = "select BH,PM,GG,ZJM from HP H inner join Pub_ItemType C on "
                             "H.HPLBID=C.ItemType where h.zt=0 and (BH like ?1 or PM like ?1 or "
                             "ZJM like ?2) order by H.BH";
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // For the empty entry the pattern is just "%", which matches every joined row with ZT 0 whose
    // BH, PM or ZJM is not null. Because the text is bound rather than spliced in, the quote in
    // "o'" needs no escaping.
    const QByteArray text = (typed + QLatin1Char('%')).toUtf8();
    const QByteArray upper = (typed.toUpper() + QLatin1Char('%')).toUtf8();
    sqlite3_bind_text(statement, 1, text.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, upper.constData(), -1, SQLITE_TRANSIENT);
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
    // Adds 50,000 items with IDs 100001 to 150000, codes B000001 upward and mnemonics SP1 upward
    // in upper case. Their categories cycle through 1 to 3. Every 50th item gets ZT -1, so 1,000
    // of them fail the ZT 0 condition. The rows go in before server.start, so the server sees them
    // from its first statement.
    sqlite3_exec(db,
                 "with recursive n(i) as (select 1 union all select i+1 from n where i < 50000) "
                 "insert into HP (ID, BH, HPLBID, PM, GG, DW, JJ, JJJ, JQJ, ZT, ZJM) "
                 "select 100000 + i, printf('B%06d', i), 1 + i % 3, '商品' || i, '500ml*12', '箱', "
                 "10, 12, 15, case when i % 50 = 0 then -1 else 0 end, printf('SP%d', i) from n",
                 nullptr,
                 nullptr,
                 nullptr);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // A throwaway home whose SysConfig.ini points the client at the loopback server's port; TData
    // reads its settings from that home.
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
    // A nonzero result from ConnectAct or any login refusal ends the run with status 1 before
    // anything is timed.
    if (data.ConnectAct(account)
        || data.cn.Login(QStringLiteral("SYS"), QString()).refusal
               != SocketConnection::LoginResult::Refusal::None) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }

    // The list as the bill window opens it.
    DataSet *products = data.dataSet(QStringLiteral("QProducts"));
    QElapsedTimer timer;
    timer.start();
    // Timed once, covering the whole open with all rows fetched; the count read afterwards is the
    // full unfiltered list.
    data.OpenSQL(products, BillRules::ProductsStatement(QStringLiteral(" Pub_ItemType  C")), true);
    const int listed = products->RecordCount();
    std::printf("QProducts opened with %d of %d items in %.1f ms\n",
                listed,
                items,
                timer.nsecsElapsed() / 1e6);

    // Typed the way a user types a code, then a name, then a mnemonic in lower case, followed by a
    // quote and finally a cleared field. The client filter must match "sp" against the upper-case
    // ZJM values for its totals to equal the direct query's, which uppercases only ?2.
    const QStringList typing{QStringLiteral("B"),
                             QStringLiteral("B0"),
                             QStringLiteral("B01"),
                             QStringLiteral("B012"),
                             QStringLiteral("B0123"),
                             QStringLiteral("商"),
                             QStringLiteral("商品"),
                             QStringLiteral("商品4"),
                             QStringLiteral("商品49"),
                             QStringLiteral("sp"),
                             QStringLiteral("sp7"),
                             QStringLiteral("sp77"),
                             QStringLiteral("o'"),
                             QString()};
    qint64 clientNs = 0, directNs = 0;
    int clientRows = 0, directRows = 0;
    for (int r = 0; r < rounds; ++r) {
        for (const QString &typed : typing) {
            timer.restart();
            // what the window does on a key release: filter, go to the first row
            products->SetFiltered(false);
            products->SetFilter(BillRules::QuickLookupFilter(typed));
            products->SetFiltered(!typed.isEmpty());
            products->First();
            // Summed over every keystroke and round, including the empty one, and compared with
            // directRows at exit.
            clientRows += products->RecordCount();
            clientNs += timer.nsecsElapsed();
            timer.restart();
            directRows += directMatches(db, typed);
            directNs += timer.nsecsElapsed();
        }
    }
    const int keystrokes = rounds * int(typing.size());
    // Both figures are averaged over keystrokes: 5 rounds of 14 entries gives 70, so each total in
    // nanoseconds is divided by 1e6 and by 70.
    const double client = clientNs / 1e6 / keystrokes, direct = directNs / 1e6 / keystrokes;
    std::printf("filter per keystroke over %d items: client %.2f ms, SQLite query %.2f ms, "
                "ratio %.2f (rows %d / %d)\n",
                listed,
                client,
                direct,
                client / direct,
                clientRows,
                directRows);
    sqlite3_close(db);
    // Timing never fails the run. Only unequal row totals between the client filter and the query
    // give status 2.
    return clientRows == directRows ? 0 : 2;
}
