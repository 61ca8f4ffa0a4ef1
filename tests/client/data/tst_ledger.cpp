// Bill numbers and the stock ledger against a real server: the counter and
// its limits, numbers drawn by two clients at once through two servers over
// one account set (on PostgreSQL: one database), stock quantity, moving
// average and first-in-first-out costs, and the opening-stock booking.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/StockLedger.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

// Each test starts from an empty ledger and an empty counter table, because init clears both
// before every test. All tests share the one client module m_data, which is connected to m_server.
// m_second is used only by the concurrency test, so that two clients reach the same data through
// two servers.
class tst_Ledger : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    // serveDataOf must be called before start, so that this server opens the first server's data
    // folder rather than a data folder of its own.
    ServerFixture m_second; // another server over the same data folder
    // The client's home folder, handed to connectedData; it lives as long as the test object, so
    // the module keeps its folder for every test.
    QTemporaryDir m_home;
    // Created in initTestCase and reset in cleanupTestCase before the message service is
    // uninstalled, so anything the module reports while it closes still reaches the recorder.
    std::unique_ptr<TData> m_data;
    // Installed as the MessageService, so the messages a user would see are recorded here instead;
    // init clears it, so each test sees only its own messages.
    RecordingMessageService m_messages;

    // Runs a statement that must succeed; when ExecSQL returns false, the SQL text itself is the
    // failure message.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }
    QVariant scalar(const QString &sql)
    {
        DataSet *d = m_data->GetTmpDataSet();
        if (!m_data->OpenSQL(d, sql, true) || d->IsEmpty())
            return QVariant();
        const QVariant v = d->Fields().at(0)->Value();
        d->Close();
        return v;
    }
    void ledgerRow(const QString &date,
                   const QString &type,
                   int flag,
                   double sl,
                   double dj,
                   int item = 1,
                   int warehouse = 99)
    {
        // arg(date, type) fills %1 and %2 in one pass. Each later arg replaces the lowest marker
        // left: flag goes to %3, item to %4, sl to %5, dj to both %6, and warehouse to %7. The
        // date is enclosed in # as the statement's date literal.
        exec(QStringLiteral("insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, "
                            "CBDJ, CKID) values "
                            "(#%1#, '%2', %3, 'T', %4, 1, %5, %6, %6, %7)")
                 .arg(date, type)
                 .arg(flag)
                 .arg(item)
                 .arg(sl)
                 .arg(dj)
                 .arg(warehouse));
    }

