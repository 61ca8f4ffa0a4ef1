// The SQLite store on its own: however a statement ends, it leaves no lock
// behind and nothing half-written.
#include "server/store/SqliteDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// boom(x) is x, except that it throws for 2: an exception that unwinds
// through SQLite's frames, as a faulty function of the server's would.
void boom(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // The argument is read as a 64-bit integer; every value except 2 is returned unchanged, so
    // with IDs 1, 2 and 3 the row with ID 1 is handled before the throw.
    const sqlite3_int64 value = sqlite3_value_int64(arguments[0]);
    if (value == 2)
        throw std::runtime_error("boom");
    sqlite3_result_int64(context, value);
}

// Whether another connection can take the write lock at once.
bool othersCanWrite(const QString &path)
{
    // Opens a second, independent connection to the same file; busy timeout 0 makes BEGIN
    // IMMEDIATE fail at once with SQLITE_BUSY when another connection holds the lock, instead of
    // waiting.
    sqlite3 *other = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(other, 0);
    const bool locked = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)
                        == SQLITE_OK;
    // The rollback and close run whether or not the lock was taken, so this probe itself never
    // leaves a lock behind.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    return locked;
}

bool anyStatementRunning(sqlite3 *db)
{
    // Walks every prepared statement of the connection; sqlite3_stmt_busy is true for one that has
    // been stepped but not yet reset or finished.
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        if (sqlite3_stmt_busy(s))
            return true;
    }
    return false;
}

} // namespace

class tst_SqliteDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("store.db")); }

private Q_SLOTS:
    // Runs before each test function: the file is removed and rebuilt with three rows whose X
    // values sum to 60, so each test starts from the same data.
    void init()
    {
        QFile::remove(path());
        SqliteDatabase db(path(), SqliteDatabase::Mode::Create);
        db.executeScript(QStringLiteral("create table T (ID integer primary key, X integer);"
                                        "insert into T values (1, 10), (2, 20), (3, 30);"));
    }

    void statementThatThrowsLeavesNoLock_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("inClientTransaction");
        QTest::newRow("update") << QStringLiteral("update T set X = boom(ID) + 100") << false;
        QTest::newRow("insert from a select")
            << QStringLiteral("insert into T select ID + 10, boom(ID) from T") << false;
        QTest::newRow("delete") << QStringLiteral("delete from T where boom(ID) > 0") << false;
        QTest::newRow("update in a transaction begun before")
            << QStringLiteral("update T set X = boom(ID) + 100") << true;
    }
    void statementThatThrowsLeavesNoLock()
    {
        QFETCH(QString, sql);
        QFETCH(bool, inClientTransaction);
        SqliteDatabase db(path());
        // Registers boom as a one-argument UTF-8 function on the connection under test only; the
        // probe connection in othersCanWrite does not have it.
        sqlite3_create_function_v2(db.handle(),
                                   "boom",
                                   1,
                                   SQLITE_UTF8,
                                   nullptr,
                                   &boom,
                                   nullptr,
                                   nullptr,
                                   nullptr);
        if (inClientTransaction)
            db.begin();
        // The runtime_error from boom comes out of execute as it is, not wrapped in a ServerError.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.execute(sql));
        QVERIFY(!anyStatementRunning(db.handle()));
        // The first row was changed before the exception: the change is gone.
        if (inClientTransaction) {
            QVERIFY(db.inTransaction()); // the transaction is its owner's to end
            db.rollback();
        }
        QVERIFY(!db.inTransaction());
        // A separate connection must be able to take the write lock, which proves the failed
        // statement's own transaction was ended.
        QVERIFY(othersCanWrite(path()));
        auto rows = db.query(QStringLiteral("select count(*), sum(X) from T"));
        QVERIFY(rows->next());
        // Three rows summing to 60 show that the change to row 1, made before the throw, was
        // undone.
        QCOMPARE(rows->value(0).toLongLong(), 3);
        QCOMPARE(rows->value(1).toLongLong(), 60);
    }

    void queryThatThrowsLeavesNothingRunning()
    {
        SqliteDatabase db(path());
        sqlite3_create_function_v2(db.handle(),
                                   "boom",
                                   1,
                                   SQLITE_UTF8,
                                   nullptr,
                                   &boom,
                                   nullptr,
                                   nullptr,
                                   nullptr);
        {
            // The first next() returns ID 1; the second reaches ID 2 and throws. The cursor is
            // destroyed at the end of the scope, and only then is the connection checked.
            auto rows = db.query(QStringLiteral("select boom(ID) from T order by ID"));
            QVERIFY(rows->next());
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, rows->next());
        }
        QVERIFY(!anyStatementRunning(db.handle()));
        // A write after the failed query runs and commits on its own, leaving no transaction open.
        db.execute(QStringLiteral("update T set X = 0 where ID = 1"));
        QVERIFY(!db.inTransaction());
        QVERIFY(othersCanWrite(path()));
    }

    void endStatementsStopsWhatIsRunning()
    {
        SqliteDatabase db(path());
        auto rows = db.query(QStringLiteral("select ID from T"));
        QVERIFY(rows->next());
        QVERIFY(anyStatementRunning(db.handle()));
        // endStatements resets the cursor that is still between rows, so the connection no longer
        // counts as reading.
        db.endStatements();
        QVERIFY(!anyStatementRunning(db.handle()));
    }

    void writesOutsideATransactionAreCommitted()
    {
        SqliteDatabase db(path());
        // execute returns the number of changed rows: IDs 1 and 2. A second connection then sees
        // 11 + 21 + 30 = 62, so the write was committed without an explicit transaction.
        QCOMPARE(db.execute(QStringLiteral("update T set X = X + 1 where ID < 3")), 2);
        QVERIFY(!db.inTransaction());
        SqliteDatabase other(path());
        auto rows = other.query(QStringLiteral("select sum(X) from T"));
        QVERIFY(rows->next());
        QCOMPARE(rows->value(0).toLongLong(), 62);
    }
};

QTEST_GUILESS_MAIN(tst_SqliteDatabase)
#include "tst_sqlitedatabase.moc"
