// The monthly purchase analysis against a real server, over bills made by
// the real save and audit: per item, supplier or salesman the amounts of the
// months bought in and their sum, returns and unaudited receipts left out,
// nothing for a year without purchases, names with quotes and of full item
// width kept whole, the year as typed, and two clients running it at once
// each reading their own complete table.
#include "ReportBills.h"
#include "client/data/SocketConnection.h"
#include "client/reports/StaticMonthSql.h"

#include <QTest>
#include <cmath>
#include <thread>

namespace {

const ReportBillKind PurchaseReturnBill{
    "frmPurOut",
    "Cgthzb",
    "Cgth",
    "CGTHZB",
    "CGTH",
    "select Z.*, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
    "from CGTHZB Z, GYS K, CK C, SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C "
    "on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where "
    "Z.ID = ",
    " select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG,H.HPHSFSID,TypeName  from "
    "(CGTH M left join HP H on M.HPID=H.ID) left join Pub_ItemType P on H.HPLBID=P.ItemType  "
    "where ZBID = ",
    "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH"};

const QString longName = QStringLiteral("长名货品")
                         + QString(36, QLatin1Char('L')); // 40 characters

// The work table as "keyid|Amount1|…|Amount12|AllAmount", numbers to 6 decimals.
QStringList workTable(TData &data)
{
    std::unique_ptr<DataSet> query(data.NewTmpDataSet(nullptr));
    query->SetProviderName(QStringLiteral("pQryPub"));
    query->SetCommandText(StaticMonthSql::SelectStatement());
    query->Open();
    QStringList rows;
    for (query->First(); !query->Eof(); query->Next()) {
        QStringList values{query->FieldByName(QStringLiteral("keyid"))->AsString().trimmed()};
        QStringList names;
        for (int m = 1; m <= 12; ++m)
            names << QStringLiteral("Amount%1").arg(m);
        names << QStringLiteral("AllAmount");
        for (const QString &name : names) {
            const Field *field = query->FieldByName(name);
            values << (field->IsNull()
                           ? QString()
                           : QString::number(std::round(field->AsFloat() * 1e6) / 1e6, 'g', 15));
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// A row of the work table: key, the amounts of the months given, the sum.
QString row(const QString &key, const QMap<int, QString> &months, const QString &all)
{
    QStringList values{key};
    for (int m = 1; m <= 12; ++m)
        values << months.value(m);
    values << all;
    return values.join(QLatin1Char('|'));
}

} // namespace

class tst_StaticMonthSql : public QObject
{
    Q_OBJECT
private:
    ReportBills s;

    qint64 purchase(const ReportBillKind &kind,
                    QDate date,
                    int item,
                    double quantity,
                    double price,
                    int audits,
                    const QVariantMap &line = {},
                    const QVariantMap &header = {})
    {
        QVariantMap h{{QStringLiteral("GYSID"), 1}, {QStringLiteral("CKID"), 1}};
        h.insert(kind.headerTable == QLatin1String("CGSHZB") ? QStringLiteral("CGLX")
                                                             : QStringLiteral("THLX"),
                 kind.headerTable == QLatin1String("CGSHZB") ? 2 : 1);
        h.insert(header);
        QVariantMap l{{QStringLiteral("HPID"), item},
                      {QStringLiteral("SL"), quantity},
                      {QStringLiteral("DJ"), price}};
        l.insert(line);
        return s.post(kind, date, h, {l}, audits);
    }

    QString value(const QString &sql) { return serverValue(*s.data, sql).toString(); }

    QStringList run(const QString &content, int year)
    {
        try {
            TransactionScope transaction(s.data->cn);
            StaticMonthSql::FillWorkTable(*s.data, StaticMonthSql::KeyExpression(content), year, 1);
            const QStringList rows = workTable(*s.data);
            transaction.Commit();
            return rows;
        } catch (const DataError &e) {
            return {QStringLiteral("<error> ") + e.message()};
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.start());
        QVERIFY(s.setAuditLevels(1));
        QVERIFY(s.data->ExecSQL(
            QStringLiteral(
                "insert into HP (ID, BH, PM, HPLBID, DW) values (9001, 'L9001', '%1', 1, '个')")
                .arg(longName)));
        // Item 1: 2 at 5 in March; 3 at 4 with discount 0.9 and tax 10 % in May.
        QVERIFY(purchase(PurchaseReceiptBill,
                         QDate(2025, 3, 3),
                         1,
                         2,
                         5,
                         1,
                         {},
                         {{QStringLiteral("YWY"), QStringLiteral("王'五")}}));
        QVERIFY(purchase(PurchaseReceiptBill,
                         QDate(2025, 5, 20),
                         1,
                         3,
                         4,
                         1,
                         {{QStringLiteral("NZK"), 0.9}, {QStringLiteral("NSL"), 10}},
                         {{QStringLiteral("YWY"), QStringLiteral("王'五")}}));
        // A return in May and an unaudited receipt in June change nothing.
        QVERIFY(purchase(PurchaseReturnBill, QDate(2025, 5, 25), 1, 1, 5, 1));
        QVERIFY(purchase(PurchaseReceiptBill, QDate(2025, 6, 1), 1, 7, 5, 0));
        // The long-named item from another supplier in December.
        QVERIFY(purchase(PurchaseReceiptBill,
                         QDate(2025, 12, 31),
                         9001,
                         1,
                         1.5,
                         1,
                         {},
                         {{QStringLiteral("GYSID"), 2},
                          {QStringLiteral("YWY"), QStringLiteral("李四")}}));
        // The year before, to be left out.
        QVERIFY(purchase(PurchaseReceiptBill, QDate(2024, 3, 3), 1, 100, 1, 1));
    }

    void figures_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("rows");
        const QString item1 = value(QStringLiteral("select PM from HP where ID = 1"));
        const QString supplier1 = value(QStringLiteral("select MC from GYS where ID = 1"));
        const QString supplier2 = value(QStringLiteral("select MC from GYS where ID = 2"));
        QStringList byItem{row(item1, {{3, "10"}, {5, "11.88"}}, "21.88"),
                           row(longName, {{12, "1.5"}}, "1.5")};
        QStringList bySupplier{row(supplier1, {{3, "10"}, {5, "11.88"}}, "21.88"),
                               row(supplier2, {{12, "1.5"}}, "1.5")};
        std::sort(byItem.begin(), byItem.end());
        std::sort(bySupplier.begin(), bySupplier.end());
        QTest::newRow("货品") << "货品" << byItem;
        QTest::newRow("供应商") << "供应商" << bySupplier;
        QTest::newRow("业务员") << "业务员"
                                << QStringList{row(QStringLiteral("李四"), {{12, "1.5"}}, "1.5"),
                                               row(QStringLiteral("王'五"),
                                                   {{3, "10"}, {5, "11.88"}},
                                                   "21.88")};
    }
    void figures()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, rows);
        QStringList got = run(content, 2025);
        std::sort(got.begin(), got.end());
        QStringList want = rows;
        std::sort(want.begin(), want.end());
        QCOMPARE(got, want);
        // The quantities beside: 2 in March, 3 in May.
        QCOMPARE(value(QStringLiteral("select Qty3 * 10 + Qty5 from rpt_Static_Month where "
                                      "Amount3 = 10")),
                 QStringLiteral("23"));
    }

