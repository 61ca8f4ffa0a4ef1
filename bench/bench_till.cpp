// The till over 50,000 items: 1,000 scans (50 sales of 20 lines) through the
// till window against a real server, and F9 of each 20-line sale (save,
// audit, posting and points in one server transaction), beside the same
// statements run on the account set's SQLite database directly: server
// requests, median and 95th percentile times, ratios.
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/pos/FrmCash.h"
#include "client/pos/LsOut.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ModalService.h"
#include "server/jet/TextCollation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

// Items get IDs 100001 to 150000 and codes T000001 to T050000. Item 8 gets JJ 11 (10 + 8 % 7) and
// JQJ 23 (15 + 8 % 9).
constexpr int items = 50000;
constexpr int sales = 50;
// 50 × 20 gives 1,000 scans. The first scan of each sale is left out of the scan figures, so 950
// are measured.
constexpr int linesPerSale = 20;

// Sorts a copy and takes the element at index p·size, clamped to the last element. For 950 scans,
// p = 0.95 gives index 902 and p = 0.5 gives index 475. For 50 checkouts they give indices 47 and
// 25.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// On failure, prints the statement with SQLite's message and frees the message. A failure never
// stops the bench.
void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), error);
        sqlite3_free(error);
    }
}

// Runs a statement with one text or number parameter and steps through its rows.
void query(sqlite3 *db, const char *sql, const QVariant &parameter)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // A QString parameter is bound as text. Anything else, here the sale IDs and 0, is bound as an
    // integer through toLongLong.
    if (parameter.typeId() == QMetaType::QString) {
        const QByteArray text = parameter.toString().toUtf8();
        sqlite3_bind_text(statement, 1, text.constData(), -1, SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(statement, 1, parameter.toLongLong());
    }
    // Rows are stepped but never read, so the time is only SQLite finding them.
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
}

