// The shared utilities: the reference check before deletes and the look-ups
// against a real server, date conditions that must include the whole last day,
// the date-range choosers and the default range of the settings file, decimal
// rounding, and the conversions that put numbers into SQL text.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/DateRanges.h"
#include "client/data/MessageService.h"
#include "client/data/ReferenceCheck.h"
#include "client/data/SharedUtilities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Icon = MessageService::Icon;

namespace {

// Expected warning texts for a refused delete: inUse is the general one, while departments and
// user groups each have their own text naming the tables that may hold a reference.
const QString inUse = QStringLiteral("该数据已被引用,不能删除！");
const QString deptInUse = QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！");
const QString groupInUse = QStringLiteral("用户组被【用户管理】引用,不能删除！");

// Builds a fixed UTC date-time so expected and computed values in the range tests compare equal
// whatever the machine's local zone is; the time parts default to zero, giving midnight.
QDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s, ms), Qt::UTC);
}

} // namespace

// A component with a text, as an edit or a report label has.
class TextHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER m_text)
public:
    using QObject::QObject;
    // The MEMBER property exposes this field as the "text" property through Qt's property system
    // without accessors, which is what SetComponentText is tested against below.
    QString m_text;
};

class tst_Utilities : public QObject
{
    Q_OBJECT
private:
    // The server fixture is started once in initTestCase and serves every lookup, reference check
    // and SQL round trip in this class.
    ServerFixture m_server;
    // Home directory handed to connectedData; it lives as long as the test object, so the
    // connection's files stay in place for all rows.
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    // Captures every message shown through MessageService once installed, so rows can assert the
    // exact text, caption and icon, or that nothing was shown.
    RecordingMessageService m_messages;

    // Runs each ";"-separated statement on its own and fails the row naming the statement that
    // failed; SkipEmptyParts makes an empty setup or cleanup string run nothing, and no statement
    // may contain a ";" inside a literal.
    void exec(const QString &statements)
    {
        for (const QString &sql : statements.split(u';', Qt::SkipEmptyParts))
            QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql));
    }
    // Collects the first column of every row of sql through the shared temporary data set, for
    // comparing query results as plain strings.
    QStringList ids(const QString &sql)
    {
        QStringList list;
        FillListFromSQL(list, sql, m_data->Tmp);
        return list;
    }

