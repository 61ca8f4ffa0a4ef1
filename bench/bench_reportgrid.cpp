// A report grid over 200,000 records, all on the client: a keystroke in the
// filter row, ordering by one and by two columns, grouping by one and by two
// columns, closing and opening every group. Each figure stands beside the
// same work done by SQLite on an in-memory table of the same rows (reading
// the result rows out), as a ratio.
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/ui/DBGridEh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int records = 200000;
constexpr int rounds = 3;

// LB uses i % 20 and covers all 20 entries, while the name suffix uses i % 7 and so only the first
// seven.
const char *const categories[] = {"五金", "配件", "饮料", "粮油", "日化", "文具", "家电",
                                  "服装", "鞋帽", "玩具", "家具", "灯具", "厨具", "茶叶",
                                  "烟酒", "乳品", "冻品", "蔬果", "肉禽", "水产"};
const char *const stores[] = {"一库", "二库", "三库", "门店", "总仓"};

// Takes the vector by value and sorts the copy. With an even size it picks the upper of the two
// middle values; with 3 rounds it is the middle one.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each call runs the work rounds times in a row. Later rounds start from whatever state the
// earlier ones left, which is why the grid steps reset their state first.
double timed(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// Runs a statement and reads every result row's columns, as a client would.
void query(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            sqlite3_column_text(statement, c);
    }
    sqlite3_finalize(statement);
}