// The item code as the fill writes it: 7 gives T000007.
QString code(int item)
{
    return QStringLiteral("T%1").arg(item, 6, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char *argv[])
{
    // Uses the offscreen platform unless one is already set, so the till window can be shown
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ServerFixture server;
    ServerFixture::run({QStringLiteral("init"),
                        QStringLiteral("--data"),
                        server.dataDir(),
                        QStringLiteral("--demo")});
    const QString path = server.dataDir() + QStringLiteral("/001/VxData.mdb");
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    Jet::registerTextCollation(db);
    // Items with moving-average costing; one in ten has a receipt in stock.
    exec(db,
         QStringLiteral(
             "with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
             "insert into HP (ID, BH, HPLBID, PM, GG, DW, HPHSFFID, HPHSFSID, JJ, JJJ, JQJ, ZT, "
             "IsMaterial, IsProduct, ZJM) select 100000 + i, printf('T%06d', i), 3, '商品' || i, "
             "'500ml*12', '箱', 1, 1, 10 + i % 7, 12, 15 + i % 9, 0, -1, -1, printf('SP%d', i) "
             "from n")
             .arg(items));
    // i runs 10, 20, … 50,000, so every tenth item (IDs 100010, 100020, …) gets one receipt of 10
    // at 9.5 in warehouse 1. That makes 5,000 rows in all.
    exec(db,
         QStringLiteral(
             "with recursive n(i) as (select 10 union all select i+10 from n where i < %1) "
             "insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, CBDJ, JE, "
             "CKID) select 45000, 'CS', 1, 'CS2023030001', 100000 + i, 1, 10, 9.5, 9.5, 95, 1 "
             "from n")
             .arg(items));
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
    QString account = QStringLiteral("001");
    if (!data.ConnectServer(&data.cn) || data.ConnectAct(account)
        || data.cn.Login(QStringLiteral("SYS"), QString()).refusal
               != SocketConnection::LoginResult::Refusal::None) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    // The till runs as user ID 1, SYS, whose rights are loaded from the server before the window
    // opens.
    TSystemFunctionRight rights;
    rights.SetUser(QStringLiteral("1"),
                   QStringLiteral("SYS"),
                   QStringLiteral("系统管理员"),
                   QString(),
                   QStringLiteral("(1)"));
    rights.SetDataModule(&data);
    rights.LoadRights(data);
    // Messages the till would show are recorded instead. Any recorded text after a sale ends the
    // bench with status 1.
    RecordingMessageService messages;
    MessageService::install(&messages);
    // Scripted modals let each F9's payment dialog be answered by the script that is set before
    // it.
    ModalService::setScripted(true);

    TfrmLsOut till(data, rights);
    till.resize(1000, 600);
    till.show();
    // Events are processed once so that those queued by showing the window are handled before
    // timing starts.
    QCoreApplication::processEvents();

    // A fixed seed gives every run the same item sequence. Keeping the sequence in scanned lets
    // the direct run repeat it exactly.
    std::mt19937 random(20260309);
    std::uniform_int_distribution<int> pick(1, items);
    std::vector<int> scanned;
    std::vector<double> scanMs, checkoutMs;
    qint64 scanRequests = 0, maxScanRequests = 0, checkoutRequests = 0;
    QElapsedTimer timer;
    for (int sale = 0; sale < sales; ++sale) {
        for (int line = 0; line < linesPerSale; ++line) {
            const int item = pick(random);
            scanned.push_back(item);
            // The difference between RequestCount before and after the call gives this scan's
            // server requests.
            const qint64 before = data.cn.RequestCount();
            timer.restart();
            till.AddItem(code(item)); // what Enter in the code box does
            const double ms = timer.nsecsElapsed() / 1e6;
            const qint64 requests = data.cn.RequestCount() - before;
            if (line == 0)
                continue; // the first item starts the sale: numbers, member
            scanMs.push_back(ms);
            scanRequests += requests;
            maxScanRequests = std::max(maxScanRequests, requests);
        }
        // Set anew before each F9. A TFrmCash dialog gets OK clicked and its result returned, and
        // any other dialog is rejected.
        ModalService::script([](QDialog *dialog) {
            auto *cash = qobject_cast<TFrmCash *>(dialog);
            if (!cash)
                return int(QDialog::Rejected);
            cash->btnOK->click();
            return cash->result();
        });
        const qint64 before = data.cn.RequestCount();
        timer.restart();
        till.TakePayment(); // F9
        checkoutMs.push_back(timer.nsecsElapsed() / 1e6);
        // Holds only the latest F9's count, so the printed figure is the last sale's.
        checkoutRequests = data.cn.RequestCount() - before;
        // A total other than 0.0, or any recorded message, counts as a failed sale and ends the
        // run with 1.
        if (till.TotalText() != QLatin1String("0.0") || !messages.texts().isEmpty()) {
            std::fprintf(stderr, "sale %d: %s\n", sale, qPrintable(messages.texts().join('|')));
            return 1;
        }
    }
    till.close();

    // The same statements on the database directly: per scan the item by its
    // code, the item for the lookup and the average cost; per F9 the lines, the
    // header, the audit with its guard, the posting and the points, in one
    // transaction.
    std::vector<double> directScanMs, directCheckoutMs;
    // Walks scanned in the same order as the server run, 20 entries per sale.
    size_t next = 0;
    for (int sale = 0; sale < sales; ++sale) {
        for (int line = 0; line < linesPerSale; ++line) {
            const QString typed = code(scanned[next++]);
            timer.restart();
            query(db, "select ID,BH,PM,GG,DW,JJ,JJJ,JQJ from HP where BH = ?1", typed);
            query(db,
                  "select ID,PM,GG,DW,JJ,JJJ,JHY,JVIP,JQJ,HPHSFSID,TypeName from HP H left join "
                  "Pub_ItemType P on H.HPLBID=P.ItemType where BH = ?1",
                  typed);
            query(db,
                  "select sum(sl*dj)/sum(sl) from Inv_ItemList where flag=1 and hpid = "
                  "(select ID from HP where BH = ?1) and RQ <= 46100 and CKID = 1",
                  typed);
            // As in the server run, each sale's first item is left out of the figures.
            if (line > 0)
                directScanMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        // Sale 3 gives ID 900003 and number PS2026009003, one of each per sale.
        const qint64 id = 900000 + sale;
        const QString number = QStringLiteral("PS2026%1").arg(sale + 9000, 6, 10, QLatin1Char('0'));
        timer.restart();
        // BEGIN IMMEDIATE takes the write lock at once, so the lines, header, audit, posting and
        // points all commit together.
        exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into LSKD(RECID,ZBID,HH,RQ,CKID,HPID,SL,DJ,CBDJ,NSL,DJBH,NZK) "
                           "values ('20260309080507_1',?1,?2,46090,1,?3,1,15,9.5,0,?4,1)",
                           -1,
                           &insert,
                           nullptr);
        const QByteArray numberText = number.toUtf8();
        for (int line = 1; line <= linesPerSale; ++line) {
            sqlite3_bind_int64(insert, 1, id);
            sqlite3_bind_int(insert, 2, line);
            sqlite3_bind_int(insert, 3, 100000 + scanned[sale * linesPerSale + line - 1]);
            sqlite3_bind_text(insert, 4, numberText.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec(db,
             QStringLiteral("insert into LSKDZB(ID,DJBH,RQ,KHID,CKID,YWY,JE,CZY,uFlag,VIPID,NZK) "
                            "values (%1,'%2',46090.3,0,1,'系统管理员',300,'系统管理员',0,1,1)")
                 .arg(id)
                 .arg(number));
        query(db, "select * from LSKDZB where ID = ?1", id);
        exec(db,
             QStringLiteral("update LSKDZB set uFlag=1, AuditName='系统管理员' where ID=%1").arg(id));
        // Posts each of the sale's lines to the ledger with Flag -1, found through the sale number
        // just inserted.
        exec(db,
             QStringLiteral(
                 "insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,NZK,NSL,SL,DJ,CBDJ,JE,"
                 "CustVendID,CKID,F1,YGID) select D.RQ,'PS',-1,M.DJBH,D.HPID,D.HH,D.NZK,D.NSL,D.SL,"
                 "D.DJ,CBDJ,D.SL*D.DJ,M.KHID,M.CKID,M.XSLX,M.YGID from LSKDZB M join LSKD D on "
                 "M.ID=D.ZBID where M.DJBH='%1'")
                 .arg(number));
        exec(db, QStringLiteral("update VIP set iBPile=iBPile+300 where ID=1"));
        exec(db, QStringLiteral("COMMIT"));
        query(db, "select * from LSKDZB where ID = ?1", 0); // the empty till again
        query(db, "select * from LSKD where ZBID = ?1", 0);
        directCheckoutMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);

    const double scanMedian = percentile(scanMs, 0.5), scan95 = percentile(scanMs, 0.95);
    const double directScanMedian = percentile(directScanMs, 0.5);
    // Requests per scan is the total over the 950 measured scans. The maximum is the largest count
    // any single measured scan made.
    std::printf("%zu scans over %d items (after each sale's first item): %.2f requests a scan "
                "(at most %lld)\n",
                scanMs.size(),
                items,
                double(scanRequests) / double(scanMs.size()),
                maxScanRequests);
    std::printf("  time a scan: median %.2f ms, 95th percentile %.2f ms; SQLite directly median "
                "%.3f ms, 95th percentile %.3f ms; ratio of medians %.1f\n",
                scanMedian,
                scan95,
                directScanMedian,
                percentile(directScanMs, 0.95),
                scanMedian / directScanMedian);
    const double checkoutMedian = percentile(checkoutMs, 0.5);
    const double directCheckoutMedian = percentile(directCheckoutMs, 0.5);
    // A ratio above 1 means an F9 through the till took longer than the same statements on SQLite
    // directly.
    std::printf("F9 of a %d-line sale, one server transaction: %lld requests, median %.2f ms, "
                "95th percentile %.2f ms; SQLite directly median %.3f ms; ratio %.1f\n",
                linesPerSale,
                checkoutRequests,
                checkoutMedian,
                percentile(checkoutMs, 0.95),
                directCheckoutMedian,
                checkoutMedian / directCheckoutMedian);
    // The recording service is uninstalled before messages is destroyed at the end of main.
    MessageService::install(nullptr);
    return 0;
}