private Q_SLOTS:
    // The order matters: the second server is pointed at the first one's data before it starts,
    // and the message recorder is installed before the client connects.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        m_second.serveDataOf(m_server);
        QVERIFY2(m_second.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
    }
    void cleanupTestCase()
    {
        // The module goes first, while the recorder is still installed.
        m_data.reset();
        MessageService::install(nullptr);
    }
    // Only the ledger and the counters are cleared; HP keeps its rows, so the tests that read HP's
    // JJ see whatever earlier tests left there.
    void init()
    {
        m_messages.clear();
        exec(QStringLiteral("delete from Inv_ItemList"));
        exec(QStringLiteral("delete from MaxBillNo"));
    }

    // A counter row is keyed by prefix plus year and month, and MaxNo holds the next number to
    // hand out. So drawing 0001 leaves 2, a later day of the same month gets 0002, and a new month
    // starts again at 0001. A bill number is the prefix, then yyyymm, then four digits.
    void billNumbersFollowTheCounter()
    {
        QCOMPARE(NextBillNo(*m_data, QStringLiteral("XS"), QStringLiteral("2025-01-15"), m_data->Tmp),
                 QStringLiteral("XS2025010001"));
        QCOMPARE(scalar(QStringLiteral("select MaxNo from MaxBillNo where TableName='XS202501'"))
                     .toInt(),
                 2);
        QCOMPARE(NextBillNo(*m_data, QStringLiteral("XS"), QStringLiteral("2025-01-31"), m_data->Tmp),
                 QStringLiteral("XS2025010002"));
        QCOMPARE(NextBillNo(*m_data, QStringLiteral("XS"), QStringLiteral("2025-02-01"), m_data->Tmp),
                 QStringLiteral("XS2025020001"));
        QCOMPARE(BillKeyFromNo(QStringLiteral("XS2025010001")), 2025010001);

        // A counter row that already exists with MaxNo 0 still yields 0001 and leaves 2, the same
        // as when no row exists.
        exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('CS202403', 0)"));
        QCOMPARE(NextBillNo(*m_data, QStringLiteral("CS"), QStringLiteral("2024-03-05"), m_data->Tmp),
                 QStringLiteral("CS2024030001"));
        QCOMPARE(scalar(QStringLiteral("select MaxNo from MaxBillNo where TableName='CS202403'"))
                     .toInt(),
                 2);

        // Number 10000 prints as 0000; the next would repeat 0001 and is refused.
        exec(QStringLiteral("update MaxBillNo set MaxNo = 10000 where TableName = 'CS202403'"));
        // Drawing at 10000 advances the counter to 10001. The refused draw that follows leaves it
        // at 10001, as the next check reads.
        QCOMPARE(NextBillNo(*m_data, QStringLiteral("CS"), QStringLiteral("2024-03-05"), m_data->Tmp),
                 QStringLiteral("CS2024030000"));
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 NextBillNo(*m_data,
                                            QStringLiteral("CS"),
                                            QStringLiteral("2024-03-05"),
                                            m_data->Tmp));
        QCOMPARE(scalar(QStringLiteral("select MaxNo from MaxBillNo where TableName='CS202403'"))
                     .toInt(),
                 10001);
        // A date not written as year-month-day cannot give the counter key, so the draw throws
        // instead of writing a counter row.
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 NextBillNo(*m_data,
                                            QStringLiteral("CS"),
                                            QStringLiteral("5 March"),
                                            m_data->Tmp));
    }

    // A key is the digits after the two-letter prefix, read as a number: CS2024030001 gives
    // 2024030001. An empty number gives key 0 and shows the user one format message.
    void billKeys_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("key");
        QTest::addColumn<bool>("message");
        QTest::newRow("purchase receipt")
            << QStringLiteral("CS2024030001") << qint64(2024030001) << false;
        QTest::newRow("stocktake") << QStringLiteral("PD2026010003") << qint64(2026010003) << false;
        QTest::newRow("empty") << QString() << qint64(0) << true;
    }
    void billKeys()
    {
        QFETCH(QString, number);
        QFETCH(qint64, key);
        QFETCH(bool, message);
        QCOMPARE(BillKeyFromNo(number), key);
        // The message list must match exactly, so each valid number shows nothing and the empty
        // number shows exactly one message.
        QCOMPARE(m_messages.texts(),
                 message ? QStringList{QStringLiteral("单号格式错误！")} : QStringList());
    }

    // Unlike the empty number, the new-bill placeholder is not answered with 0 and a message: it
    // throws.
    void aPlaceholderHasNoKey()
    {
        QVERIFY_THROWS_EXCEPTION(DataError, BillKeyFromNo(QString::fromUtf8(NewBillPlaceholder)));
    }

    void prefixesAndPadding()
    {
        // Table names map to the prefixes their bills use; a table without bills, such as HP,
        // gives an empty prefix.
        QCOMPARE(BillPrefix(QStringLiteral("CgshZB")), QStringLiteral("CS"));
        QCOMPARE(BillPrefix(QStringLiteral("SC_PRODUCEORDERZB")), QStringLiteral("OR"));
        QCOMPARE(BillPrefix(QStringLiteral("HP")), QString());
        QCOMPARE(PadNumber(4, 1), QStringLiteral("0001"));
        // PadNumber pads to the width but never cuts a number down: 12345 keeps all five digits at
        // width 4.
        QCOMPARE(PadNumber(4, 12345), QStringLiteral("12345"));
        // A table name carrying a statement separator and further words is refused with DataError
        // before any SQL is built from it.
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 NewKey::MasterRecord(QStringLiteral("HP; drop table HP")));
    }

    // Uses an unposted in-memory row with the key fields ID and BH. On an empty table the row gets
    // ID 1 and BH 0001. Once the table holds ID 12344, the next BH is 12345: one past the largest
    // ID, padded to four digits but not cut. Cancel discards the appended row, and the table is
    // dropped so the next run can create it again.
    void masterRecordKeys()
    {
        DataSet row;
        row.addField(QStringLiteral("ID"), FieldDataType::Integer);
        row.addField(QStringLiteral("BH"), FieldDataType::String, 20);
        row.CreateDataSet();
        row.Append();
        exec(QStringLiteral("create table T_Key (ID integer, BH varchar(20))"));
        AssignMasterRecordKey(*m_data, &row, QStringLiteral("T_Key"));
        QCOMPARE(row.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
        QCOMPARE(row.FieldByName(QStringLiteral("BH"))->AsString(), QStringLiteral("0001"));
        exec(QStringLiteral("insert into T_Key (ID) values (12344)"));
        AssignMasterRecordKey(*m_data, &row, QStringLiteral("T_Key"));
        QCOMPARE(row.FieldByName(QStringLiteral("BH"))->AsString(), QStringLiteral("12345"));
        row.Cancel();
        exec(QStringLiteral("drop table T_Key"));
    }

    // The counter's read and advance are one transaction whose begin takes
    // the account set's writer lock: the lock is the database's (SQLite's
    // file lock, PostgreSQL's advisory lock), so it holds across servers.
    void twoClientsNeverShareANumber()
    {
        // Each client keeps its numbers in a set of its own, so the threads never write to the
        // same set. The failure count is atomic because both threads increment it.
        constexpr int each = 500;
        QSet<QString> numbers[2];
        std::atomic<int> failures{0};
        // Each thread builds its own client, with its own home folder, on one of the two servers.
        // A client that cannot connect counts as a failure, and so does a draw that throws; both
        // are checked on the main thread after the join.
        auto draw = [&](int client) {
            QTemporaryDir home;
            auto data = connectedData(home.path(), (client == 0 ? m_server : m_second).port());
            if (!data) {
                ++failures;
                return;
            }
            for (int i = 0; i < each; ++i) {
                try {
                    numbers[client].insert(NextBillNo(*data,
                                                      QStringLiteral("LS"),
                                                      QStringLiteral("2026-06-01"),
                                                      data->Tmp));
                } catch (const DataError &) {
                    ++failures;
                }
            }
        };
        // Both threads start at once, so their draws on the LS202606 counter interleave; the sets
        // are read only after both joins.
        std::thread first(draw, 0), second(draw, 1);
        first.join();
        second.join();
        // No draw failed, and the union holds all 1000 numbers, so neither client drew a number
        // the other drew. The counter ends at 1001, the next number to hand out.
        QCOMPARE(failures.load(), 0);
        QSet<QString> all = numbers[0];
        all.unite(numbers[1]);
        QCOMPARE(all.size(), 2 * each);
        QCOMPARE(scalar(QStringLiteral("select MaxNo from MaxBillNo where TableName='LS202606'"))
                     .toInt(),
                 2 * each + 1);
    }

    // The count for a day includes everything booked up to the end of that day, whatever its time.
    // On 2026-03-05 that is the 23:00 receipt of 10 and the stocktake line of -3, giving 7; the
    // receipt at 00:00:30 on the 6th first counts on the 6th, giving 10 + 7 - 3 = 14. Item 2 has
    // no lines and reads 0.
    void stockQuantityCountsWholeDays()
    {
        ledgerRow(QStringLiteral("2026-03-05 23:00:00"), QStringLiteral("CS"), 1, 10, 2);
        ledgerRow(QStringLiteral("2026-03-06 00:00:30"), QStringLiteral("CS"), 1, 7, 2);
        ledgerRow(QStringLiteral("2026-03-05 10:00:00"),
                  QStringLiteral("KCPD"),
                  1,
                  -3,
                  2); // counted 3 fewer
        QCOMPARE(StockLedger::StockQuantity(*m_data,
                                            QStringLiteral("1"),
                                            QStringLiteral("2026-03-05"),
                                            QStringLiteral("99"),
                                            m_data->Tmp),
                 7.0);
        QCOMPARE(StockLedger::StockQuantity(*m_data,
                                            QStringLiteral("1"),
                                            QStringLiteral("2026-03-06"),
                                            QStringLiteral("99"),
                                            m_data->Tmp),
                 14.0);
        QCOMPARE(StockLedger::StockQuantity(*m_data,
                                            QStringLiteral("2"),
                                            QStringLiteral("2026-03-06"),
                                            QStringLiteral("99"),
                                            m_data->Tmp),
                 0.0);
    }

    void movingAverageCost()
    {
        // JJ is the item's purchase price in HP, the value the query falls back to.
        const double jj = scalar(QStringLiteral("select JJ from HP where ID = 1")).toDouble();
        // Without receipts: the purchase price; with an empty date: 0 without asking.
        QCOMPARE(StockLedger::MovingAverageCost(*m_data,
                                                QStringLiteral("1"),
                                                QStringLiteral("2026-03-05"),
                                                QStringLiteral("99"),
                                                m_data->Tmp),
                 jj);
        QCOMPARE(StockLedger::MovingAverageCost(*m_data,
                                                QStringLiteral("1"),
                                                QString(),
                                                QStringLiteral("99"),
                                                m_data->Tmp),
                 0.0);
        // Only incoming lines enter the average, and the result is rounded to two decimal places.
        ledgerRow(QStringLiteral("2026-03-01"), QStringLiteral("CS"), 1, 3, 10);
        ledgerRow(QStringLiteral("2026-03-02"), QStringLiteral("CS"), 1, 4, 11);
        ledgerRow(QStringLiteral("2026-03-03"),
                  QStringLiteral("XS"),
                  -1,
                  5,
                  20); // going out: no part of the average
        // (3*10 + 4*11) / 7 = 10.5714… -> 10.57
        QCOMPARE(StockLedger::MovingAverageCost(*m_data,
                                                QStringLiteral("1"),
                                                QStringLiteral("2026-03-05"),
                                                QStringLiteral("99"),
                                                m_data->Tmp),
                 10.57);
    }

    void fifoWalk_data()
    {
        // Layers are listed oldest first. consumed is the quantity already taken from the front,
        // and the result is the average price of the next quantity units. Across two layers: 5
        // left at 2, then 5 at 3, gives 25 / 10 = 2.5. When the layers hold too little, the
        // average covers what they hold: 10*2 + 2*5 = 30 over 12 units gives 2.5.
        QTest::addColumn<QString>("layers"); // quantity@price,...
        QTest::addColumn<double>("consumed");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::newRow("inside the first unconsumed layer")
            << QStringLiteral("10@2,10@3") << 5.0 << 4.0 << 2.0;
        QTest::newRow("across two layers") << QStringLiteral("10@2,10@3") << 5.0 << 10.0 << 2.5;
        QTest::newRow("everything consumed") << QStringLiteral("10@2,10@3") << 20.0 << 3.0 << 0.0;
        QTest::newRow("more than the layers hold")
            << QStringLiteral("10@2,2@5") << 0.0 << 15.0 << 2.5;
    }
    // Parses "quantity@price" entries into Layer values; every entry must contain '@', or
    // parts.at(1) is out of range.
    void fifoWalk()
    {
        QFETCH(QString, layers);
        QFETCH(double, consumed);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QVector<StockLedger::Layer> list;
        for (const QString &layer : layers.split(QLatin1Char(','))) {
            const QStringList parts = layer.split(QLatin1Char('@'));
            list.append({parts.at(0).toDouble(), parts.at(1).toDouble()});
        }
        QCOMPARE(StockLedger::fifoWalk(list, consumed, quantity), price);
    }

    // The arguments go warehouse, date, an empty string, item, then the quantity as text. With no
    // layers the cost is JJ. The layers are then the two CS receipts, 10@2 and 10@3; the KCCS line
    // forms no layer. Consumption is LL 3 plus XS 2, which is 5, since PS is left out. So 4 units
    // fall inside the first layer's remaining 5 at 2.0, and 10 units cost 5*2 + 5*3 over 10, which
    // is 2.5.
    void fifoCostReadsLayersAndConsumption()
    {
        const QString item = QStringLiteral("1"), store = QStringLiteral("99"),
                      day = QStringLiteral("2026-03-10");
        const double jj = scalar(QStringLiteral("select JJ from HP where ID = 1")).toDouble();
        QCOMPARE(StockLedger::FifoCost(
                     *m_data, store, day, QString(), item, QStringLiteral("4"), m_data->Tmp),
                 jj);
        ledgerRow(QStringLiteral("2026-03-01"), QStringLiteral("CS"), 1, 10, 2);
        ledgerRow(QStringLiteral("2026-03-02"),
                  QStringLiteral("KCCS"),
                  1,
                  50,
                  9); // initial stock forms no layer
        ledgerRow(QStringLiteral("2026-03-03"), QStringLiteral("CS"), 1, 10, 3);
        ledgerRow(QStringLiteral("2026-03-04"), QStringLiteral("LL"), -1, 3, 2);
        ledgerRow(QStringLiteral("2026-03-04"), QStringLiteral("XS"), -1, 2, 2);
        ledgerRow(QStringLiteral("2026-03-04"),
                  QStringLiteral("PS"),
                  -1,
                  4,
                  2); // a retail sale consumes no layer
        QCOMPARE(StockLedger::FifoCost(
                     *m_data, store, day, QString(), item, QStringLiteral("4"), m_data->Tmp),
                 2.0);
        QCOMPARE(StockLedger::FifoCost(
                     *m_data, store, day, QString(), item, QStringLiteral("10"), m_data->Tmp),
                 2.5);
    }

    // A key, date or quantity that cannot go into the statement never stops
    // the bill that asked: the query reads 0 and the client's log says why.
    void badInputReadsAsZero_data()
    {
        // query names the function to call, and reason is the text the logged warning must end
        // with.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("reason");
        // Each row breaks exactly one input, and only FifoCost takes a quantity. A warehouse of a
        // single space counts as invalid, just like an empty one.
        const QString day = QStringLiteral("2026-03-10");
        const QString noItem = QStringLiteral("货品“”不是有效的编号");
        QTest::newRow("quantity: empty item") << "StockQuantity"
                                              << "" << day << "99"
                                              << "" << noItem;
        QTest::newRow("quantity: item that is no number") << "StockQuantity"
                                                          << "1 or 1=1" << day << "99"
                                                          << ""
                                                          << "货品“1 or 1=1”不是有效的编号";
        QTest::newRow("quantity: empty warehouse") << "StockQuantity"
                                                   << "1" << day << " "
                                                   << ""
                                                   << "仓库“ ”不是有效的编号";
        QTest::newRow("quantity: no date") << "StockQuantity"
                                           << "1"
                                           << ""
                                           << "99"
                                           << ""
                                           << "“”不是有效的日期";
        QTest::newRow("average: empty item") << "MovingAverageCost"
                                             << "" << day << "99"
                                             << "" << noItem;
        QTest::newRow("average: warehouse that is no number") << "MovingAverageCost"
                                                              << "1" << day << "A1"
                                                              << ""
                                                              << "仓库“A1”不是有效的编号";
        QTest::newRow("average: date that is no date") << "MovingAverageCost"
                                                       << "1"
                                                       << "2026-13-45"
                                                       << "99"
                                                       << ""
                                                       << "“2026-13-45”不是有效的日期";
        QTest::newRow("fifo: empty item") << "FifoCost"
                                          << "" << day << "99"
                                          << "4" << noItem;
        QTest::newRow("fifo: empty warehouse") << "FifoCost"
                                               << "1" << day << ""
                                               << "4"
                                               << "仓库“”不是有效的编号";
        QTest::newRow("fifo: quantity that is no number") << "FifoCost"
                                                          << "1" << day << "99"
                                                          << "ten"
                                                          << "数量“ten”不是有效的数字";
        QTest::newRow("fifo: empty quantity") << "FifoCost"
                                              << "1" << day << "99"
                                              << ""
                                              << "数量“”不是有效的数字";
    }
    void badInputReadsAsZero()
    {
        QFETCH(QString, query);
        QFETCH(QString, item);
        QFETCH(QString, date);
        QFETCH(QString, warehouse);
        QFETCH(QString, quantity);
        QFETCH(QString, reason);
        // Receipts the item has, so a query that ran would not read 0.
        ledgerRow(QStringLiteral("2026-03-01"), QStringLiteral("CS"), 1, 10, 2);
        // QtTest fails the test if no warning matches. The warning must start with the query name
        // and end with the reason, which is escaped so that its characters match literally.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(
                                 QStringLiteral("^%1 按 0 计：.*%2$")
                                     .arg(query, QRegularExpression::escape(reason))));
        // The value starts at -1, so a call that never ran cannot pass for 0.
        double value = -1;
        // Any query name other than the first two falls through to FifoCost.
        if (query == u"StockQuantity")
            value = StockLedger::StockQuantity(*m_data, item, date, warehouse, m_data->Tmp);
        else if (query == u"MovingAverageCost")
            value = StockLedger::MovingAverageCost(*m_data, item, date, warehouse, m_data->Tmp);
        else
            value = StockLedger::FifoCost(*m_data,
                                          warehouse,
                                          date,
                                          QString(),
                                          item,
                                          quantity,
                                          m_data->Tmp);
        QCOMPARE(value, 0.0);
        // The reason goes only to the log: no message is put in front of the user.
        QVERIFY(m_messages.messages.isEmpty()); // nothing in the user's way
    }

    // HP is reset so that only items 1, 2 and 3 carry opening quantities. Items 1 and 2 are in
    // warehouse 3; item 3 has CKID 0. The expected totals show how they are booked. Warehouse 3
    // gets 10*2 + 5*4 = 40. The CKID 0 item is booked under warehouse 1, at 7*1.5 = 10.5. Two
    // headers and three lines result, and items with zero quantity get no line.
    void openingStockIsBookedPerWarehouse()
    {
        exec(QStringLiteral("delete from KCPD"));
        exec(QStringLiteral("delete from KCPDZB"));
        exec(QStringLiteral("update HP set InSL = 0, CKID = null"));
        exec(QStringLiteral("update HP set InSL = 10, JJ = 2, CKID = 3 where ID = 1"));
        exec(QStringLiteral("update HP set InSL = 5, JJ = 4, CKID = 3 where ID = 2"));
        exec(QStringLiteral("update HP set InSL = 7, JJ = 1.5, CKID = 0 where ID = 3"));
        StockLedger::ImportOpeningStock(*m_data);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KCPDZB where uFlag = 1 and BZ = "
                                       "'期初导入' and BillType = 'KCPD'"))
                     .toInt(),
                 2);
        QCOMPARE(scalar(QStringLiteral("select JE from KCPDZB where CKID = 3")).toDouble(), 40.0);
        QCOMPARE(scalar(QStringLiteral("select JE from KCPDZB where CKID = 1")).toDouble(), 10.5);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KCPD")).toInt(), 3);
        QCOMPARE(scalar(QStringLiteral("select max(HH) from KCPD")).toInt(),
                 3); // the line counter runs on
        // Each opening line enters the ledger as incoming (Flag 1, NZK 1, NSL 0), with its cost
        // price equal to its price.
        QCOMPARE(scalar(
                     QStringLiteral(
                         "select count(*) from Inv_ItemList where BillType = 'KCPD' and Flag = 1 "
                         "and NZK = 1 and NSL = 0 and CBDJ = DJ"))
                     .toInt(),
                 3);
        QCOMPARE(scalar(QStringLiteral("select sum(SL*DJ) from Inv_ItemList where CKID = 3"))
                     .toDouble(),
                 40.0);
        // The newest header's DJBH must equal 'PD' followed by that header's own ID.
        QCOMPARE(
            scalar(QStringLiteral(
                       "select count(*) from KCPDZB z where ID = (select max(ID) from KCPDZB) and "
                       "DJBH = 'PD' & z.ID"))
                .toInt(),
            1);
    }

    // The header total starts at 0 and is recomputed from its lines as the sum of SL*DJ: 2*3.5 +
    // 1*0.25 = 7.25.
    void requisitionTotals()
    {
        exec(QStringLiteral("delete from LL"));
        exec(QStringLiteral("delete from LLZB"));
        exec(QStringLiteral("insert into LLZB (ID, DJBH, JE) values (1, 'LL2026010001', 0)"));
        exec(QStringLiteral(
            "insert into LL (ZBID, HH, DJBH, SL, DJ) values (1, 1, 'LL2026010001', 2, 3.5)"));
        exec(QStringLiteral(
            "insert into LL (ZBID, HH, DJBH, SL, DJ) values (1, 2, 'LL2026010001', 1, 0.25)"));
        StockLedger::RecomputeRequisitionTotals(*m_data, m_data->Tmp);
        QCOMPARE(scalar(QStringLiteral("select JE from LLZB where ID = 1")).toDouble(), 7.25);
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_Ledger)
#include "tst_ledger.moc"
