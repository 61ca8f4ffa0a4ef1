// The server as a client meets it: a real qingsong-server process on a
// loopback port, driven through the wire protocol.
#include "ServerFixture.h"
#include "common/Frame.h"
#include "common/JetDate.h"
#include "common/Protocol.h"
#include "common/WireValue.h"

#include <QCborArray>
#include <QCborMap>
#include <QDate>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <thread>
#include <vector>

using namespace Protocol;

namespace {

// Builds a map from key/value pairs in order; QCborMap::insert replaces an existing key, so a
// repeated key keeps its last value.
QCborMap args(std::initializer_list<std::pair<QLatin1StringView, QCborValue>> items)
{
    QCborMap map;
    for (const auto &item : items)
        map.insert(item.first, item.second);
    return map;
}

// A field descriptor for Apply: update marks a column to be written, where marks one used to find
// the original row, as the apply tests below rely on.
QCborMap field(const QString &name, bool update, bool where)
{
    return args({{Key::Name, name}, {Key::Update, update}, {Key::Where, where}});
}

// A record for Apply: its kind, the new values, and the original values that locate the row for a
// modify or a delete; inserts leave the old map empty.
QCborMap record(QLatin1StringView kind, const QCborMap &newValues, const QCborMap &oldValues = {})
{
    return args({{Key::Kind, QString(kind)}, {Key::New, newValues}, {Key::Old, oldValues}});
}

// Created once by initTestCase in account set 001; RefSL's default 0 is what the apply test checks
// for a row inserted without it.
const QString testTable = QStringLiteral(
    "create table T_Test (ID integer not null primary key, MC varchar(20), SL float, "
    "RQ datetime, ZT bit, BZ varchar(50), RefSL float default 0)");
} // namespace

// One server process, started in initTestCase, serves every test; init resets T_Test to the same
// three rows before each, which is why several tests expect a count of 3.
class tst_Server : public QObject
{
    Q_OBJECT

private:
    ServerFixture m_server;

