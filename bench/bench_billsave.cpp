// Saving and auditing a purchase receipt of 200 lines through the server
// (the bill number, the lines and the header in one transaction; the audit
// with its ledger rows in another), beside the same statements run in one
// SQLite transaction directly: requests, time and ratio.
#include "BillScenario.h"
#include "client/bills/BillAudit.h"
#include "client/bills/BillSave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

// Lines per bill and rounds per measurement, shared by the server path and the direct path so that
// their medians compare like for like.
constexpr int lines = 200;
constexpr int rounds = 5;

// With five rounds the sort puts the middle time at index 2.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        sqlite3_free(error);
    }
}

// The statements the server runs for one save and one audit, on tables of
// the same shape, in one transaction each.
void direct(sqlite3 *db, int round, double *saveMs, double *auditMs)
{
    QElapsedTimer timer;
    timer.start();
    // Each round gets its own id and bill number, as the unique index on CGSHZB.DJBH requires:
    // round 0 gives 2024070000 and "CS2024070000".
    const qint64 id = 2024070000 + round;
    const QString number = QStringLiteral("CS%1").arg(id);
    // BEGIN IMMEDIATE takes the write lock at the start, so the whole save runs as one write
    // transaction.
    exec(db, "BEGIN IMMEDIATE");
    // The counter is read and then incremented as the first step of the save; exec discards the
    // select's row.
    exec(db, "select MaxNo from MaxBillNo where TableName='CS202407'");
    exec(db, "update MaxBillNo set MaxNo = MaxNo + 1 where TableName = 'CS202407'");
    sqlite3_stmt *insert = nullptr;
    // One insert is prepared per round and rebound for each line, and the preparing counts toward
    // the save time.
    sqlite3_prepare_v2(db,
                       "insert into CGSH(ZBID,HH,RQ,DJBH,CKID,HPID,SL,DJ,NSL,NZK) "
                       "values (?,?,45474,?,1,?,?,2.5,0,1)",
                       -1,
                       &insert,
                       nullptr);
    const QByteArray numberText = number.toUtf8();
    // Each line uses the same values as the server-side addLine call: product 1 + line % 16,
    // quantity line, price 2.5.
    for (int line = 1; line <= lines; ++line) {
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int(insert, 2, line);
        sqlite3_bind_text(insert, 3, numberText.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, 1 + line % 16);
        sqlite3_bind_double(insert, 5, line);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // JE is the bill total: quantities 1 to 200 at a price of 2.5 sum to 2.5 × 20100 = 50250.
    exec(db,
         QStringLiteral("insert into CGSHZB(ID,DJBH,RQ,JE,uFlag,GYSID,CKID,CGLX) values "
                        "(%1,'%2',45474,50250,0,1,1,2)")
             .arg(id)
             .arg(number)
             .toUtf8()
             .constData());
    exec(db, "COMMIT");
    *saveMs = timer.nsecsElapsed() / 1e6;

    // The audit is timed apart from the save, as on the server path, where BillAudit is timed
    // apart from BillSave.
    timer.restart();
    exec(db, "BEGIN IMMEDIATE");
    exec(db, QStringLiteral("select * from CGSHZB where ID=%1").arg(id).toUtf8().constData());
    exec(db,
         QStringLiteral("update CGSHZB set uFlag=1, AuditName='系统管理员' where ID=%1")
             .arg(id)
             .toUtf8()
             .constData());
    // The ledger rows come from joining header and lines on the bill number, one per line, so 200
    // per audit.
    exec(db,
         QStringLiteral("insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,NZK,NSL,SL,DJ,"
                        "CBDJ,JE,CustVendID,CKID,F1,YGID) select D.RQ,'CS',1,M.DJBH,D.HPID,D.HH,"
                        "D.NZK,D.NSL,D.SL,D.DJ,D.DJ,D.SL*D.DJ,M.GYSID,M.CKID,M.CGLX,M.YGID from "
                        "CGSHZB M join CGSH D on M.ID=D.ZBID where M.DJBH='%1'")
             .arg(number)
             .toUtf8()
             .constData());
    exec(db, "COMMIT");
    *auditMs = timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BillScenario s;
    if (!s.start()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    s.settings = TBillSettings{1, false, true, QStringLiteral("系统管理员")};

    std::vector<double> saveMs, auditMs, directSave, directAudit;
    qint64 saveRequests = 0, auditRequests = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round builds and saves a new bill in a fresh context.
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill, QDate(2024, 6, 10), true);
        for (int line = 1; line <= lines; ++line)
            s.addLine(bill, 1 + line % 16, line, 2.5);
        // Requests are counted as differences of the connection's counter; only the last round's
        // counts are printed.
        qint64 before = s.data->cn.RequestCount();
        QElapsedTimer timer;
        timer.start();
        // A save or audit that does not answer Done stops the bench and prints the messages joined
        // by "|".
        if (BillSave(*s.data, bill, s.settings, s.messages).Execute() != BillOutcome::Done) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(s.messages.texts().join('|')));
            return 1;
        }
        saveMs.push_back(timer.nsecsElapsed() / 1e6);
        saveRequests = s.data->cn.RequestCount() - before;
        before = s.data->cn.RequestCount();
        timer.restart();
        if (BillAudit(*s.data, bill, s.settings, s.messages).Audit(false) != BillOutcome::Done) {
            std::fprintf(stderr, "audit failed: %s\n", qPrintable(s.messages.texts().join('|')));
            return 1;
        }
        auditMs.push_back(timer.nsecsElapsed() / 1e6);
        auditRequests = s.data->cn.RequestCount() - before;
    }
    // The scenario's check runs once after all rounds, and any finding fails the bench before the
    // direct path is measured.
    const QString findings = s.check();
    if (!findings.isEmpty()) {
        std::fprintf(stderr, "check: %s\n", qPrintable(findings));
        return 1;
    }

    // The same tables on a database of their own (NOCASE stands in for the
    // server's Chinese collation, which plain SQLite does not know).
    QTemporaryDir folder;
    sqlite3 *db = nullptr;
    // The direct path uses a fresh database in a temporary folder, kept apart from the server's.
    sqlite3_open(folder.filePath(QStringLiteral("direct.db")).toUtf8().constData(), &db);
    // WAL journal mode is set before the tables are made.
    exec(db, "PRAGMA journal_mode=WAL");
    // Creates only the columns the direct statements use, with indexes on the header's bill
    // number, the lines' header id and the ledger's bill number.
    exec(db,
         "create table MaxBillNo(TableName VARCHAR(20) PRIMARY KEY, MaxNo INTEGER);"
         "insert into MaxBillNo values ('CS202407', 1);"
         "create table CGSHZB(ID INTEGER PRIMARY KEY, DJBH VARCHAR(12) COLLATE NOCASE, RQ DATETIME,"
         " JE FLOAT, uFlag INTEGER, AuditName VARCHAR(20), GYSID INTEGER, CKID INTEGER,"
         " CGLX INTEGER, YGID INTEGER);"
         "create unique index ux_CGSHZB_DJBH on CGSHZB(DJBH);"
         "create table CGSH(RECID VARCHAR(25), ZBID INTEGER, HH INTEGER, RQ DATETIME,"
         " DJBH VARCHAR(14) COLLATE NOCASE, CKID INTEGER, HPID INTEGER, SL FLOAT, DJ FLOAT,"
         " NSL FLOAT, NZK FLOAT);"
         "create index ix_CGSH_ZBID on CGSH(ZBID, HH);"
         "create table Inv_ItemList(ID INTEGER PRIMARY KEY AUTOINCREMENT, RQ DATETIME,"
         " BillType VARCHAR(20), Flag INTEGER, DJBH VARCHAR(12) COLLATE NOCASE, HPID INTEGER,"
         " HH INTEGER, NZK FLOAT, NSL FLOAT, SL FLOAT, DJ FLOAT, CBDJ FLOAT, JE FLOAT,"
         " CustVendID INTEGER, CKID INTEGER, F1 INTEGER, YGID INTEGER, RefSL FLOAT DEFAULT 0);"
         "create index ix_Inv_ItemList_DJBH on Inv_ItemList(DJBH, HH);");
    for (int round = 0; round < rounds; ++round) {
        double save = 0, audit = 0;
        direct(db, round, &save, &audit);
        directSave.push_back(save);
        directAudit.push_back(audit);
    }
    sqlite3_close(db);

    // Each ratio is the server median divided by the direct median.
    const double cs = median(saveMs), ds = median(directSave);
    const double ca = median(auditMs), da = median(directAudit);
    std::printf("save of a %d-line bill   %3lld requests  %8.2f ms   sqlite directly %7.2f ms   "
                "ratio %6.1f\n",
                lines,
                saveRequests,
                cs,
                ds,
                cs / ds);
    std::printf("audit of a %d-line bill  %3lld requests  %8.2f ms   sqlite directly %7.2f ms   "
                "ratio %6.1f\n",
                lines,
                auditRequests,
                ca,
                da,
                ca / da);
    return 0;
}
