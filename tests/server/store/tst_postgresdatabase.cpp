// The PostgreSQL store on its own, in a database of the test run's cluster:
// values come back as the SQLite store gives them, text compares without
// regard to case, a failed statement spoils nothing, writers take turns, and
// a lost connection is told and made again.
#include "PostgresScratch.h"
#include "server/jet/JetError.h"
#include "server/jet/JetTranslator.h"
#include "server/jet/PostgresTypes.h"
#include "server/store/PostgresDatabase.h"

#include <QTest>
#include <thread>

class tst_PostgresDatabase : public QObject
{
    Q_OBJECT

private:
    // Made once for the whole run; each test opens its own connections from its conninfo, and exec
    // runs statements outside those connections.
    std::unique_ptr<PostgresScratch> m_scratch;

    // Collects the first column of every row in order; a query with no rows gives an empty list.
    static QVariantList column(Database &db, const QString &sql)
    {
        QVariantList values;
        auto cursor = db.query(sql);
        while (cursor->next())
            values << cursor->value(0);
        return values;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_scratch = std::make_unique<PostgresScratch>(QStringLiteral("pgdatabase"));
        QVERIFY2(m_scratch->isValid(), qPrintable(m_scratch->error()));
        PostgresDatabase db(m_scratch->conninfo());
        // Runs before init's CREATE TABLE, which names the types yesno, currency, tinyint and
        // datetime and the collation zh_nocase.
        db.executeScript(PostgresTypes::setupScript());
        db.executeScript(PostgresTypes::setupScript()); // a second time does no harm
    }

    // Runs before every test, so each test starts with T holding IDs 1 to 3 and with no Other
    // table; the counts of 3 further down rely on this.
    void init()
    {
        PostgresDatabase db(m_scratch->conninfo());
        db.executeScript(QStringLiteral(
            "DROP TABLE IF EXISTS \"T\", \"Other\";"
            "CREATE TABLE \"T\" (\"ID\" integer PRIMARY KEY, \"BH\" varchar(10) COLLATE zh_nocase,"
            " \"MC\" text COLLATE zh_nocase, \"ZT\" yesno NOT NULL DEFAULT 0, \"RQ\" datetime,"
            " \"SL\" double precision, \"JE\" currency, \"XH\" tinyint, \"Flag\" smallint,"
            " \"Pic\" bytea);"
            "CREATE UNIQUE INDEX \"ux_T_BH\" ON \"T\" (\"BH\");"
            "INSERT INTO \"T\" (\"ID\", \"BH\", \"MC\") VALUES (1, 'A01', '可乐'), (2, 'b02', "
            "'Tom''s'),"
            " (3, 'C03', '矿泉水');"));
    }