    // Every call waits up to 30 seconds for its reply.
    WireClient::Reply call(WireClient &client, QLatin1StringView op, const QCborMap &a = {})
    {
        return client.call(op, a, 30000);
    }
    // Statements go through the scratch provider pTmp with the SQL as command text; a failed reply
    // records a test failure naming the statement and the server's error.
    void exec(WireClient &client, const QString &sql)
    {
        const auto reply = call(client,
                                Op::Execute,
                                args({{Key::Provider, QStringLiteral("pTmp")},
                                      {Key::Command, sql}}));
        QVERIFY2(reply.ok, qPrintable(sql + QStringLiteral(": ") + reply.error));
    }
    // A failed open is only warned about: a reply without rows reads as an empty array, since a
    // missing key converts to one.
    QCborArray rows(WireClient &client, const QString &sql)
    {
        const auto reply = call(client,
                                Op::Open,
                                args({{Key::Provider, QStringLiteral("pTmp")},
                                      {Key::Command, sql}}));
        if (!reply.ok)
            qWarning() << sql << reply.error;
        return reply.result.toMap().value(Key::Rows).toArray();
    }
    // Reads the first cell of the first row; if the query failed, the empty array yields an
    // undefined value whose integer is 0, so a failure reads as a count of zero.
    qint64 count(WireClient &client, const QString &where)
    {
        return rows(client, QStringLiteral("select count(*) from T_Test where ") + where)
            .at(0)
            .toArray()
            .at(0)
            .toInteger();
    }

private Q_SLOTS:
    // The server must start before anything else; the test table is created once here and survives
    // across tests, only its rows being reset.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        exec(*client, testTable);
    }

    // Three rows per test: 1 with date serial 46023 and ZT -1, 2 with the next day plus half a day
    // and ZT 0, and 3 with SL null and neither date nor flag.
    void init()
    {
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        exec(*client, QStringLiteral("delete from T_Test"));
        exec(*client,
             QStringLiteral(
                 "insert into T_Test (ID, MC, SL, RQ, ZT) values (1, '苹果', 1.5, 46023, -1)"));
        exec(*client,
             QStringLiteral(
                 "insert into T_Test (ID, MC, SL, RQ, ZT) values (2, '香蕉', 2, 46024.5, 0)"));
        exec(*client, QStringLiteral("insert into T_Test (ID, MC, SL) values (3, '橙子', null)"));
    }

    // connect() without an account number gives a session that has chosen no account set, yet the
    // registry providers answer; exactly one account set is listed.
    void registryProvidersWorkBeforeLogin()
    {
        auto client = m_server.connect();
        QVERIFY(client);
        auto reply = call(*client, Op::Open, args({{Key::Provider, QStringLiteral("dspAccounts")}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        const QCborMap result = reply.result.toMap();
        QStringList names;
        for (const QCborValue &c : result.value(Key::Columns).toArray())
            names << c.toMap().value(Key::Name).toString();
        QVERIFY(names.contains(QStringLiteral("AccountNo")));
        const QCborArray list = result.value(Key::Rows).toArray();
        QCOMPARE(list.size(), 1);
        QVERIFY(list.at(0).toArray().contains(QCborValue(QStringLiteral("演示帐套"))));

        // pAccountTemp accepts command text before login as well.
        reply = call(
            *client,
            Op::Open,
            args({{Key::Provider, QStringLiteral("pAccountTemp")},
                  {Key::Command,
                   QStringLiteral(
                       "select sName from VersionInfor where sName='QS' and sVersion >'1.0.0'")}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
    }

    void accountStatementsAreRefusedBeforeLogin_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("provider");
        QTest::newRow("open table provider") << QString(Op::Open) << QStringLiteral("pHP");
        QTest::newRow("open scratch") << QString(Op::Open) << QStringLiteral("pTmp");
        QTest::newRow("execute") << QString(Op::Execute) << QStringLiteral("pTmp");
        QTest::newRow("begin") << QString(Op::Begin) << QString();
    }
    // Either refusal message is accepted, since this session has neither chosen an account set nor
    // logged in.
    void accountStatementsAreRefusedBeforeLogin()
    {
        QFETCH(QString, op);
        QFETCH(QString, provider);
        auto client = m_server.connect();
        QVERIFY(client);
        const auto reply = client->call(QLatin1StringView(op.toLatin1()),
                                        args({{Key::Provider, provider},
                                              {Key::Command, QStringLiteral("select * from HP")}}));
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains(QStringLiteral("尚未选择帐套"))
                     || reply.error.contains(QStringLiteral("尚未登录")),
                 qPrintable(reply.error));
    }

    void connectActRefusesUnknownAccountSets_data()
    {
        QTest::addColumn<QString>("accountNo");
        QTest::addColumn<bool>("refused");
        QTest::newRow("demo") << QStringLiteral("001") << false;
        QTest::newRow("unknown") << QStringLiteral("999") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("path") << QStringLiteral("../001") << true;
    }
    // ConnectAct answers ok even for an unusable number; refusal travels in the Refused flag, not
    // as an error, and a relative path such as ../001 is refused like an unknown number.
    void connectActRefusesUnknownAccountSets()
    {
        QFETCH(QString, accountNo);
        QFETCH(bool, refused);
        auto client = m_server.connect();
        QVERIFY(client);
        const auto reply = call(*client, Op::ConnectAct, args({{Key::AccountNo, accountNo}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.result.toMap().value(Key::Refused).toBool(), refused);
    }

    // With a packet size of 2 the open carries two of the three rows and Eof false; a fetch on the
    // returned cursor brings the third, whose SL is null, with Eof true.
    void openReturnsColumnsAndPackets()
    {
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        const auto reply = call(*client,
                                Op::Open,
                                args({{Key::Provider, QStringLiteral("pT_Test")},
                                      {Key::PacketSize, 2}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        const QCborMap result = reply.result.toMap();
        const QCborArray columns = result.value(Key::Columns).toArray();
        // Seven columns, as T_Test declares them; MC keeps its varchar(20) size and is writable,
        // and ID is the key.
        QCOMPARE(columns.size(), 7);
        const QCborMap mc = columns.at(1).toMap();
        QCOMPARE(mc.value(Key::Type).toString(), QStringLiteral("text"));
        QCOMPARE(mc.value(Key::Size).toInteger(), 20);
        QCOMPARE(mc.value(Key::ReadOnly).toBool(), false);
        QCOMPARE(columns.at(0).toMap().value(Key::IsKey).toBool(), true);
        QCOMPARE(columns.at(3).toMap().value(Key::Type).toString(), QStringLiteral("datetime"));
        QCOMPARE(columns.at(4).toMap().value(Key::Type).toString(), QStringLiteral("boolean"));
        QCOMPARE(result.value(Key::Rows).toArray().size(), 2);
        QCOMPARE(result.value(Key::Eof).toBool(), false);

        const QCborArray first = result.value(Key::Rows).toArray().at(0).toArray();
        QVERIFY(WireValue::isDate(first.at(3)));
        // Serial 46023 comes back tagged as a date and reads as 1 January 2026; ZT's stored -1
        // arrives as true.
        QCOMPARE(JetDate::toDate(WireValue::dateSerial(first.at(3))), QDate(2026, 1, 1));
        QCOMPARE(first.at(4), QCborValue(true));
        QCOMPARE(first.at(2).toDouble(), 1.5);

        const auto more = call(*client,
                               Op::Fetch,
                               args({{Key::Cursor, result.value(Key::Cursor)},
                                     {Key::PacketSize, 2}}));
        QVERIFY2(more.ok, qPrintable(more.error));
        const QCborArray rest = more.result.toMap().value(Key::Rows).toArray();
        QCOMPARE(rest.size(), 1);
        QCOMPARE(rest.at(0).toArray().at(2), QCborValue(QCborValue::Null));
        QCOMPARE(more.result.toMap().value(Key::Eof).toBool(), true);
        // The cursor is gone once read to the end.
        QVERIFY(!call(*client, Op::Fetch, args({{Key::Cursor, result.value(Key::Cursor)}})).ok);
    }

    void joinedColumnsAreReadOnly()
    {
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        const auto reply = call(*client,
                                Op::Open,
                                args({{Key::Provider, QStringLiteral("pTmp")},
                                      {Key::Command,
                                       QStringLiteral(
                                           "select a.ID, a.MC, b.MC as aMC, a.SL*2 as cSL from "
                                           "(T_Test a left join T_Test b on a.ID = b.ID+1)")}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        const QCborArray columns = reply.result.toMap().value(Key::Columns).toArray();
        // a.MC maps back to T_Test and is writable.
        QCOMPARE(columns.at(1).toMap().value(Key::ReadOnly).toBool(), false);
        // Same table through another alias still comes from T_Test; an expression never does.
        QCOMPARE(columns.at(3).toMap().value(Key::ReadOnly).toBool(), true);
        // The reported table is the real name T_Test, not the alias a.
        QCOMPARE(columns.at(0).toMap().value(Key::Table).toString(), QStringLiteral("T_Test"));
    }

    void executeReportsChangedRows()
    {
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        const auto reply = call(*client,
                                Op::Execute,
                                args({{Key::Provider, QStringLiteral("pTmp")},
                                      {Key::Command,
                                       QStringLiteral("update T_Test set BZ='x' where ID < 3")}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        // IDs 1 and 2 match ID < 3, so two changed rows are reported.
        QCOMPARE(reply.result.toMap().value(Key::RowsAffected).toInteger(), 2);
        // Text compares without regard to case, as Jet does.
        QCOMPARE(count(*client, QStringLiteral("BZ = 'X'")), 2);
    }

    // ID is both written and used to find rows; MC, SL and RQ are written; BZ and aMC are listed
    // but not flagged for update, and the check that BZ stays null shows such values are not
    // written.
    void applyWritesFlaggedColumnsLocatedByOriginalValues()
    {
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        QCborArray fields{field(QStringLiteral("ID"), true, true),
                          field(QStringLiteral("MC"), true, false),
                          field(QStringLiteral("SL"), true, false),
                          field(QStringLiteral("RQ"), true, false),
                          field(QStringLiteral("BZ"), false, false),
                          field(QStringLiteral("aMC"), false, false)};
        QCborArray records;
        QCborMap inserted;
        inserted.insert(QStringLiteral("ID"), 10);
        inserted.insert(QStringLiteral("MC"), QStringLiteral("梨"));
        inserted.insert(QStringLiteral("RQ"), QStringLiteral("2026-03-05"));
        inserted.insert(QStringLiteral("BZ"), QStringLiteral("not written"));
        inserted.insert(QStringLiteral("aMC"), QStringLiteral("display only"));
        records.append(record(RecordKind::Insert, inserted));
        QCborMap changed;
        changed.insert(QStringLiteral("SL"), 7.25);
        QCborMap original;
        original.insert(QStringLiteral("ID"), 2);
        // The modify finds row 2 by its original ID alone, since only ID is a where field, and
        // changes SL; MC is left as it was.
        records.append(record(RecordKind::Modify, changed, original));
        QCborMap gone;
        gone.insert(QStringLiteral("ID"), 3);
        records.append(record(RecordKind::Delete, {}, gone));

        const auto reply = call(*client,
                                Op::Apply,
                                args({{Key::Provider, QStringLiteral("pT_Test")},
                                      {Key::MaxErrors, 0},
                                      {Key::Fields, fields},
                                      {Key::Records, records}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.result.toMap().value(Key::ErrorCount).toInteger(), 0);
        QCOMPARE(count(*client,
                       QStringLiteral("ID = 10 and MC = '梨' and BZ is null and RefSL = 0")),
                 1);
        // 2026-03-05 is 63 days after 2026-01-01 (31 in January, 28 in February, 4 more), so 46023
        // + 63 = 46086.
        QCOMPARE(count(*client, QStringLiteral("ID = 10 and RQ = 46086")),
                 1); // text became a date serial
        QCOMPARE(count(*client, QStringLiteral("ID = 2 and SL = 7.25 and MC = '香蕉'")), 1);
        // The delete, found by original ID 3, removed that row.
        QCOMPARE(count(*client, QStringLiteral("ID = 3")), 0);
    }

    // With command text instead of a table provider, Apply writes to T_Test, the first table of
    // the FROM clause; MC is a where field here, so the original name 苹果 must still match for the
    // modify to land.
    void applyToCommandTextWritesItsFirstTable()
    {
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        QCborMap changed;
        changed.insert(QStringLiteral("MC"), QStringLiteral("红苹果"));
        QCborMap original;
        original.insert(QStringLiteral("ID"), 1);
        original.insert(QStringLiteral("MC"), QStringLiteral("苹果"));
        const auto reply = call(
            *client,
            Op::Apply,
            args({{Key::Provider, QStringLiteral("pTmp")},
                  {Key::Command,
                   QStringLiteral(
                       "select a.*, b.MC as aMC from T_Test a left join T_Test b on a.ID=b.ID")},
                  {Key::MaxErrors, 0},
                  {Key::Fields,
                   QCborArray{field(QStringLiteral("ID"), true, true),
                              field(QStringLiteral("MC"), true, true)}},
                  {Key::Records, QCborArray{record(RecordKind::Modify, changed, original)}}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.result.toMap().value(Key::ErrorCount).toInteger(), 0);
        QCOMPARE(count(*client, QStringLiteral("MC = '红苹果'")), 1);
    }

    // The records hold two failures, at positions 1 and 2. maxErrors 0 stops at the first and
    // undoes everything; -1 goes on and keeps rows 20 and 21; a positive limit tolerates that
    // many, and one failure past it undoes all, so 1 ends with both errors counted and nothing
    // kept.
    void applyMaxErrorsRules_data()
    {
        QTest::addColumn<int>("maxErrors");
        QTest::addColumn<int>("errorCount");
        QTest::addColumn<bool>("firstKept");
        QTest::addColumn<bool>("lastKept");
        QTest::newRow("0 undoes all at the first failure") << 0 << 1 << false << false;
        QTest::newRow("-1 keeps what succeeded") << -1 << 2 << true << true;
        QTest::newRow("1 tolerates one, undoes at the second") << 1 << 2 << false << false;
        QTest::newRow("2 tolerates both") << 2 << 2 << true << true;
    }
    void applyMaxErrorsRules()
    {
        QFETCH(int, maxErrors);
        QFETCH(int, errorCount);
        QFETCH(bool, firstKept);
        QFETCH(bool, lastKept);
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        auto insert = [](int id, const QString &name) {
            QCborMap v;
            v.insert(QStringLiteral("ID"), id);
            v.insert(QStringLiteral("MC"), name);
            return record(RecordKind::Insert, v);
        };
        // The stale original gives row 2 a name it does not hold; MC is a where field below, so
        // the modify finds no row.
        QCborMap stale;
        stale.insert(QStringLiteral("ID"), 2);
        stale.insert(QStringLiteral("MC"), QStringLiteral("已被别人改过"));
        QCborMap change;
        change.insert(QStringLiteral("MC"), QStringLiteral("新名字"));
        const QCborArray records{insert(20, QStringLiteral("甲")),
                                 insert(1, QStringLiteral("重复的键")),     // fails: key exists
                                 record(RecordKind::Modify, change, stale), // fails: row changed
                                 insert(21, QStringLiteral("乙"))};
        const auto reply = call(*client,
                                Op::Apply,
                                args({{Key::Provider, QStringLiteral("pT_Test")},
                                      {Key::MaxErrors, maxErrors},
                                      {Key::Fields,
                                       QCborArray{field(QStringLiteral("ID"), true, true),
                                                  field(QStringLiteral("MC"), true, true)}},
                                      {Key::Records, records}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        const QCborMap result = reply.result.toMap();
        QCOMPARE(result.value(Key::ErrorCount).toInteger(), errorCount);
        QCOMPARE(count(*client, QStringLiteral("ID = 20")), firstKept ? 1 : 0);
        QCOMPARE(count(*client, QStringLiteral("ID = 21")), lastKept ? 1 : 0);
        // Rows 1 and 2 come through every case unchanged.
        QCOMPARE(count(*client, QStringLiteral("ID = 1 and MC = '苹果'")), 1);
        QCOMPARE(count(*client, QStringLiteral("ID = 2 and MC = '香蕉'")), 1);
        const QCborArray errors = result.value(Key::Errors).toArray();
        // Error indexes count records from 0, so the duplicate insert is index 1.
        QCOMPARE(errors.at(0).toMap().value(Key::Index).toInteger(), 1);
        if (errorCount > 1)
            QCOMPARE(errors.at(1).toMap().value(Key::Message).toString(),
                     QStringLiteral("记录不存在或已被其他用户修改"));
    }

    // Three single inserts: a 21-character name into the 20-wide MC, letters into the numeric ID,
    // and a name full of quotes and SQL punctuation that must be stored as typed; an empty message
    // marks the row expected to succeed.
    void applyRefusesBadRecords_data()
    {
        QTest::addColumn<QCborArray>("fields");
        QTest::addColumn<QCborMap>("newValues");
        QTest::addColumn<QString>("message");
        const QCborArray idName{field(QStringLiteral("ID"), true, true),
                                field(QStringLiteral("MC"), true, false)};
        QCborMap tooLong;
        tooLong.insert(QStringLiteral("ID"), 30);
        tooLong.insert(QStringLiteral("MC"), QString(21, QChar(u'长')));
        QTest::newRow("text longer than the column") << idName << tooLong << QStringLiteral("太长");
        QCborMap notNumber;
        notNumber.insert(QStringLiteral("ID"), QStringLiteral("abc"));
        QTest::newRow("text in a number column")
            << idName << notNumber << QStringLiteral("不是有效的数值");
        QCborMap quoted;
        quoted.insert(QStringLiteral("ID"), 31);
        quoted.insert(QStringLiteral("MC"), QStringLiteral("O'Brien\";--"));
        QTest::newRow("quotes are data, not SQL") << idName << quoted << QString();
    }
    void applyRefusesBadRecords()
    {
        QFETCH(QCborArray, fields);
        QFETCH(QCborMap, newValues);
        QFETCH(QString, message);
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        const auto reply = call(*client,
                                Op::Apply,
                                args({{Key::Provider, QStringLiteral("pT_Test")},
                                      {Key::MaxErrors, 0},
                                      {Key::Fields, fields},
                                      {Key::Records,
                                       QCborArray{record(RecordKind::Insert, newValues)}}}));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        const QCborMap result = reply.result.toMap();
        if (message.isEmpty()) {
            QCOMPARE(result.value(Key::ErrorCount).toInteger(), 0);
            // The doubled quote in the LIKE pattern is SQL's escape for one apostrophe.
            QCOMPARE(count(*client, QStringLiteral("MC like 'O''Brien%'")), 1);
        } else {
            QCOMPARE(result.value(Key::ErrorCount).toInteger(), 1);
            const QString error
                = result.value(Key::Errors).toArray().at(0).toMap().value(Key::Message).toString();
            QVERIFY2(error.contains(message), qPrintable(error));
        }
        // The three rows from init, plus the quoted one when it was accepted; a refused insert
        // leaves three.
        QCOMPARE(count(*client, QStringLiteral("1=1")), message.isEmpty() ? 4 : 3);
    }

    // Begin opens one transaction per session; a second Begin, and a Commit with none open, are
    // refused.
    void transactionsGroupStatements()
    {
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        QVERIFY(call(*client, Op::Begin).ok);
        QVERIFY(!call(*client, Op::Begin).ok); // no nesting
        exec(*client, QStringLiteral("insert into T_Test (ID, MC) values (40, '回滚')"));
        QVERIFY(call(*client, Op::Rollback).ok);
        QCOMPARE(count(*client, QStringLiteral("ID = 40")), 0);

        QVERIFY(call(*client, Op::Begin).ok);
        exec(*client, QStringLiteral("insert into T_Test (ID, MC) values (41, '提交')"));
        QCborMap v;
        v.insert(QStringLiteral("ID"), 42);
        // An Apply inside the open transaction is committed with it, so both 41 and 42 are present
        // afterwards.
        const auto applied = call(*client,
                                  Op::Apply,
                                  args({{Key::Provider, QStringLiteral("pT_Test")},
                                        {Key::MaxErrors, 0},
                                        {Key::Fields,
                                         QCborArray{field(QStringLiteral("ID"), true, true)}},
                                        {Key::Records, QCborArray{record(RecordKind::Insert, v)}}}));
        QVERIFY(applied.ok);
        QVERIFY(call(*client, Op::Commit).ok);
        QVERIFY(!call(*client, Op::Commit).ok);
        QCOMPARE(count(*client, QStringLiteral("ID in (41, 42)")), 2);

        // A client that goes away inside a transaction leaves nothing behind.
        QVERIFY(call(*client, Op::Begin).ok);
        exec(*client, QStringLiteral("insert into T_Test (ID, MC) values (43, '断开')"));
        client->disconnectFromServer();
        auto other = m_server.connect(QStringLiteral("001"));
        QVERIFY(other);
        // QTRY_COMPARE retries because the server notices the disconnect and drops the open
        // transaction on its own time; the exec from the other session that follows must then
        // succeed too.
        QTRY_COMPARE(count(*other, QStringLiteral("ID = 43")), 0);
        exec(*other, QStringLiteral("insert into T_Test (ID, MC) values (44, '写锁已释放')"));
    }

    // The date reply must be tagged as a date and read as today; the date-time must fall within
    // two minutes of the current wall-clock time, which is stamped UTC before both sides are
    // compared in seconds since the epoch.
    void serverDateAndTime()
    {
        auto client = m_server.connect();
        QVERIFY(client);
        const auto date = call(*client, Op::GetServerDate);
        QVERIFY(date.ok && WireValue::isDate(date.result));
        QCOMPARE(JetDate::toDate(WireValue::dateSerial(date.result)), QDate::currentDate());
        const auto now = call(*client, Op::GetServerDateTime);
        QVERIFY(now.ok && WireValue::isDate(now.result));
        const QDateTime when = JetDate::toDateTime(WireValue::dateSerial(now.result));
        QVERIFY(
            qAbs(when.toSecsSinceEpoch()
                 - QDateTime(QDate::currentDate(), QTime::currentTime(), Qt::UTC).toSecsSinceEpoch())
            < 120);
    }

    // Each row names an operation, its arguments and a fragment the error must contain; the
    // session is logged in to 001, so only the request itself is at fault.
    void badRequestsGetClearErrors_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QCborMap>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown operation")
            << QStringLiteral("dropEverything") << QCborMap() << QStringLiteral("未知的操作");
        QTest::newRow("unknown provider")
            << QString(Op::Open) << args({{Key::Provider, QStringLiteral("pNoSuchTable")}})
            << QStringLiteral("未知的数据提供者");
        QTest::newRow("no provider")
            << QString(Op::Open) << QCborMap() << QStringLiteral("没有指定数据提供者");
        QTest::newRow("scratch without command")
            << QString(Op::Open) << args({{Key::Provider, QStringLiteral("pTmp")}})
            << QStringLiteral("需要命令文本");
        QTest::newRow("sql error")
            << QString(Op::Open)
            << args({{Key::Provider, QStringLiteral("pTmp")},
                     {Key::Command, QStringLiteral("select * from NoSuchTable")}})
            << QStringLiteral("NoSuchTable");
        QTest::newRow("open of an update")
            << QString(Op::Open)
            << args({{Key::Provider, QStringLiteral("pTmp")},
                     {Key::Command, QStringLiteral("delete from T_Test")}})
            << QStringLiteral("没有返回记录集");
        // Two statements in one command are refused rather than run one after the other.
        QTest::newRow("two statements")
            << QString(Op::Execute)
            << args({{Key::Provider, QStringLiteral("pTmp")},
                     {Key::Command, QStringLiteral("delete from T_Test; delete from HP")}})
            << QStringLiteral("多余的内容");
        // 12345 is a cursor number no open has handed out in this session.
        QTest::newRow("unknown cursor")
            << QString(Op::Fetch) << args({{Key::Cursor, 12345}}) << QStringLiteral("游标");
        QTest::newRow("unknown apply column")
            << QString(Op::Apply)
            << args({{Key::Provider, QStringLiteral("pT_Test")},
                     {Key::Fields, QCborArray{field(QStringLiteral("NoColumn"), true, false)}},
                     {Key::Records, QCborArray{}}})
            << QStringLiteral("没有字段 NoColumn");
    }
    void badRequestsGetClearErrors()
    {
        QFETCH(QString, op);
        QFETCH(QCborMap, arguments);
        QFETCH(QString, message);
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        const QByteArray opName = op.toLatin1();
        const auto reply = client->call(QLatin1StringView(opName), arguments, 30000);
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.contains(message), qPrintable(reply.error));
        // Nothing was lost and the connection still serves.
        QCOMPARE(count(*client, QStringLiteral("1=1")), 3);
    }

    // Frames are a four-byte big-endian length followed by that many bytes of CBOR; each case
    // below breaks one part of that while a bystander session stays connected throughout.
    void malformedFramesDoNotHurtOthers()
    {
        auto bystander = m_server.connect(QStringLiteral("001"));
        QVERIFY(bystander);

        // Bytes that are no CBOR: an error reply, and the connection goes on.
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        // The length is given because the literal holds a zero byte; without it the array would
        // end there.
        QByteArray garbage("\xff\xfe\x00\x01garbage", 11);
        QByteArray frame(4, '\0');
        qToBigEndian<quint32>(quint32(garbage.size()), frame.data());
        client->sendRaw(frame + garbage);
        QCborMap reply;
        // The garbage frame gets an error reply, and the same connection then still counts the
        // three rows.
        QVERIFY(client->readReply(&reply, 10000));
        QCOMPARE(reply.value(Key::Ok).toBool(), false);
        QVERIFY(!reply.value(Key::Error).toString().isEmpty());
        QCOMPARE(count(*client, QStringLiteral("1=1")), 3);

        // CBOR that is not a map, and an empty frame.
        const QByteArray array = QCborValue(QCborArray{1, 2}).toCbor();
        // The same four-byte header is reused, now holding the array's length.
        qToBigEndian<quint32>(quint32(array.size()), frame.data());
        client->sendRaw(frame + array);
        // Four zero bytes announce an empty frame; it and the array frame must each get an error
        // reply.
        client->sendRaw(QByteArray(4, '\0'));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(client->readReply(&reply, 10000));
            QCOMPARE(reply.value(Key::Ok).toBool(), false);
        }
        QCOMPARE(count(*client, QStringLiteral("1=1")), 3);

        // A length past the limit: an error reply, and the bytes it announced are passed over.
        auto greedy = m_server.connect();
        QVERIFY(greedy);
        // 0xFFFFFFF0 announces almost 4 GiB while only 100 bytes follow; after the error reply the
        // connection is either closed or gives nothing more within 200 ms.
        qToBigEndian<quint32>(quint32(0xFFFFFFF0u), frame.data());
        greedy->sendRaw(frame + QByteArray(100, 'x'));
        QVERIFY(greedy->readReply(&reply, 10000));
        QVERIFY(reply.value(Key::Error).toString().contains(QStringLiteral("请求过大")));
        QTRY_VERIFY(!greedy->isConnected() || !greedy->readReply(&reply, 200));

        // A client that sends half a frame and vanishes, one that vanishes
        // before reading its answer.
        {
            auto half = m_server.connect(QStringLiteral("001"));
            QVERIFY(half);
            // Only the first six bytes of an encoded ping frame are sent; the client goes away at
            // the end of the block without the rest.
            half->sendRaw(Frame::encode(args({{Key::Op, QString(Op::Ping)}})).left(6));
        }
        {
            auto hasty = m_server.connect(QStringLiteral("001"));
            QVERIFY(hasty);
            // The request is built by hand as the wire carries it, with op, id and arguments, and
            // sent without waiting for the reply.
            QCborMap request = args(
                {{Key::Op, QString(Op::Execute)},
                 {Key::Id, 1},
                 {Key::Args,
                  args({{Key::Provider, QStringLiteral("pTmp")},
                        {Key::Command,
                         QStringLiteral("insert into T_Test (ID, MC) values (50, '已提交')")}})}});
            hasty->sendRaw(Frame::encode(request));
            // Served while it was there; what it leaves queued when it goes is not.
            QTRY_COMPARE(count(*bystander, QStringLiteral("ID = 50")), 1);
        }
        // After all of this the server process is still up.
        QVERIFY(m_server.isRunning());
        QCOMPARE(count(*bystander, QStringLiteral("ID = 50")), 1);
    }

    // Eight threads each open their own WireClient, choose account set 001, log in as SYS and
    // alternate 25 inserts with a count query; the failure counter is atomic because all threads
    // bump it.
    void manyClientsAtOnce()
    {
        constexpr int clients = 8;
        constexpr int rowsEach = 25;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                WireClient client;
                if (!client.connectTo(QStringLiteral("127.0.0.1"), m_server.port(), 10000, nullptr)) {
                    ++failures;
                    return;
                }
                QCborMap login;
                login.insert(Key::AccountNo, QStringLiteral("001"));
                // toBool(true) treats a reply without a Refused flag, such as an error reply, as a
                // refusal.
                if (client.call(Op::ConnectAct, login, 30000)
                        .result.toMap()
                        .value(Key::Refused)
                        .toBool(true)) {
                    ++failures;
                    return;
                }
                login.insert(Key::UserCode, QStringLiteral("SYS"));
                if (client.call(Op::Login, login, 30000)
                        .result.toMap()
                        .value(Key::Refused)
                        .toBool(true)) {
                    ++failures;
                    return;
                }
                for (int i = 0; i < rowsEach; ++i) {
                    // IDs never collide across threads: client 0 takes 1000 to 1024, client 7
                    // takes 1175 to 1199.
                    const int id = 1000 + c * rowsEach + i;
                    QCborMap a;
                    a.insert(Key::Provider, QStringLiteral("pTmp"));
                    a.insert(Key::Command,
                             QStringLiteral("insert into T_Test (ID, MC) values (%1, '并发')")
                                 .arg(id));
                    if (!client.call(Op::Execute, a, 60000).ok)
                        ++failures;
                    a.insert(Key::Command, QStringLiteral("select count(*) from T_Test"));
                    if (!client.call(Op::Open, a, 60000).ok)
                        ++failures;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        auto client = m_server.connect(QStringLiteral("001"));
        // 8 × 25 = 200 rows must be present.
        QCOMPARE(count(*client, QStringLiteral("MC = '并发'")), clients * rowsEach);
    }

    // The server is stopped while a transaction is open: it must exit with code 0, and after a
    // restart the committed row 60 is there and the uncommitted 61 is not.
    void sigtermKeepsWhatWasCommitted()
    {
        {
            auto client = m_server.connect(QStringLiteral("001"));
            QVERIFY(client);
            exec(*client, QStringLiteral("insert into T_Test (ID, MC) values (60, '停机前提交')"));
            QVERIFY(call(*client, Op::Begin).ok);
            exec(*client, QStringLiteral("insert into T_Test (ID, MC) values (61, '未提交')"));
            int exitCode = -1;
            QVERIFY(m_server.stop(&exitCode));
            QCOMPARE(exitCode, 0);
            // Everything the tests sent was answered without a complaint from Qt.
            QVERIFY2(!m_server.serverLog().contains(QStringLiteral("QCbor")),
                     qPrintable(m_server.serverLog()));
        }
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        auto client = m_server.connect(QStringLiteral("001"));
        QVERIFY(client);
        QCOMPARE(count(*client, QStringLiteral("ID = 60")), 1);
        QCOMPARE(count(*client, QStringLiteral("ID = 61")), 0);
    }

    // A second server on the same data folder and the busy port must fail with a nonzero exit code
    // and an error that mentions --port.
    void portInUseIsExplained()
    {
        const auto run = ServerFixture::run({QStringLiteral("serve"),
                                             QStringLiteral("--data"),
                                             m_server.dataDir(),
                                             QStringLiteral("--port"),
                                             QString::number(m_server.port())});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(QStringLiteral("--port")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(tst_Server)
#include "tst_server.moc"