private Q_SLOTS:
    // The server must be up before connectedData can reach its port, and the recording service is
    // installed first so that messages from any later call land in m_messages.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
    }
    // The data module is released before the service is uninstalled, so anything it reports while
    // closing still has a receiver.
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }
    // Clears recorded messages before every row, so per-row message counts start at zero.
    void init() { m_messages.clear(); }

    // Each row inserts one referencing record, runs the check, then deletes that record again, so
    // rows don't see each other's data; the rows also show that kind names match in any case
    // ("DEPT", "dept", "Dept").
    void checkReferences_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("setup"); // statements separated by ";"
        QTest::addColumn<QString>("cleanup");
        QTest::addColumn<QString>("message"); // empty: not referenced

        QTest::newRow("department of a warehouse")
            << "DEPT"
            << "901"
            << "insert into CK (ID, MC, BMID) values (901, 'x', 901)"
            << "delete from CK where ID = 901" << deptInUse;
        // A department counts as referenced when its key appears as text in a group's gMemo
        // column, not only in numeric columns.
        QTest::newRow("department in a group's gMemo")
            << "dept"
            << "902"
            << "insert into AppUserGroup (ID, gName, gMemo) values (901, 'G1', '902')"
            << "delete from AppUserGroup where ID = 901" << deptInUse;
        QTest::newRow("department as a group's bmid")
            << "Dept"
            << "903"
            << "insert into AppUserGroup (ID, gName, bmid) values (902, 'G2', 903)"
            << "delete from AppUserGroup where ID = 902" << deptInUse;
        // The key " 904 " has blanks around it and still matches BMID 904, so keys are trimmed
        // before use.
        QTest::newRow("department of an employee")
            << "DEPT"
            << " 904 "
            << "insert into YG (ID, XM, BMID) values (901, 'y', 904)"
            << "delete from YG where ID = 901" << deptInUse;
        QTest::newRow("department referenced nowhere") << "DEPT"
                                                       << "905"
                                                       << ""
                                                       << ""
                                                       << "";

        // For groups the key is a name, not a number; a user's gName may hold several names
        // separated by commas.
        QTest::newRow("group naming a user")
            << "YHZ"
            << "采购组"
            << "insert into AppUser (ID, uCode, gName) values (901, 'u1', '采购组')"
            << "delete from AppUser where ID = 901" << groupInUse;
        // A group stays while any user names it, also among other groups.
        QTest::newRow("first of a user's two groups")
            << "YHZ"
            << "采购组"
            << "insert into AppUser (ID, uCode, gName) values (902, 'u2', '采购组,仓管组')"
            << "delete from AppUser where ID = 902" << groupInUse;
        QTest::newRow("group among a user's two groups")
            << "yhz"
            << "仓管组"
            << "insert into AppUser (ID, uCode, gName) values (902, 'u2', '采购组,仓管组')"
            << "delete from AppUser where ID = 902" << groupInUse;
        QTest::newRow("middle of a user's three groups")
            << "YHZ"
            << "仓管组"
            << "insert into AppUser (ID, uCode, gName) values (902, 'u2', '采购组,仓管组,财务组')"
            << "delete from AppUser where ID = 902" << groupInUse;
        // Matching is by whole comma-separated name: "仓管组" is not found inside "总仓管组", nor is "仓管"
        // inside "仓管组", so neither row counts as referenced.
        QTest::newRow("group whose name only ends another's")
            << "YHZ"
            << "仓管组"
            << "insert into AppUser (ID, uCode, gName) values (902, 'u2', '采购组,总仓管组')"
            << "delete from AppUser where ID = 902"
            << "";
        QTest::newRow("group whose name only begins another's")
            << "YHZ"
            << "仓管"
            << "insert into AppUser (ID, uCode, gName) values (903, 'u3', '采购组,仓管组')"
            << "delete from AppUser where ID = 903"
            << "";
        // The key contains a quote and differs in case from the stored 'o''neil', and still counts
        // as referenced, so the name is quoted for SQL and compared without regard to case.
        QTest::newRow("group name with a quote")
            << "YHZ"
            << "O'Neil"
            << "insert into AppUser (ID, uCode, gName) values (904, 'u4', 'o''neil')"
            << "delete from AppUser where ID = 904" << groupInUse;
        QTest::newRow("group naming nobody") << "YHZ"
                                             << "无人组"
                                             << ""
                                             << ""
                                             << "";

        // An item is checked against several tables: a purchase receipt, a retail sale and the
        // stock ledger each keep it from being deleted on their own.
        QTest::newRow("item on a purchase receipt")
            << "HP"
            << "9001"
            << "insert into CGSH (ZBID, HPID) values (9001, 9001)"
            << "delete from CGSH where ZBID = 9001" << inUse;
        QTest::newRow("item only on a retail sale")
            << "HP"
            << "9002"
            << "insert into LSKD (ZBID, HPID) values (9002, 9002)"
            << "delete from LSKD where ZBID = 9002" << inUse;
        QTest::newRow("item only in the stock ledger")
            << "HP"
            << "9003"
            << "insert into Inv_ItemList (HPID, CKID) values (9003, 9003)"
            << "delete from Inv_ItemList where HPID = 9003" << inUse;
        QTest::newRow("item used nowhere") << "HP"
                                           << "9004"
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("category of an item") << "ItemType"
                                             << "9006"
                                             << "insert into HP (ID, HPLBID) values (9005, 9006)"
                                             << "delete from HP where ID = 9005" << inUse;
        QTest::newRow("customer of a sale") << "Cust"
                                            << "9008"
                                            << "insert into XSKDZB (ID, KHID) values (9007, 9008)"
                                            << "delete from XSKDZB where ID = 9007" << inUse;
        QTest::newRow("supplier of a purchase return")
            << "PUR"
            << "9010"
            << "insert into CGTHZB (ID, GYSID) values (9009, 9010)"
            << "delete from CGTHZB where ID = 9009" << inUse;
        QTest::newRow("area of a supplier") << "DQ"
                                            << "9012"
                                            << "insert into GYS (ID, DQID) values (9011, 9012)"
                                            << "delete from GYS where ID = 9011" << inUse;
        QTest::newRow("warehouse of a transfer")
            << "CK"
            << "9013"
            << "insert into CKDBZB (ID, DRCID) values (9013, 9013)"
            << "delete from CKDBZB where ID = 9013" << inUse;
        QTest::newRow("warehouse used nowhere") << "CK"
                                                << "9014"
                                                << ""
                                                << ""
                                                << "";
    }
    // Cleanup runs before any comparison, so a failing row still removes the record it inserted.
    void checkReferences()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, setup);
        QFETCH(QString, cleanup);
        QFETCH(QString, message);
        exec(setup);
        const bool referenced = CheckReferences(*m_data, kind, key);
        exec(cleanup);
        // An empty expected message means the key is free: the check then returns false and must
        // show nothing; otherwise it returns true and shows exactly one warning.
        QCOMPARE(referenced, !message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(m_messages.messages.isEmpty());
        } else {
            QCOMPARE(m_messages.messages.size(), 1);
            QCOMPARE(m_messages.messages.at(0).text, message);
            QCOMPARE(m_messages.messages.at(0).caption, QStringLiteral("资料删除失败"));
            QCOMPARE(m_messages.messages.at(0).icon, Icon::Warning);
        }
        // The first temporary data set handed out afterwards is still "TMP0", showing that the
        // check gave back the one it borrowed.
        QCOMPARE(m_data->GetTmpDataSet()->objectName(),
                 QStringLiteral("TMP0")); // given back to the pool
    }

    // Bad input is refused in two ways: a blank key shows an error message and throws AbortError,
    // while a non-numeric key for a numeric kind, a quote in a department key, or an unknown kind
    // throws DataError without showing anything.
    void checkReferencesRefusesBadInput()
    {
        QVERIFY_THROWS_EXCEPTION(AbortError,
                                 CheckReferences(*m_data,
                                                 QStringLiteral("HP"),
                                                 QStringLiteral("  ")));
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("请选择网格内一条记录！")});
        QCOMPARE(m_messages.messages.at(0).caption, QStringLiteral("资料删除"));
        QCOMPARE(m_messages.messages.at(0).icon, Icon::Error);
        // Cleared here so that the check at the end covers only the three DataError calls.
        m_messages.clear();
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 CheckReferences(*m_data,
                                                 QStringLiteral("HP"),
                                                 QStringLiteral("1 or 1=1")));
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 CheckReferences(*m_data,
                                                 QStringLiteral("DEPT"),
                                                 QStringLiteral("1'")));
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 CheckReferences(*m_data,
                                                 QStringLiteral("VIP"),
                                                 QStringLiteral("1")));
        QVERIFY(m_messages.messages.isEmpty());
    }

    // LookupValue returns the first column of the first row; with no row, the result depends on
    // the column's type, as the cases below show.
    void lookups()
    {
        QCOMPARE(LookupValue(*m_data, QStringLiteral("select MC from BM where ID = 3")),
                 QVariant(QStringLiteral("采购部")));
        // A text column with no matching row gives an empty QString rather than an invalid
        // QVariant.
        const QVariant noText = LookupValue(*m_data,
                                            QStringLiteral("select MC from BM where ID = -1"));
        QCOMPARE(noText.typeId(), int(QMetaType::QString));
        QCOMPARE(noText.toString(), QString());
        // A numeric column with no row gives a valid value that converts to 0.
        QCOMPARE(LookupValue(*m_data, QStringLiteral("select ID from BM where ID = -1")).toDouble(),
                 0.0);
        QVERIFY(LookupValue(*m_data, QStringLiteral("select ID from BM where ID = -1")).isValid());
        QVERIFY(
            LookupValue(*m_data, QStringLiteral("select ZT from Pub_ItemType where ItemType = -1"))
                .isValid());
        // A date column (RQ) with no row is the one case here that gives an invalid QVariant.
        QVERIFY(
            !LookupValue(*m_data, QStringLiteral("select RQ from CGSHZB where ID = -1")).isValid());
        QVERIFY_THROWS_EXCEPTION(DataError,
                                 LookupValue(*m_data, QStringLiteral("select * from NoSuchTable")));

        // The doubled quote stores the name with a single quote, and the lookup by name must quote
        // it the same way to find key 901; an unknown name gives an empty string.
        exec(QStringLiteral(
            "insert into Pub_ItemType (ItemType, TypeName) values (901, '老王''s 类')"));
        QCOMPARE(ItemTypeKeyByName(*m_data, QStringLiteral("老王's 类")), QStringLiteral("901"));
        QCOMPARE(ItemTypeKeyByName(*m_data, QStringLiteral("没有的类")), QString());
        exec(QStringLiteral("delete from Pub_ItemType where ItemType = 901"));

        // The list is seeded with "old" to show that FillListFromSQL replaces its contents instead
        // of appending.
        QStringList list{QStringLiteral("old")};
        FillListFromSQL(list, QStringLiteral("select MC from CK order by ID desc"), m_data->Tmp);
        QCOMPARE(list, (QStringList{"退货仓", "城东仓", "门市仓", "总仓"}));
        // The shared data set is left closed after filling, so the next user starts from an
        // inactive set.
        QVERIFY(!m_data->Tmp->Active());
    }

    // Expected serials are day counts in which 45352 is 2024-03-01; the fraction .99998842592 is
    // 86399/86400, the last whole second of that day.
    void dayEndSerial_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("serial"); // empty: not a date
        QTest::newRow("date") << "2024-03-01"
                              << "45352.99998842592";
        // Any time of day in the text is dropped, and a one-digit month and day are accepted.
        QTest::newRow("time ignored, short month") << "2024-3-1 08:30"
                                                   << "45352.99998842592";
        QTest::newRow("slashes") << "2024/03/01"
                                 << "45352.99998842592";
        // A day that doesn't exist in the calendar is refused just like text that isn't a date.
        QTest::newRow("no such day") << "2024-02-30"
                                     << "";
        QTest::newRow("not a date") << "45352"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dayEndSerial()
    {
        QFETCH(QString, text);
        QFETCH(QString, serial);
        if (serial.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DataError, DayEndSerial(text));
            return;
        }
        QCOMPARE(DayEndSerial(text), serial);
    }

    // Rows of T_Days sit one second before, at the start of, at the end of, and one second after
    // 2024-03-01, so each condition must take all of its last day and nothing past it.
    void dateRangeConditionIncludesTheWholeLastDay_data()
    {
        QTest::addColumn<bool>("withFrom");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("rows");
        // For 2024-03-01 to 2024-03-01 the condition becomes ">=45352" and "<=45352.99998842592",
        // so row 3 at 23:59:59 is in and row 4 at midnight of March 2 is out.
        QTest::newRow("one day") << true << QDate(2024, 3, 1) << QDate(2024, 3, 1)
                                 << " and M.RQ >=45352 and M.RQ <=45352.99998842592"
                                 << QStringList{"2", "3"};
        // Without a lower bound only the "<=" part is written, so row 1 of February 29 is included
        // too.
        QTest::newRow("without from")
            << false << QDate() << QDate(2024, 3, 1) << " and M.RQ <=45352.99998842592"
            << QStringList{"1", "2", "3"};
        // The leap day 2024-02-29 is serial 45351, one below March 1.
        QTest::newRow("leap day to next day")
            << true << QDate(2024, 2, 29) << QDate(2024, 3, 2)
            << " and M.RQ >=45351 and M.RQ <=45353.99998842592" << QStringList{"1", "2", "3", "4"};
    }
    void dateRangeConditionIncludesTheWholeLastDay()
    {
        QFETCH(bool, withFrom);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, condition);
        QFETCH(QStringList, rows);
        // The table is created on the server only once for all data rows; static keeps the flag
        // across the calls that QTest makes per row.
        static bool created = false;
        if (!created) {
            exec(
                QStringLiteral("create table T_Days (ID integer not null primary key, RQ datetime);"
                               "insert into T_Days values (1, #2024-02-29 23:59:59#);"
                               "insert into T_Days values (2, #2024-03-01 00:00:00#);"
                               "insert into T_Days values (3, #2024-03-01 23:59:59#);"
                               "insert into T_Days values (4, #2024-03-02 00:00:00#)"));
            created = true;
        }
        QCOMPARE(DateRangeCondition(withFrom, from, to), condition);
        QCOMPARE(ids(QStringLiteral("select ID from T_Days M where 1=1") + condition
                     + QStringLiteral(" order by ID")),
                 rows);
        // Asking for a lower bound but passing an invalid from-date is refused.
        QVERIFY_THROWS_EXCEPTION(DataError, DateRangeCondition(true, QDate(), to));
    }

    void dateRangeByName_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        const QDateTime jan15 = at(2025, 1, 15, 10, 30);
        // In January the previous month wraps to December of the year before; ends run to
        // 23:59:59.999 of their last day.
        QTest::newRow("上月 in January")
            << "上月" << jan15 << at(2024, 12, 1) << at(2024, 12, 31, 23, 59, 59, 999);
        // "今天" returns now unchanged, time of day included, for both ends.
        QTest::newRow("今天") << "今天" << jan15 << jan15 << jan15;
        // Two days before 2024-03-01 in a leap year is February 28, and the time 09:00 is kept.
        QTest::newRow("前天 across a month")
            << "前天" << at(2024, 3, 1, 9) << at(2024, 2, 28, 9) << at(2024, 2, 28, 9);
        // Weeks start on Monday: a Sunday, 2024-03-10, belongs to the week beginning 2024-03-04.
        QTest::newRow("本周 on a Sunday")
            << "本周" << at(2024, 3, 10, 22) << at(2024, 3, 4) << at(2024, 3, 10, 23, 59, 59, 999);
        // 2025-01-01 is a Wednesday; its week starts 2024-12-30, so the week before runs
        // 2024-12-23 to 2024-12-29.
        QTest::newRow("上周 across a year end")
            << "上周" << at(2025, 1, 1) << at(2024, 12, 23) << at(2024, 12, 29, 23, 59, 59, 999);
        QTest::newRow("本月 leap February")
            << "本月" << at(2024, 2, 10) << at(2024, 2, 1) << at(2024, 2, 29, 23, 59, 59, 999);
        QTest::newRow("上年") << "上年" << jan15 << at(2024, 1, 1)
                              << at(2024, 12, 31, 23, 59, 59, 999);
        // An unknown name returns false and leaves both outputs as they were, here invalid.
        QTest::newRow("unknown: unchanged") << "请选择" << jan15 << QDateTime() << QDateTime();
    }
    void dateRangeByName()
    {
        QFETCH(QString, period);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QDateTime gotFrom;
        QDateTime gotTo;
        // The return value tells whether the name was known, which the data rows encode as a valid
        // expected from-date.
        QCOMPARE(DateRangeByName(period, gotFrom, gotTo, now), from.isValid());
        QCOMPARE(gotFrom, from);
        QCOMPARE(gotTo, to);
    }

    // The choice is read from ItemIndex in section [CurrentWork] of System/SystemSet.ini under the
    // home directory; the return value is that choice.
    void defaultDateRange_data()
    {
        QTest::addColumn<QString>("settings"); // empty: no file
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("choice");
        const QDate mar10(2024, 3, 10);
        // Without a settings file the choice is 0 and both ends become today.
        QTest::newRow("no file") << "" << mar10 << mar10 << mar10 << 0;
        QTest::newRow("month, leap February")
            << "ItemIndex=1" << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29) << 1;
        // Day=7 reaches back seven days: 2024-03-10 minus 7 is 2024-03-03.
        QTest::newRow("last 7 days")
            << "ItemIndex=2\r\nDay=7" << mar10 << QDate(2024, 3, 3) << mar10 << 2;
        // The period starts on day KJQJ of this month, or of the previous one when today is before
        // that day, and ends one month later less a day: 10 < 26 gives 2024-02-26, plus a month
        // 2024-03-26, less a day 2024-03-25.
        QTest::newRow("period from the 26th")
            << "ItemIndex=3\r\nKJQJ=26" << mar10 << QDate(2024, 2, 26) << QDate(2024, 3, 25) << 3;
        QTest::newRow("period from the 26th across a year end")
            << "ItemIndex=3\r\nKJQJ=26" << QDate(2025, 1, 10) << QDate(2024, 12, 26)
            << QDate(2025, 1, 25) << 3;
        // Day 31 doesn't exist in February 2024, so the start is clamped to the 29th; 2024-02-29
        // plus a month is 2024-03-29, less a day 2024-03-28.
        QTest::newRow("period from the 31st after a leap February")
            << "ItemIndex=3\r\nKJQJ=31" << mar10 << QDate(2024, 2, 29) << QDate(2024, 3, 28) << 3;
        QTest::newRow("period from the 1st")
            << "ItemIndex=3\r\nKJQJ=1" << mar10 << QDate(2024, 3, 1) << QDate(2024, 3, 31) << 3;
        // Choice 4 returns the current calendar month.
        QTest::newRow("no date restriction")
            << "ItemIndex=4" << mar10 << QDate(2024, 3, 1) << QDate(2024, 3, 31) << 4;
        // An unknown choice is returned as read, and the sentinel dates pass through untouched.
        QTest::newRow("unknown choice: unchanged")
            << "ItemIndex=7" << mar10 << QDate(2000, 1, 1) << QDate(2000, 1, 2) << 7;
    }
    void defaultDateRange()
    {
        QFETCH(QString, settings);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, choice);
        QTemporaryDir home;
        if (!settings.isEmpty()) {
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("System")));
            QFile file(home.filePath(QStringLiteral("System/SystemSet.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                (QStringLiteral("[CurrentWork]\r\n") + settings + QStringLiteral("\r\n")).toUtf8());
        }
        // Sentinel values that no row expects except the unknown-choice row, so untouched outputs
        // can be told apart from written ones.
        QDate gotFrom(2000, 1, 1);
        QDate gotTo(2000, 1, 2);
        QCOMPARE(DefaultDateRange(home.path(), gotFrom, gotTo, today), choice);
        QCOMPARE(gotFrom, from);
        QCOMPARE(gotTo, to);
    }

    void monthStartAndEnd_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("leap February")
            << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("February") << QDate(2023, 2, 28) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        // 1900 is divisible by 100 but not by 400, so its February has 28 days; 2000 is divisible
        // by 400 and has 29.
        QTest::newRow("1900 is no leap year")
            << QDate(1900, 2, 15) << QDate(1900, 2, 1) << QDate(1900, 2, 28);
        QTest::newRow("2000 is") << QDate(2000, 2, 1) << QDate(2000, 2, 1) << QDate(2000, 2, 29);
        QTest::newRow("December") << QDate(2024, 12, 31) << QDate(2024, 12, 1)
                                  << QDate(2024, 12, 31);
    }
    void monthStartAndEnd()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QCOMPARE(MonthStart(date), start);
        QCOMPARE(MonthEnd(date), end);
        // An invalid date has no month end and is refused.
        QVERIFY_THROWS_EXCEPTION(DataError, MonthEnd(QDate()));
    }

    void roundTo_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        // Rounding is half away from zero on the decimal value: 2.5 gives 3 and -0.5 gives -1.
        QTest::addColumn<QString>("rounded"); // exactly this double
        QTest::newRow("2.345") << 2.345 << 2 << "2.35";
        QTest::newRow("-2.345") << -2.345 << 2 << "-2.35";
        // 1.005 as a double lies just below 1.005, yet rounds up to 1.01, so the result follows
        // the decimal text, not the binary value.
        QTest::newRow("1.005") << 1.005 << 2 << "1.01";
        QTest::newRow("0.5") << 0.5 << 0 << "1";
        QTest::newRow("2.5") << 2.5 << 0 << "3";
        QTest::newRow("-0.5") << -0.5 << 0 << "-1";
        QTest::newRow("just below a half") << 2.3449999 << 2 << "2.34";
        // Rounding 9.995 to two digits carries through every digit to 10.
        QTest::newRow("carry") << 9.995 << 2 << "10";
        // Negative digit counts are treated as zero, so 1234.5 rounds to 1235.
        QTest::newRow("negative digits as none") << 1234.5 << -1 << "1235";
        QTest::newRow("tiny") << 0.0000001 << 2 << "0";
    }
    void roundTo()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, rounded);
        // ShortestDecimal gives the shortest text that reads back as the same double, so comparing
        // text checks the exact value.
        QCOMPARE(ShortestDecimal(RoundTo(value, digits)), rounded);
    }

    void chineseNumeral_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::addColumn<QString>("numeral");
        QTest::newRow("1") << "1"
                           << "一";
        QTest::newRow("3") << "3"
                           << "三";
        QTest::newRow("9") << "9"
                           << "九";
        // Only a single ASCII digit 1 to 9 is converted; anything else, including "0", several
        // digits, a sign or a full-width digit, gives "0".
        QTest::newRow("0") << "0"
                           << "0";
        QTest::newRow("10") << "10"
                            << "0";
        QTest::newRow("100.5") << "100.5"
                               << "0";
        QTest::newRow("-3") << "-3"
                            << "0";
        QTest::newRow("full-width 3") << "３"
                                      << "0";
        QTest::newRow("empty") << ""
                               << "0";
    }
    void chineseNumeral()
    {
        QFETCH(QString, digit);
        QFETCH(QString, numeral);
        QCOMPARE(ChineseNumeral(digit), numeral);
    }

    void isZeroText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("zero");
        // Thousands separators are ignored when reading the number, so "0,000.00" is zero while
        // "1,000" isn't; empty text counts as zero and non-numeric text doesn't.
        QTest::newRow("1,000") << "1,000" << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("0.00") << "0.00" << true;
        QTest::newRow("0,000.00") << "0,000.00" << true;
        QTest::newRow("-0") << "-0" << true;
        QTest::newRow("0.01") << "0.01" << false;
        QTest::newRow("not a number") << "零" << false;
    }
    void isZeroText()
    {
        QFETCH(QString, text);
        QFETCH(bool, zero);
        QCOMPARE(IsZeroText(text), zero);
    }

    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<QStringList>("pieces");
        // An empty text or an empty separator gives no list at all, while text without the
        // separator gives a list of one piece.
        QTest::newRow("empty text") << ""
                                    << "/" << false << QStringList();
        QTest::newRow("empty separator") << "a/b"
                                         << "" << false << QStringList();
        QTest::newRow("no separator") << "abc"
                                      << "/" << true << QStringList{"abc"};
        // A single trailing separator adds no empty last piece, but empty pieces inside or at the
        // start are kept.
        QTest::newRow("trailing separator") << "a/b/"
                                            << "/" << true << QStringList{"a", "b"};
        QTest::newRow("empty piece inside") << "a//b"
                                            << "/" << true << QStringList{"a", "", "b"};
        QTest::newRow("leading separator") << "/a"
                                           << "/" << true << QStringList{"", "a"};
        QTest::newRow("long separator") << "x::y::"
                                        << "::" << true << QStringList{"x", "y"};
    }
    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(bool, hasList);
        QFETCH(QStringList, pieces);
        const std::optional<QStringList> list = SplitText(text, separator);
        QCOMPARE(list.has_value(), hasList);
        if (list)
            QCOMPARE(*list, pieces);
    }

    void textToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        // Commas are dropped and blanks trimmed before parsing; empty text reads as 0, while
        // units, a second point or "inf" are refused.
        QTest::newRow("thousands") << "1,234.5" << 1234.5 << true;
        QTest::newRow("empty") << "" << 0.0 << true;
        QTest::newRow("blanks around") << " -0.5 " << -0.5 << true;
        QTest::newRow("letters") << "abc" << 0.0 << false;
        QTest::newRow("two points") << "1.2.3" << 0.0 << false;
        QTest::newRow("unit") << "12元" << 0.0 << false;
        QTest::newRow("infinity") << "inf" << 0.0 << false;
    }
    void textToFloat()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, valid);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(DataError, TextToFloat(text));
            return;
        }
        QCOMPARE(TextToFloat(text), value);
    }

    void variantConversions_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text"); // VariantToText; empty: refused
        QTest::addColumn<int>("integer");
        // Null and empty text become "0", and true becomes "-1" and -1.
        QTest::newRow("null") << QVariant() << "0" << 0;
        QTest::newRow("empty text") << QVariant(QString()) << "0" << 0;
        QTest::newRow("true") << QVariant(true) << "-1" << -1;
        // VariantToInt rounds halves to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, while 12.75
        // simply rounds to 13.
        QTest::newRow("half to even down") << QVariant(2.5) << "2.5" << 2;
        QTest::newRow("half to even up") << QVariant(3.5) << "3.5" << 4;
        QTest::newRow("negative half") << QVariant(-2.5) << "-2.5" << -2;
        QTest::newRow("number text") << QVariant(QStringLiteral(" 12.75")) << "12.75" << 13;
        QTest::newRow("integer") << QVariant(qlonglong(42)) << "42" << 42;
        // 0.1 + 0.2 is not exactly 0.3 as a double, and the text keeps all digits needed to read
        // back the same value.
        QTest::newRow("shortest exact") << QVariant(0.1 + 0.2) << "0.30000000000000004" << 0;
        // Large values are written in full digits with no exponent.
        QTest::newRow("no exponent") << QVariant(1e21) << "1000000000000000000000" << 0;
        // A date-time becomes its day serial with the time as fraction: 2024-03-01 12:00 is 45352
        // plus half a day, 45352.5, and halves to even gives 45352.
        QTest::newRow("date") << QVariant(at(2024, 3, 1, 12)) << "45352.5" << 45352;
        // Unlike TextToFloat, these conversions refuse text with a thousands separator, as they
        // refuse non-numeric text.
        QTest::newRow("injection") << QVariant(QStringLiteral("1 or 1=1")) << "" << 0;
        QTest::newRow("thousands separator") << QVariant(QStringLiteral("1,000")) << "" << 0;
    }
    void variantConversions()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(int, integer);
        if (text.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DataError, VariantToText(value));
            QVERIFY_THROWS_EXCEPTION(DataError, VariantToFloat(value));
            QVERIFY_THROWS_EXCEPTION(DataError, VariantToInt(value));
            return;
        }
        QCOMPARE(VariantToText(value), text);
        QCOMPARE(ShortestDecimal(VariantToFloat(value)), text);
        // The integer conversion is expected to refuse magnitudes of 1e9 and more, which among
        // these rows only 1e21 reaches.
        if (qAbs(VariantToFloat(value)) < 1e9)
            QCOMPARE(VariantToInt(value), integer);
        else
            QVERIFY_THROWS_EXCEPTION(DataError, VariantToInt(value));
    }

    // Each text is quoted, sent to the server inside a select, and must come back unchanged, so
    // quotes, comment markers and semicolons end up inside the literal.
    void quotedSqlSurvivesTheServer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << "O'Neil''s";
        QTest::newRow("only a quote") << "'";
        QTest::newRow("comment and semicolon") << "x'; delete from BM; --";
        QTest::newRow("empty") << "";
    }
    void quotedSqlSurvivesTheServer()
    {
        QFETCH(QString, text);
        QCOMPARE(LookupValue(*m_data, QStringLiteral("select ") + QuotedSql(text)).toString(), text);
    }

    void smallTextHelpers()
    {
        // A count of zero or below gives an empty string.
        QCOMPARE(RepeatText(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
        QCOMPARE(RepeatText(QStringLiteral("ab"), 0), QString());
        QCOMPARE(RepeatText(QStringLiteral("ab"), -2), QString());
        // Every carriage return is removed, also a lone one at the end.
        QCOMPARE(RemoveCR(QStringLiteral("a\r\nb\r")), QStringLiteral("a\nb"));
    }

    void numericKeyFilter_data()
    {
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("passes");
        QTest::newRow("digit") << QChar(u'7') << true;
        QTest::newRow("minus") << QChar(u'-') << true;
        QTest::newRow("point") << QChar(u'.') << true;
        QTest::newRow("backspace") << QChar(u'\b') << true;
        QTest::newRow("letter") << QChar(u'e') << false;
        QTest::newRow("comma") << QChar(u',') << false;
        QTest::newRow("full-width digit") << QChar(u'７') << false;
    }
    void numericKeyFilter()
    {
        QFETCH(QChar, key);
        QFETCH(bool, passes);
        // The filter takes the key by reference: a rejected key is replaced by a null QChar, while
        // an accepted one is left as it was.
        QChar k = key;
        QCOMPARE(NumericKeyFilter(k), passes);
        QCOMPARE(k, passes ? key : QChar());
    }

    void fieldAndWindowHelpers()
    {
        const QStringList columns{QStringLiteral("HPID"),
                                  QStringLiteral("mc"),
                                  QStringLiteral("MC")};
        // Column names match without regard to case and the first match wins, so "Mc" finds "mc"
        // at index 1 before "MC"; a blank name finds nothing.
        QCOMPARE(FindGridColumn(columns, QStringLiteral("Mc")), 1);
        QCOMPARE(FindGridColumn(columns, QStringLiteral("JE")), -1);
        QCOMPARE(FindGridColumn(columns, QStringLiteral("  ")), -1);

        DataSet dataSet;
        dataSet.addField(QStringLiteral("ID"), FieldDataType::Integer);
        dataSet.CreateDataSet();
        // A missing field is added and the set closed; the field asked for as an Integer lookup is
        // created as a calculated String field labelled with its name.
        EnsureField(QStringLiteral("aMC"), &dataSet, FieldKind::Lookup, FieldDataType::Integer);
        QVERIFY(!dataSet.Active());
        QCOMPARE(dataSet.Fields().size(), 2);
        Field *added = dataSet.Fields().at(1);
        QCOMPARE(added->FieldName(), QStringLiteral("aMC"));
        QCOMPARE(added->Kind(), FieldKind::Calculated);
        QCOMPARE(added->DataType(), FieldDataType::String);
        QCOMPARE(added->DisplayLabel(), QStringLiteral("aMC"));
        dataSet.CreateDataSet();
        // A field whose name matches in any case is already there, so nothing is added and the set
        // stays open.
        EnsureField(QStringLiteral("id"), &dataSet, FieldKind::Data, FieldDataType::Float);
        QVERIFY(dataSet.Active()); // already there: nothing happens
        QCOMPARE(dataSet.Fields().size(), 2);

        QObject window;
        QObject panel(&window);
        auto *label = new TextHolder(&panel);
        label->setObjectName(QStringLiteral("lblCompany"));
        (new QObject(&window))->setObjectName(QStringLiteral("noText"));
        // The label sits under a panel, not directly under the window, so the search reaches
        // nested children by object name.
        QVERIFY(SetComponentText(&window, QStringLiteral("lblCompany"), QStringLiteral("青松商贸")));
        QCOMPARE(label->m_text, QStringLiteral("青松商贸"));
        QVERIFY(!SetComponentText(&window, QStringLiteral("lblMissing"), QStringLiteral("x")));
        // An object that has no text property is found but yields false, as a missing name does.
        QVERIFY(!SetComponentText(&window, QStringLiteral("noText"), QStringLiteral("x")));

        QTemporaryDir home;
        // The template is the file Reports/<name>.rtm under home; while it doesn't exist the
        // result is empty, and once created it is that file's path.
        QCOMPARE(ReportTemplateFile(home.path(), QStringLiteral("货品条码")), QString());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Reports")));
        QFile file(home.filePath(QStringLiteral("Reports/货品条码.rtm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(ReportTemplateFile(home.path(), QStringLiteral("货品条码")), file.fileName());
    }
};

QTEST_GUILESS_MAIN(tst_Utilities)
#include "tst_utilities.moc"
