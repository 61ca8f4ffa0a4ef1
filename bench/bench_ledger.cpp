// StockQuantity and FifoCost on a stock ledger of 1,000,000 rows, through the
// client and the server, beside the same SQL run directly on the store, on
// SQLite, PostgreSQL or both (--store).
#include "BenchAccount.h"
#include "ClientFixture.h"
#include "client/data/DataModule.h"
#include "client/data/StockLedger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int items = 2000;
constexpr int warehouses = 5;
constexpr int rowsPerItemAndWarehouse = 100; // 1,000,000 rows
// Each timed loop makes this many calls, and every figure is the total divided by it.
constexpr int calls = 300;

void fill(sqlite3 *db)
{
    QElapsedTimer timer;
    timer.start();
    // For row i, RQ is 46023.5 + (i % 100) * 3, which gives 100 days. BillType cycles CS, XS, LL,
    // KCPD with Flag +1, -1, -1, +1. HPID changes every 100 rows and CKID every 200,000 rows. So
    // each of the 5 warehouses holds 2,000 blocks, one per item, and each item-warehouse pair gets
    // exactly 100 rows covering all 100 days.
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
    std::printf("ledger of 1,000,000 rows filled in %.1f s\n", timer.elapsed() / 1000.0);
}

int item(int call)
{
    // Since 37 and 2,000 share no factor, the 300 calls reach 300 different items; for example,
    // call 1 gives item 38.
    return 1 + (call * 37) % items;
}

int warehouse(int call)
{
    // Warehouses cycle 1 to 5 from one call to the next, so the item and the warehouse both change
    // on every call.
    return 1 + call % warehouses;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    static_assert(items * warehouses * rowsPerItemAndWarehouse == 1000000);
    const int status = Bench::forEachStore(
        argc, argv, Bench::Account::Content::Demo, fill, [&](Bench::Account &account) {
            QTemporaryDir home;
            const std::unique_ptr<TData> data = connectedData(home.path(), account.server().port());
            if (!data) {
                std::fprintf(stderr, "no login\n");
                return false;
            }

            const QString day = QStringLiteral("2026-03-31");
            // The bound written with 10 decimals as day 46112 plus 86399/86400. Rows with day
            // offsets k = 0 to 29 fall at or below it (46023.5 + 3 * 29 = 46110.5), so 30 of each
            // pair's 100 rows count.
            const QString dayEnd = QString::number(46112 + 86399.0 / 86400.0, 'f', 10);
            // The statements the two calls send, as the server runs them.
            std::vector<QString> quantitySql, consumedSql, layersSql;
            for (int c = 0; c < calls; ++c) {
                const QString where = QStringLiteral("RQ <= %1 and HPID = %2 and CKID = %3")
                                          .arg(dayEnd)
                                          .arg(item(c))
                                          .arg(warehouse(c));
                // Translated before any timing, so the direct figures exclude translation while
                // the client figures include whatever the server does.
                quantitySql.push_back(account.translate(
                    QStringLiteral("select sum(Flag*SL) from Inv_ItemList where ") + where));
                consumedSql.push_back(account.translate(
                    QStringLiteral("select sum(SL) from Inv_ItemList where BillType in ('LL','XS') "
                                   "and ")
                    + where));
                layersSql.push_back(account.translate(
                    QStringLiteral("select SL from Inv_ItemList where BillType in "
                                   "('aExport','CS','KCPD','KCTZ','TL') and ")
                    + where + QStringLiteral(" order by RQ, ID")));
            }
            Bench::Direct &direct = account.direct();

            QElapsedTimer timer;
            timer.start();
            // Client quantities are added and the matching direct sums subtracted. A result within
            // 1e-6 of zero prints "yes". A mismatch prints "NO" but does not change the exit
            // status.
            double check = 0;
            for (int c = 0; c < calls; ++c)
                check += StockLedger::StockQuantity(*data,
                                                    QString::number(item(c)),
                                                    day,
                                                    QString::number(warehouse(c)),
                                                    data->Tmp);
            const double quantityServer = timer.nsecsElapsed() / 1e6 / calls;
            timer.restart();
            for (int c = 0; c < calls; ++c)
                check -= direct.number(quantitySql[c]);
            const double quantityDirect = timer.nsecsElapsed() / 1e6 / calls;

            timer.restart();
            // The result is discarded; only the time of the whole call through client and server
            // is measured.
            for (int c = 0; c < calls; ++c)
                StockLedger::FifoCost(*data,
                                      QString::number(warehouse(c)),
                                      day,
                                      QString(),
                                      QString::number(item(c)),
                                      QStringLiteral("5"),
                                      data->Tmp);
            const double fifoServer = timer.nsecsElapsed() / 1e6 / calls;
            timer.restart();
            // The direct side of FifoCost is its two statements, the consumed sum and the ordered
            // layers, with their rows left unread.
            for (int c = 0; c < calls; ++c) {
                direct.query(consumedSql[c]);
                direct.query(layersSql[c]);
            }
            const double fifoDirect = timer.nsecsElapsed() / 1e6 / calls;
            std::printf("%-10s StockQuantity   client+server %7.3f ms   directly %7.3f ms   ratio "
                        "%6.2f\n",
                        account.name(),
                        quantityServer,
                        quantityDirect,
                        quantityServer / quantityDirect);
            std::printf("%-10s FifoCost        client+server %7.3f ms   directly %7.3f ms   ratio "
                        "%6.2f\n",
                        account.name(),
                        fifoServer,
                        fifoDirect,
                        fifoServer / fifoDirect);
            // Figures are means over the calls, unlike bench_jet, which reports medians of rounds.
            std::printf("%-10s (per call, mean of %d calls; index Inv_ItemList(HPID, CKID, RQ); "
                        "quantities agree: %s)\n",
                        account.name(),
                        calls,
                        qAbs(check) < 1e-6 ? "yes" : "NO");
            return true;
        });
    return status;
}
