// StockQuantity and FifoCost on a stock ledger of 1,000,000 rows, through the
// client and the server, beside the same SQL run directly on SQLite.
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/StockLedger.h"
#include "server/jet/TextCollation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int items = 2000;
constexpr int warehouses = 5;
constexpr int rowsPerItemAndWarehouse = 100; // 1,000,000 rows
constexpr int calls = 300;

double directQuery(sqlite3 *db, const char *sql, int item, int warehouse)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_bind_int(statement, 1, item);
    sqlite3_bind_int(statement, 2, warehouse);
    double result = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        result += sqlite3_column_double(statement, 0);
    sqlite3_finalize(statement);
    return result;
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
    Jet::registerTextCollation(db); // the ledger's text columns compare with it
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    QElapsedTimer fill;
    fill.start();
    sqlite3_exec(
        db,
        "with recursive n(i) as (select 0 union all select i+1 from n where i < 999999) "
        "insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, CBDJ, CKID) "
        "select 46023 + (i % 100) * 3 + 0.5, case i % 4 when 0 then 'CS' when 1 then 'XS' when 2 "
        "then 'LL' else 'KCPD' end, "
        "case i % 4 when 1 then -1 when 2 then -1 else 1 end, 'CS' || (2026010000 + i % 9999), "
        "(i / 100) % 2000 + 1, 1, 1 + i % 7, 2.5 + i % 5, 2.5 + i % 5, (i / 200000) + 1 from n",
        nullptr,
        nullptr,
        nullptr);
    std::printf("ledger of 1,000,000 rows filled in %.1f s\n", fill.elapsed() / 1000.0);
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

    const QString day = QStringLiteral("2026-03-31");
    const double dayEnd = 46112 + 86399.0 / 86400.0;
    QElapsedTimer timer;
    timer.start();
    double check = 0;
    for (int c = 0; c < calls; ++c) {
        const int item = 1 + (c * 37) % items, store = 1 + c % warehouses;
        check += StockLedger::StockQuantity(data,
                                            QString::number(item),
                                            day,
                                            QString::number(store),
                                            data.Tmp);
    }
    const double quantityServer = timer.nsecsElapsed() / 1e6 / calls;
    timer.restart();
    const QByteArray quantitySql
        = QStringLiteral(
              "select sum(Flag*SL) from Inv_ItemList where HPID = ?1 and RQ <= %1 and CKID = ?2")
              .arg(dayEnd, 0, 'f', 10)
              .toUtf8();
    for (int c = 0; c < calls; ++c)
        check -= directQuery(db, quantitySql.constData(), 1 + (c * 37) % items, 1 + c % warehouses);
    const double quantityDirect = timer.nsecsElapsed() / 1e6 / calls;

    timer.restart();
    for (int c = 0; c < calls; ++c) {
        const int item = 1 + (c * 37) % items, store = 1 + c % warehouses;
        StockLedger::FifoCost(data,
                              QString::number(store),
                              day,
                              QString(),
                              QString::number(item),
                              QStringLiteral("5"),
                              data.Tmp);
    }
    const double fifoServer = timer.nsecsElapsed() / 1e6 / calls;
    timer.restart();
    const QByteArray consumedSql
        = QStringLiteral(
              "select sum(SL) from Inv_ItemList where BillType in ('LL','XS') and RQ <= %1 "
              "and HPID = ?1 and CKID = ?2")
              .arg(dayEnd, 0, 'f', 10)
              .toUtf8();
    const QByteArray layersSql
        = QStringLiteral(
              "select SL from Inv_ItemList where BillType in ('aExport','CS','KCPD','KCTZ','TL') "
              "and RQ <= %1 and HPID = ?1 and CKID = ?2 order by RQ, ID")
              .arg(dayEnd, 0, 'f', 10)
              .toUtf8();
    for (int c = 0; c < calls; ++c) {
        const int item = 1 + (c * 37) % items, store = 1 + c % warehouses;
        directQuery(db, consumedSql.constData(), item, store);
        directQuery(db, layersSql.constData(), item, store);
    }
    const double fifoDirect = timer.nsecsElapsed() / 1e6 / calls;
    sqlite3_close(db);
    std::printf("StockQuantity   client+server %7.3f ms   sqlite %7.3f ms   ratio %6.2f\n",
                quantityServer,
                quantityDirect,
                quantityServer / quantityDirect);
    std::printf("FifoCost        client+server %7.3f ms   sqlite %7.3f ms   ratio %6.2f\n",
                fifoServer,
                fifoDirect,
                fifoServer / fifoDirect);
    std::printf(
        "(per call, mean of %d calls; index Inv_ItemList(HPID, CKID, RQ); quantities agree: %s)\n",
        calls,
        qAbs(check) < 1e-6 ? "yes" : "NO");
    return 0;
}