    void yearWithoutPurchases() { QCOMPARE(run(QStringLiteral("货品"), 1999), QStringList()); }

    void year_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::newRow("four digits") << "2025" << 2025;
        QTest::newRow("blanks around") << " 2025 " << 2025;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "二〇二五" << 0;
        QTest::newRow("fraction") << "2025.5" << 0;
        QTest::newRow("blank inside") << "20 25" << 0;
        QTest::newRow("five digits") << "20250" << 0;
        QTest::newRow("negative") << "-2025" << 0;
        QTest::newRow("statement") << "2025 or 1=1" << 0;
    }
    void year()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QCOMPARE(StaticMonthSql::ParseYear(text), year);
    }

    // The work table is one table of the account set: a run holds it in its
    // transaction from the drop to the read, so a second client's run waits
    // and then makes its own.
    void twoClientsAtOnce()
    {
        QStringList other;
        QString otherError;
        QTemporaryDir otherHome;
        QStringList mine;
        {
            TransactionScope transaction(s.data->cn);
            StaticMonthSql::FillWorkTable(*s.data, QStringLiteral("PM"), 2025, 1);
            std::thread second([&] {
                std::unique_ptr<TData> data = connectedData(otherHome.path(), s.server.port());
                if (!data) {
                    otherError = QStringLiteral("no connection");
                    return;
                }
                try {
                    TransactionScope theirs(data->cn);
                    StaticMonthSql::FillWorkTable(*data, QStringLiteral("GYSMC"), 2025, 1);
                    other = workTable(*data);
                    theirs.Commit();
                } catch (const DataError &e) {
                    otherError = e.message();
                }
            });
            // The second run is under way (waiting for the table) while this
            // one reads.
            QTest::qWait(300);
            mine = workTable(*s.data);
            transaction.Commit();
            second.join();
        }
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(mine.size(), 2);
        QVERIFY(mine.contains(row(longName, {{12, "1.5"}}, "1.5")));
        const QString supplier2 = value(QStringLiteral("select MC from GYS where ID = 2"));
        QCOMPARE(other.size(), 2);
        QVERIFY(other.contains(row(supplier2, {{12, "1.5"}}, "1.5")));
        // The table holds the run that ended last.
        QCOMPARE(workTable(*s.data), other);
    }
};

QTEST_MAIN(tst_StaticMonthSql)
#include "tst_staticmonthsql.moc"