    // Each row names a column, the value written into it and expected back, and the field type the
    // column must be described with.
    void valuesComeBackAsOnSqlite_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("fieldType");
        QTest::newRow("text") << "BH" << QVariant(QStringLiteral("张?'\\x"))
                              << int(FieldType::Text);
        QTest::newRow("memo") << "MC" << QVariant(QStringLiteral("多行\n文本"))
                              << int(FieldType::Memo);
        QTest::newRow("yes/no true is -1")
            << "ZT" << QVariant(qlonglong(-1)) << int(FieldType::Boolean);
        QTest::newRow("date before 1900")
            << "RQ" << QVariant(-36524.25) << int(FieldType::DateTime);
        QTest::newRow("date after 2100")
            << "RQ" << QVariant(73051.999988426) << int(FieldType::DateTime);
        // 0.1 + 0.2 is 0.30000000000000004, which compares equal only if the double survives the
        // round trip without rounding.
        QTest::newRow("double, shortest exact")
            << "SL" << QVariant(0.1 + 0.2) << int(FieldType::Float);
        QTest::newRow("currency") << "JE" << QVariant(12.34) << int(FieldType::Currency);
        QTest::newRow("byte") << "XH" << QVariant(qlonglong(255)) << int(FieldType::TinyInt);
        QTest::newRow("small integer")
            << "Flag" << QVariant(qlonglong(-32768)) << int(FieldType::SmallInt);
        // The explicit length 4 keeps the leading NUL byte, which would otherwise end the C string
        // at once.
        QTest::newRow("blob") << "Pic" << QVariant(QByteArray("\0\x01\xff'", 4))
                              << int(FieldType::Blob);
        QTest::newRow("null") << "SL" << QVariant() << int(FieldType::Float);
    }
    void valuesComeBackAsOnSqlite()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(int, fieldType);
        PostgresDatabase db(m_scratch->conninfo());
        // The column name is put in with arg and the values are bound through the ? marks; the
        // update touches only row 1, hence a count of 1.
        QCOMPARE(db.execute(QStringLiteral("UPDATE \"T\" SET \"%1\" = ? WHERE \"ID\" = ?")
                                .arg(column),
                            {value, 1}),
                 qint64(1));
        auto cursor = db.query(
            QStringLiteral("SELECT \"%1\", '?' FROM \"T\" WHERE \"ID\" = 1").arg(column));
        QVERIFY(cursor->next());
        const QVariant read = cursor->value(0);
        // The type ids are compared on their own, because QVariant equality alone can hold across
        // different numeric types.
        QCOMPARE(read.typeId(), value.typeId());
        QCOMPARE(read, value);
        QCOMPARE(cursor->value(1), QVariant(QStringLiteral("?"))); // a quoted mark is no parameter
        // The result column is described by its source table and column as well as its type,
        // although only a value was selected.
        const ResultColumn &described = cursor->columns().at(0);
        QCOMPARE(int(described.type), fieldType);
        QCOMPARE(described.table, QStringLiteral("T"));
        QCOMPARE(described.originName, column);
        // The lowercase "t" must still find table T.
        QCOMPARE(int(db.table(QStringLiteral("t"))->column(column)->type), fieldType);
    }

    void describesTablesWhateverTheCase()
    {
        PostgresDatabase db(m_scratch->conninfo());
        // The lookup is made in lowercase but returns the stored name T; the size 10 comes from
        // varchar(10).
        const Jet::SchemaTable *t = db.describeTable(QStringLiteral("t"));
        QVERIFY(t);
        QCOMPARE(t->name, QStringLiteral("T"));
        QCOMPARE(t->column(QStringLiteral("bh"))->size, 10);
        const TableInfo *info = db.table(QStringLiteral("T"));
        QVERIFY(info->column(QStringLiteral("ID"))->primaryKey);
        QVERIFY(info->column(QStringLiteral("ZT"))->notNull);
        QVERIFY(info->column(QStringLiteral("ZT"))->hasDefault);
        // An unknown table gives a null pointer rather than an error.
        QVERIFY(!db.table(QStringLiteral("nosuch")));
        QVERIFY(db.tableNames().contains(QStringLiteral("T")));
    }

    void expressionsAreTypedByTheirValues()
    {
        PostgresDatabase db(m_scratch->conninfo());
        // Grouping on "ID" = 1 splits the rows into false (IDs 2 and 3: count 2, sum 5) and true
        // (ID 1), and ORDER BY 5 puts false first.
        auto cursor = db.query(QStringLiteral(
            "SELECT count(*), sum(\"ID\"), 1.5::float8, 'x'::text, \"ID\" = 1 FROM \"T\" "
            "GROUP BY \"ID\" = 1 ORDER BY 5"));
        QVERIFY(cursor->next());
        QCOMPARE(cursor->value(0), QVariant(qlonglong(2)));
        QCOMPARE(cursor->value(1), QVariant(qlonglong(5))); // a sum of integers stays whole
        QCOMPARE(cursor->value(2), QVariant(1.5));
        QCOMPARE(cursor->value(3), QVariant(QStringLiteral("x")));
        QCOMPARE(cursor->value(4), QVariant(qlonglong(0))); // a truth is -1/0
        QVERIFY(cursor->next());
        QCOMPARE(cursor->value(4), QVariant(qlonglong(-1)));
        // A computed column has no source table and reports an empty name.
        QCOMPARE(cursor->columns().at(0).table, QString());
    }

    void textComparesWithoutCaseInChineseOrder()
    {
        PostgresDatabase db(m_scratch->conninfo());
        // 'a01' finds the row stored as 'A01' under the case-insensitive collation.
        QCOMPARE(column(db, QStringLiteral("SELECT \"ID\" FROM \"T\" WHERE \"BH\" = 'a01'")),
                 QVariantList{qlonglong(1)});
        // A bytewise order would give b02, C03, A01 in descending order, because lowercase letters
        // sort after uppercase; ignoring case gives C03, b02, A01.
        QCOMPARE(column(db, QStringLiteral("SELECT \"BH\" FROM \"T\" ORDER BY \"BH\" DESC")),
                 (QVariantList{QStringLiteral("C03"), QStringLiteral("b02"), QStringLiteral("A01")}));
        // Chinese by pinyin (kě lè before kuàng quán shuǐ), and before Latin letters.
        QCOMPARE(column(db, QStringLiteral("SELECT \"MC\" FROM \"T\" ORDER BY \"MC\"")),
                 (QVariantList{QStringLiteral("可乐"),
                               QStringLiteral("矿泉水"),
                               QStringLiteral("Tom's")}));
    }

    // Each statement must fail with exactly the message given.
    void clashesAndMissingValuesAreRefusedClearly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // ID 2 is already in T after init.
        QTest::newRow("key") << "INSERT INTO \"T\" (\"ID\") VALUES (2)"
                             << "记录重复：T.ID 已有相同的值";
        // 'B02' differs from the stored 'b02' only in case, so the unique index on BH under
        // zh_nocase refuses it.
        QTest::newRow("code differing only in case")
            << "INSERT INTO \"T\" (\"ID\", \"BH\") VALUES (9, 'B02')"
            << "记录重复：T.BH 已有相同的值";
        QTest::newRow("yes/no set to null") << "UPDATE \"T\" SET \"ZT\" = NULL"
                                            << "是/否字段“T.ZT”不能为 Null：只能写入 True 或 False";
        QTest::newRow("no such table") << "DELETE FROM \"Nosuch\""
                                       << "找不到表 Nosuch";
    }
    void clashesAndMissingValuesAreRefusedClearly()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        PostgresDatabase db(m_scratch->conninfo());
        try {
            db.execute(sql);
            QFAIL("the statement ran");
        } catch (const ServerError &e) {
            QCOMPARE(e.message(), message);
        }
        // A statement that fails outside begin() must not leave the connection inside a
        // transaction.
        QVERIFY(!db.inTransaction());
    }

    void failedStatementInTransactionUndoesItselfOnly()
    {
        PostgresDatabase db(m_scratch->conninfo());
        db.begin();
        db.execute(QStringLiteral("INSERT INTO \"T\" (\"ID\") VALUES (4)"));
        // PostgreSQL on its own aborts the whole transaction after any error, yet the insert of 5
        // and the commit must still succeed here.
        QVERIFY_THROWS_EXCEPTION(ServerError,
                                 db.execute(
                                     QStringLiteral("INSERT INTO \"T\" (\"ID\") VALUES (4)")));
        QVERIFY_THROWS_EXCEPTION(ServerError, db.query(QStringLiteral("SELECT nosuch FROM \"T\"")));
        db.execute(QStringLiteral("INSERT INTO \"T\" (\"ID\") VALUES (5)"));
        db.commit();
        // 5 = the 3 rows from init plus IDs 4 and 5, so only the two failed statements were
        // undone.
        QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM \"T\"")),
                 QVariantList{qlonglong(5)});
    }

    // Everything from the savepoint on (the delete of all rows) is undone, while the transaction
    // still commits, leaving the 3 rows.
    void savepointsUndoWhatFollowsThem()
    {
        PostgresDatabase db(m_scratch->conninfo());
        db.begin();
        db.savepoint(QStringLiteral("apply_record"));
        db.execute(QStringLiteral("DELETE FROM \"T\""));
        db.rollbackToSavepoint(QStringLiteral("apply_record"));
        db.releaseSavepoint(QStringLiteral("apply_record"));
        db.commit();
        QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM \"T\"")),
                 QVariantList{qlonglong(3)});
    }

    void aStatementWithoutRowsIsNotRunAsAQuery()
    {
        PostgresDatabase db(m_scratch->conninfo());
        try {
            // query refuses a statement that has no result set with noResultSetMessage, and the
            // count of 3 below shows the DELETE was never carried out.
            db.query(QStringLiteral("DELETE FROM \"T\""));
            QFAIL("a delete was taken for a query");
        } catch (const ServerError &e) {
            QCOMPARE(e.message(), noResultSetMessage());
        }
        QVERIFY(!db.returnsRows(QStringLiteral("update \"T\" set \"SL\" = 1")));
        // A leading space and a parenthesised union still count as a statement that returns rows.
        QVERIFY(db.returnsRows(QStringLiteral(" (select 1) union (select 2)")));
        QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM \"T\"")),
                 QVariantList{qlonglong(3)});
    }

    // One reads the counter and writes it back in a transaction; another's
    // write outside any transaction, sent in between, waits for it to end.
    void writersTakeTurns()
    {
        PostgresDatabase first(m_scratch->conninfo());
        // Flag starts at 4, so the transaction reads n = 4.
        first.execute(QStringLiteral("UPDATE \"T\" SET \"Flag\" = 4 WHERE \"ID\" = 1"));
        first.begin();
        const qlonglong n = column(first,
                                   QStringLiteral("SELECT \"Flag\" FROM \"T\" WHERE \"ID\" = 1"))
                                .value(0)
                                .toLongLong();
        // The second writer uses its own connection on its own thread, because its update blocks
        // until first commits.
        std::thread other([this] {
            PostgresDatabase second(m_scratch->conninfo());
            second.execute(
                QStringLiteral("UPDATE \"T\" SET \"Flag\" = \"Flag\" + 10 WHERE \"ID\" = 1"));
        });
        // Until the other is seen waiting for the writer lock.
        PostgresDatabase watcher(m_scratch->conninfo());
        while (column(watcher,
                      QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                     "AND NOT granted"))
                   .value(0)
                   .toLongLong()
               == 0)
            QThread::msleep(10);
        // Writes n + 1 = 5 only once the other is blocked; had the other's +10 slipped in before,
        // this write would overwrite it and leave 5.
        first.execute(QStringLiteral("UPDATE \"T\" SET \"Flag\" = ? WHERE \"ID\" = 1"), {n + 1});
        first.commit();
        // The thread is joined before reading, so the other's update has committed.
        other.join();
        // 15 = 4 + 1 from the transaction and then + 10 from the other writer.
        QCOMPARE(column(first, QStringLiteral("SELECT \"Flag\" FROM \"T\" WHERE \"ID\" = 1")),
                 QVariantList{qlonglong(15)});
    }

    void lostConnectionIsToldAndMadeAgain_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("between statements") << false;
        QTest::newRow("inside a transaction") << true;
    }
    void lostConnectionIsToldAndMadeAgain()
    {
        QFETCH(bool, inTransaction);
        PostgresDatabase db(m_scratch->conninfo());
        if (inTransaction) {
            db.begin();
            db.execute(QStringLiteral("DELETE FROM \"T\""));
        }
        // Ends every other session on this database, including db's own; pg_backend_pid() spares
        // only the session running this statement.
        QVERIFY(m_scratch->exec(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()")));
        // The first statement after the loss must report lostConnectionMessage rather than go
        // unnoticed.
        try {
            db.query(QStringLiteral("SELECT 1"));
            QFAIL("the lost connection went unnoticed");
        } catch (const ServerError &e) {
            QCOMPARE(e.message(), PostgresDatabase::lostConnectionMessage());
        }
        if (inTransaction) {
            // What the transaction did is gone, and its commit says so.
            QVERIFY_THROWS_EXCEPTION(ServerError, db.commit());
        }
        // The next statement runs again on a new connection, and the count of 3 shows the lost
        // transaction's DELETE was not kept.
        QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM \"T\"")),
                 QVariantList{qlonglong(3)});
    }

    void stopCheckEndsALongStatement()
    {
        PostgresDatabase db(m_scratch->conninfo());
        int asked = 0;
        // An empty string means go on; the first call returns empty and every later call returns
        // the message, so the query must end with a StoppedError carrying that text rather than
        // sleep 600 seconds.
        db.setStopCheck(
            [&asked] { return ++asked > 1 ? QStringLiteral("客户端已断开") : QString(); });
        try {
            db.query(QStringLiteral("SELECT pg_sleep(600)"));
            QFAIL("the statement was not stopped");
        } catch (const StoppedError &e) {
            QCOMPARE(e.message(), QStringLiteral("客户端已断开"));
        }
        // After the check is cleared with an empty function, the same connection must still
        // answer.
        db.setStopCheck({});
        QCOMPARE(column(db, QStringLiteral("SELECT 7")), QVariantList{qlonglong(7)});
    }

    // Two servers over one database: a table created, changed or dropped
    // through one is seen by the other's next statement, whether the count of
    // the event trigger tells it or (where the server may not make an event
    // trigger) the catalogue. (Inside a transaction a server holds the
    // writers' turn, so no other changes a table meanwhile.)
    void schemaChangedElsewhereIsNoticed_data()
    {
        QTest::addColumn<bool>("eventTrigger");
        QTest::newRow("count kept by the event trigger") << true;
        QTest::newRow("catalogue") << false;
    }
    void schemaChangedElsewhereIsNoticed()
    {
        QFETCH(bool, eventTrigger);
        // The trigger is switched through the scratch connection, so the row without the trigger
        // is checked against the catalogue alone.
        QVERIFY(m_scratch->exec(
            eventTrigger ? QStringLiteral("ALTER EVENT TRIGGER jet_schema_changed ENABLE")
                         : QStringLiteral("ALTER EVENT TRIGGER jet_schema_changed DISABLE")));
        PostgresDatabase db(m_scratch->conninfo());
        // The translator stays bound to db throughout, so each translate below must see what the
        // connection named other has changed since the last one.
        Jet::Translator translator(db);
        QVERIFY_THROWS_EXCEPTION(JetError,
                                 translator.translate(QStringLiteral("select * from other")));
        PostgresDatabase other(m_scratch->conninfo());
        other.execute(QStringLiteral("CREATE TABLE \"Other\" (\"ID\" integer)"));
        // The count goes from 1 to 2 after ADD COLUMN, which shows a cached description of Other
        // is not reused.
        QCOMPARE(translator.translate(QStringLiteral("select * from other"))->columns.size(), 1);
        other.execute(QStringLiteral("ALTER TABLE \"Other\" ADD COLUMN \"MC\" text"));
        QCOMPARE(translator.translate(QStringLiteral("select * from other"))->columns.size(), 2);
        QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM \"Other\"")), QVariantList{0});
        other.execute(QStringLiteral("DROP TABLE \"Other\""));
        QVERIFY_THROWS_EXCEPTION(JetError,
                                 translator.translate(QStringLiteral("select * from other")));
        // A change the other connection has not committed is not seen yet.
        other.begin();
        other.execute(QStringLiteral("CREATE TABLE \"Other\" (\"ID\" integer)"));
        // Inside other's open transaction the new table is not yet visible to db, so translation
        // still fails until the commit.
        QVERIFY_THROWS_EXCEPTION(JetError,
                                 translator.translate(QStringLiteral("select * from other")));
        other.commit();
        QCOMPARE(translator.translate(QStringLiteral("select * from other"))->columns.size(), 1);
        // Turns the trigger back on whichever row ran last, so later tests find it enabled.
        QVERIFY(m_scratch->exec(QStringLiteral("ALTER EVENT TRIGGER jet_schema_changed ENABLE")));
    }

    // What a PostgreSQL account set cannot hold is refused naming the
    // function: its text has no character 0, which String(n, 0) makes on SQLite.
    void whatPostgresCannotHoldIsRefusedByName()
    {
        PostgresDatabase db(m_scratch->conninfo());
        try {
            // Asks for two characters of code 0, which PostgreSQL text cannot hold; the error must
            // name the function String.
            column(db, QStringLiteral("SELECT jet_string(2, 0::float8)"));
            QFAIL("a text with character 0 was made");
        } catch (const ServerError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("函数 String")), qPrintable(e.message()));
        }
        // With code 65 the same call returns "AA".
        QCOMPARE(column(db, QStringLiteral("SELECT jet_string(2, 65::float8)")),
                 QVariantList{QStringLiteral("AA")});
    }

    // An account set set up by an earlier version gets this version's
    // functions when it is opened; a current one is left alone.
    void earlierSetUpIsBroughtUpToDate()
    {
        PostgresDatabase db(m_scratch->conninfo());
        // Drops jet_left and makes setup_revision report 'earlier', so the set-up looks out of
        // date.
        db.executeScript(QStringLiteral("DROP FUNCTION jet_left(text, double precision);"
                                        "CREATE OR REPLACE FUNCTION jet.setup_revision() "
                                        "RETURNS text LANGUAGE sql AS $$ SELECT 'earlier' $$"));
        QVERIFY_THROWS_EXCEPTION(ServerError,
                                 column(db, QStringLiteral("SELECT jet_left('青松进销存', 2)")));
        // Because the revision differs, ensureSetUp makes the functions again, jet_left among
        // them.
        db.ensureSetUp();
        QCOMPARE(column(db, QStringLiteral("SELECT jet_left('青松进销存', 2)")),
                 QVariantList{QStringLiteral("青松")});
        // jet_right is dropped behind db's back while the revision stays current.
        QVERIFY(m_scratch->exec(QStringLiteral("DROP FUNCTION jet_right(text, double precision)")));
        db.ensureSetUp(); // up to date: nothing is made again
        QVERIFY_THROWS_EXCEPTION(ServerError,
                                 column(db, QStringLiteral("SELECT jet_right('青松', 1)")));
        // Restores jet_right for the tests that follow.
        db.executeScript(PostgresTypes::setupScript());
    }

    void unreachableDatabaseIsRefusedClearly()
    {
        try {
            // The conninfo names a database that does not exist and adds a password.
            PostgresDatabase db(m_scratch->conninfo()
                                + QStringLiteral(" dbname=nosuch password=secret"));
            QFAIL("connected to a database that is not there");
        } catch (const ServerError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("无法连接 PostgreSQL 数据库")),
                     qPrintable(e.message()));
            // The password given in the conninfo must not appear in the error text.
            QVERIFY(!e.message().contains(QStringLiteral("secret")));
        }
    }
};

QTEST_GUILESS_MAIN(tst_PostgresDatabase)
#include "tst_postgresdatabase.moc"