void report(const char *what, double grid, double sqlite)
{
    std::printf("%-44s grid %8.1f ms   sqlite %8.1f ms   ratio %5.2f\n",
                what,
                grid,
                sqlite,
                grid / sqlite);
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is built so the grid can be shown and drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    DataSet dataSet;
    dataSet.addField(QStringLiteral("BH"), FieldDataType::String, 10);
    dataSet.addField(QStringLiteral("PM"), FieldDataType::String, 40);
    dataSet.addField(QStringLiteral("LB"), FieldDataType::String, 10);
    dataSet.addField(QStringLiteral("CK"), FieldDataType::String, 10);
    dataSet.addField(QStringLiteral("SL"), FieldDataType::Float);
    dataSet.addField(QStringLiteral("JE"), FieldDataType::Float);
    dataSet.CreateDataSet();
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "create table R (BH text, PM text, LB text, CK text, SL real, JE real)",
                 nullptr,
                 nullptr,
                 nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "insert into R values (?,?,?,?,?,?)", -1, &insert, nullptr);
    dataSet.DisableControls();
    for (int i = 1; i <= records; ++i) {
        // Zero-padded to six digits, so codes sort in numeric order; for example, i = 42 gives
        // "HP000042".
        const QString code = QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString name
            = QStringLiteral("商品%1 %2").arg(i).arg(QString::fromUtf8(categories[i % 7]));
        const QString category = QString::fromUtf8(categories[i % 20]);
        const QString store = QString::fromUtf8(stores[i % 5]);
        const double quantity = i % 100;
        // Amounts repeat every 1,000 records and range from 0 to 1,248.75; for example, i = 42
        // gives 52.5.
        const double amount = (i % 1000) * 1.25;
        dataSet.AppendRecord({code, name, category, store, quantity, amount});
        int p = 1;
        for (const QString &text : {code, name, category, store})
            sqlite3_bind_text(insert, p++, text.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, quantity);
        sqlite3_bind_double(insert, 6, amount);
        sqlite3_step(insert);
        // Resetting lets the one prepared insert be reused; the next record's binds overwrite
        // every parameter.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // All 200,000 inserts share the one transaction opened before the loop.
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    // Called between the appends and re-enabling controls, before the grid is attached to the data
    // set.
    dataSet.MergeChangeLog();
    dataSet.EnableControls();
    dataSet.First();

    DataSource source;
    source.SetDataSet(&dataSet);
    TDBGridEh grid;
    grid.AddColumn(QStringLiteral("BH"), QStringLiteral("货品编号"));
    grid.AddColumn(QStringLiteral("PM"), QStringLiteral("品名"));
    grid.AddColumn(QStringLiteral("LB"), QStringLiteral("类别"));
    grid.AddColumn(QStringLiteral("CK"), QStringLiteral("仓库"));
    grid.AddColumn(QStringLiteral("SL"), QStringLiteral("结存|数量"))
        ->SetFooterValueType(FooterValueType::Sum);
    GridColumn *amount = grid.AddColumn(QStringLiteral("JE"), QStringLiteral("结存|金额"));
    amount->SetDisplayFormat(QStringLiteral("#,0.00"));
    amount->SetFooterValueType(FooterValueType::Sum);
    grid.SetShowFooter(true);
    grid.SetReadOnly(true);
    grid.SetFilterRowVisible(true);
    grid.SetGroupPanelVisible(true);
    grid.SetMultiSortOnTitleClick(true);
    grid.SetDataSource(&source);
    grid.resize(900, 600);
    grid.show();
    QApplication::processEvents();
    // Each step ends with the grid drawn, footer included.
    auto shown = [&](const std::function<void()> &work) {
        return [&grid, work] {
            work();
            grid.grab();
        };
    };

    std::printf("%d records, 6 columns, read-only grid with footer sums\n", records);
    report("filter: a keystroke in 品名 (\"1\")",
           timed(shown([&] {
               // Clearing first makes each round apply "1" afresh, so rounds after the first do
               // not just repeat the text already set.
               grid.SetFilterText(1, QString());
               grid.SetFilterText(1, QStringLiteral("1"));
           })),
           timed([&] { query(db, "select * from R where PM like '%1%'"); }));
    report("filter: the next keystroke (\"12\")",
           timed(shown([&] {
               // Starting each round from "1" times only the narrowing from "1" to "12".
               grid.SetFilterText(1, QStringLiteral("1"));
               grid.SetFilterText(1, QStringLiteral("12"));
           })),
           timed([&] { query(db, "select * from R where PM like '%12%'"); }));
    report("filter: an amount by its shown text (\"1,2\")",
           timed(shown([&] {
               grid.ClearFilter();
               // Column 5 is JE, filtered by its shown "#,0.00" text. SQLite's printf with the
               // comma flag yields the same grouping; for example, amount 1248.75 shows as
               // "1,248.75" and matches "1,2".
               grid.SetFilterText(5, QStringLiteral("1,2"));
           })),
           timed([&] { query(db, "select * from R where printf('%,.2f', JE) like '%1,2%'"); }));
    // Clears the JE filter so the sorting and grouping steps run over all records.
    grid.ClearFilter();
    report("order by 品名 (Chinese text)",
           timed(shown([&] {
               // Clearing the keys first makes each round sort again rather than set keys that are
               // already in place.
               grid.SetSortKeys({});
               grid.SetSortKeys({{QStringLiteral("PM"), false}});
           })),
           timed([&] { query(db, "select * from R order by PM"); }));
    report("order by 类别, then 金额 descending",
           timed(shown([&] {
               grid.SetSortKeys({});
               grid.SetSortKeys({{QStringLiteral("LB"), false}, {QStringLiteral("JE"), true}});
           })),
           timed([&] { query(db, "select * from R order by LB, JE desc"); }));
    // Clears the sort so grouping starts from the rows in their original order.
    grid.SetSortKeys({});
    report("group by 类别 (20 groups, sums)",
           timed(shown([&] {
               grid.SetGroupFieldNames({});
               grid.SetGroupFieldNames({QStringLiteral("LB")});
           })),
           timed([&] {
               // Two queries stand for the grid's two outputs: the per-group sums and the rows in
               // group order.
               query(db, "select LB, count(*), sum(SL), sum(JE) from R group by LB");
               query(db, "select * from R order by LB");
           }));
    report("group by 类别, 仓库 (100 groups, sums)",
           timed(shown([&] {
               grid.SetGroupFieldNames({});
               grid.SetGroupFieldNames({QStringLiteral("LB"), QStringLiteral("CK")});
           })),
           timed([&] {
               query(db, "select LB, CK, count(*), sum(SL), sum(JE) from R group by LB, CK");
               query(db, "select * from R order by LB, CK");
           }));
    report("close every group, open every group",
           timed(shown([&] {
               // Both calls happen in one timed step, so the figure covers collapsing and
               // expanding all groups under the two-field grouping set just before.
               grid.SetAllGroupsExpanded(false);
               grid.SetAllGroupsExpanded(true);
           })),
           timed([&] { query(db, "select LB, CK, count(*) from R group by LB, CK"); }));
    report("filter keystroke while grouped (\"12\")",
           timed(shown([&] {
               // The two-field grouping is still in place, so the grid has to filter and also
               // recompute its groups and sums.
               grid.SetFilterText(1, QStringLiteral("1"));
               grid.SetFilterText(1, QStringLiteral("12"));
           })),
           timed([&] {
               query(db,
                     "select LB, CK, count(*), sum(SL), sum(JE) from R where PM like '%12%' group "
                     "by LB, CK");
               query(db, "select * from R where PM like '%12%' order by LB, CK");
           }));
    sqlite3_close(db);
    return 0;
}
