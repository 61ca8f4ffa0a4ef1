// The stock reports on a stock ledger of 1,000,000 rows: 库存总帐 over every
// item and 库存明细帐 for one item, through the server as a report window
// runs them (the query with its first packet of 10,000 rows, the fetch of
// the other packets, the load into the in-memory table), beside the same
// statement as the server translates it, run directly on the store: on
// SQLite, PostgreSQL or both (--store).
#include "BenchAccount.h"
#include "ClientFixture.h"
#include "client/data/DataModule.h"
#include "client/data/DateRanges.h"
#include "client/reports/ReportSql.h"
#include "client/reports/RptLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int items = 2000;
constexpr int rounds = 3;

struct Figures
{
    double query = 0, fetch = 0, load = 0, direct = 0;
    int rows = 0;
};

// The statement as the server runs it, stepped to its end on the store.
double runDirect(Bench::Account &account, const QString &jet, int *rows)
{
    const QString sql = account.translate(jet);
    QElapsedTimer timer;
    timer.start();
    *rows = account.direct().query(sql);
    return timer.nsecsElapsed() / 1e6;
}

Figures measure(TData &data, Bench::Account &account, const QString &jet)
{
    std::vector<double> query, fetch, load, direct;
    Figures figures;
    for (int r = 0; r < rounds; ++r) {
        DataSet cdsQry;
        cdsQry.SetConnection(&data.cn);
        cdsQry.SetProviderName(QStringLiteral("pQryPub"));
        cdsQry.SetPacketRecords(10000);
        cdsQry.SetCommandText(jet);
        QElapsedTimer timer;
        timer.start();
        cdsQry.Open();
        query.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        figures.rows = cdsQry.RecordCount(); // fetches the other packets
        fetch.push_back(timer.nsecsElapsed() / 1e6);
        TRptLoader loader(cdsQry);
        DataSet mdQry;
        mdQry.SetConnection(&loader);
        timer.restart();
        mdQry.Open();
        load.push_back(timer.nsecsElapsed() / 1e6);
        int rows = 0;
        direct.push_back(runDirect(account, jet, &rows));
        if (rows != figures.rows || mdQry.RecordCount() != rows)
            std::fprintf(stderr, "row counts differ: %d %d\n", figures.rows, rows);
    }
    figures.query = Bench::median(query);
    figures.fetch = Bench::median(fetch);
    figures.load = Bench::median(load);
    figures.direct = Bench::median(direct);
    return figures;
}

void print(const char *store, const char *what, const Figures &f)
{
    const double server = f.query + f.fetch + f.load;
    std::printf("%-10s %-34s %6d rows  query %8.1f ms  fetch %7.1f ms  load %7.1f ms  "
                "directly %8.1f ms  ratio %5.2f\n",
                store,
                what,
                f.rows,
                f.query,
                f.fetch,
                f.load,
                f.direct,
                server / f.direct);
}

// 2,000 items, each with 500 ledger rows over 300 days of 2026 in five
// warehouses, written straight into the file.
void fill(sqlite3 *db)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db,
                 "with recursive n(i) as (select 201 union all select i+1 from n where i < "
                 "2000) insert into HP (ID, BH, PM, GG, DW, JJ, HPLBID) select i, "
                 "printf('B%05d', i), '货品' || i, '规格', '个', 3 + i % 7, 3 from n",
                 nullptr,
                 nullptr,
                 nullptr);
    sqlite3_exec(
        db,
        "with recursive n(i) as (select 0 union all select i+1 from n where i < 999999) "
        "insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, NZK, NSL, SL, DJ, "
        "CBDJ, JE, CKID) select 46023 + (i % 300) + 0.5, case i % 4 when 0 then 'CS' when 1 "
        "then 'XS' when 2 then 'LL' else 'KCPD' end, case i % 4 when 1 then -1 when 2 then "
        "-1 else 1 end, 'CS' || (2026010000 + i % 9999), (i / 500) % 2000 + 1, 1, 1, 0, "
        "1 + i % 7, 2.5 + i % 5, 2.5 + i % 5, (1 + i % 7) * (2.5 + i % 5), i % 5 + 1 from n",
        nullptr,
        nullptr,
        nullptr);
    std::printf("ledger of 1,000,000 rows over %d items filled in %.1f s\n",
                items,
                timer.elapsed() / 1000.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int status = Bench::forEachStore(
        argc, argv, Bench::Account::Content::Demo, fill, [&](Bench::Account &account) {
            QTemporaryDir home;
            const std::unique_ptr<TData> data = connectedData(home.path(), account.server().port());
            if (!data) {
                std::fprintf(stderr, "no login\n");
                return false;
            }
            const QDate from(2026, 6, 1);
            const QDate to(2026, 6, 30);
            const QString summary = ReportSql::StockSummary(from,
                                                            DateRangeCondition(false, from, to));
            print(account.name(), "库存总帐, every item", measure(*data, account, summary));

            ReportSql::StockDetailInput detail;
            detail.panel = QStringLiteral(" and H.BH ='B01234'");
            detail.upToTo = detail.panel + DateRangeCondition(false, from, to);
            detail.fromTo = detail.panel + DateRangeCondition(true, from, to);
            detail.from = from;
            detail.to = to;
            print(account.name(),
                  "库存明细帐, one item",
                  measure(*data, account, ReportSql::StockDetail(detail)));
            return true;
        });
    return status;
}
