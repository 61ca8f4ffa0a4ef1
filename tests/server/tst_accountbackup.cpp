// Backing up an account set into one file and restoring it as a new one, on
// either store: a PostgreSQL set is read in one snapshot while another
// connection writes bills (each bill's header and lines are both in the file
// or both not), the file is an SQLite account set with the template's very
// schema, and the set restored onto SQLite and onto PostgreSQL holds the same
// rows and passes the bill check.
#include "PostgresScratch.h"
#include "common/SqlText.h"
#include "server/AccountBackup.h"
#include "server/AccountStore.h"
#include "server/BillCheck.h"
#include "server/DataFolder.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SqliteDatabase.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

// Qt Test runs the slots in the order they are declared, and later tests use what earlier ones
// left: R1 and 001_quiet.mdb from the restore test, and 001 on the source database from
// initTestCase.
class tst_AccountBackup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PostgresScratch> m_source;
    std::unique_ptr<PostgresScratch> m_target;
    std::unique_ptr<DataFolder> m_folder;

    // Returns -1 when the query gives no row, which can never be mistaken for a real count.
    static qlonglong count(Database &db, const QString &sql)
    {
        auto row = db.query(sql);
        return row->next() ? row->value(0).toLongLong() : -1;
    }

    // Every table of the backup file with its number of rows in db.
    static QStringList rowCounts(Database &db, const QStringList &tables)
    {
        QStringList counts;
        for (const QString &table : tables)
            counts << table + u'='
                          + QString::number(count(db,
                                                  QStringLiteral("SELECT count(*) FROM %1")
                                                      .arg(SqlText::quoteIdentifier(table))));
        return counts;
    }

    // SQLite's internal tables are left out, and the names are sorted so that lists from two files
    // compare directly.
    static QStringList tablesOf(SqliteDatabase &db)
    {
        QStringList tables;
        auto rows = db.query(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
            "ORDER BY name"));
        while (rows->next())
            tables << rows->value(0).toString();
        return tables;
    }

    // One "type name sql" line per schema object, sorted by type and name, so two files with the
    // same definitions give equal text.
    static QString schemaOf(const QString &file)
    {
        SqliteDatabase db(file);
        QStringList lines;
        auto rows = db.query(
            QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY type, name"));
        while (rows->next())
            lines << rows->value(0).toString() + u' ' + rows->value(1).toString() + u' '
                         + rows->value(2).toString();
        return lines.join(u'\n');
    }

    // Each row becomes its cells joined by tabs; a Null cell becomes an empty string, as with the
    // default value in the table_info rows below.
    static QStringList rows(Database &db, const QString &sql)
    {
        QStringList lines;
        auto cursor = db.query(sql);
        while (cursor->next()) {
            QStringList cells;
            for (int i = 0; i < cursor->columns().size(); ++i)
                cells << cursor->value(i).toString();
            lines << cells.join(u'\t');
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_source = std::make_unique<PostgresScratch>(QStringLiteral("backupsource"));
        m_target = std::make_unique<PostgresScratch>(QStringLiteral("backuptarget"));
        QVERIFY2(m_source->isValid(), qPrintable(m_source->error()));
        QVERIFY2(m_target->isValid(), qPrintable(m_target->error()));
        m_folder = std::make_unique<DataFolder>(m_dir.path());
        // initialize(true, ...) creates the folder's demonstration set 001 in the source
        // PostgreSQL database.
        m_folder->initialize(true, m_source->conninfo()); // the demonstration set 001 on PostgreSQL
    }

    void postgresBackupIsOneSnapshotWhileOthersWrite()
    {
        // Another server saves bills meanwhile, each its five lines first
        // and its header last in one transaction.
        std::atomic<bool> stop = false;
        std::atomic<int> saved = 0;
        QString writerError;
        // The writer has its own connection. Each bill is written as five CGSH lines and then its
        // CGSHZB header in one transaction, and saved counts only committed bills.
        std::thread writer([&] {
            try {
                PostgresDatabase db(m_source->conninfo());
                for (int bill = 1; !stop; ++bill) {
                    // Bill 1 gets ID 900000001, so every later query filtering on IDs above
                    // 900000000 sees only this writer's bills.
                    const qlonglong id = 900000000 + bill;
                    db.begin();
                    for (int line = 1; line <= 5; ++line)
                        db.execute(QStringLiteral(
                                       "INSERT INTO \"CGSH\" (\"RECID\", \"ZBID\", \"HH\", "
                                       "\"HPID\", \"SL\", \"DJ\") VALUES (?, ?, ?, 1, ?, 2.5)"),
                                   {QStringLiteral("B%1_%2").arg(bill).arg(line), id, line, line});
                    // The bill number is "BK" followed by the bill counter padded to ten digits,
                    // for example BK0000000001.
                    db.execute(QStringLiteral("INSERT INTO \"CGSHZB\" (\"ID\", \"DJBH\", \"RQ\", "
                                              "\"uFlag\") VALUES (?, ?, 46023, 0)"),
                               {id, QStringLiteral("BK%1").arg(bill, 10, 10, QLatin1Char('0'))});
                    db.commit();
                    ++saved;
                }
            } catch (const std::exception &e) {
                writerError = QString::fromUtf8(e.what());
            }
        });
        // The backup starts only after at least 20 bills are committed, so the snapshot cannot be
        // empty of them.
        while (saved < 20 && writerError.isEmpty())
            QThread::msleep(5);
        const QString file = m_dir.filePath(QStringLiteral("001_backup.mdb"));
        // On failure the writer is stopped and joined before QFAIL returns; destroying a
        // std::thread that is still joinable calls std::terminate.
        try {
            AccountBackup::backup(*m_folder, QStringLiteral("001"), file);
        } catch (const ServerError &e) {
            stop = true;
            writer.join();
            QFAIL(qPrintable(e.message()));
        }
        // The writer must commit another 20 bills after the backup finishes, so the last check can
        // show that later bills were left out.
        const int savedAfterBackup = saved + 20;
        while (saved < savedAfterBackup && writerError.isEmpty())
            QThread::msleep(5);
        stop = true;
        writer.join();
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));

        SqliteDatabase backup(file);
        const qlonglong bills = count(backup,
                                      QStringLiteral(
                                          "SELECT count(*) FROM CGSHZB WHERE ID > 900000000"));
        QVERIFY(bills >= 20);
        // Fewer bills than were finally saved shows that the backup did not take in bills
        // committed after its snapshot.
        QVERIFY(bills < saved);
        // Exactly five lines per bill header, and none without a header: a bill is never split
        // between the file and what was left out.
        QCOMPARE(count(backup, QStringLiteral("SELECT count(*) FROM CGSH WHERE ZBID > 900000000")),
                 bills * 5);
        QCOMPARE(count(backup,
                       QStringLiteral("SELECT count(*) FROM CGSH WHERE ZBID > 900000000 AND ZBID "
                                      "NOT IN (SELECT ID FROM CGSHZB)")),
                 0);
        // checkBills returns the problems it finds, so an empty list means the backup passes the
        // bill check.
        QCOMPARE(checkBills(backup), QStringList());
    }

    void backupOfPostgresRestoresOntoEitherStore()
    {
        // More items than one page of the copy holds.
        QVERIFY(m_source->exec(QStringLiteral(
            "INSERT INTO \"HP\" (\"ID\", \"BH\", \"PM\") SELECT 100000 + g, 'G' || g, "
            "'批量货品' || g FROM generate_series(1, 2500) AS g")));
        // A table the account set gained on PostgreSQL.
        for (const char *sql :
             {"CREATE TABLE \"rpt_Gained\" (\"keyid\" varchar(20) COLLATE zh_nocase "
              "PRIMARY KEY, \"Qty1\" double precision, \"Flag\" yesno NOT NULL DEFAULT 0)",
              "CREATE INDEX \"ix_rpt_Gained_Qty1\" ON \"rpt_Gained\" (\"Qty1\" DESC)",
              "INSERT INTO \"rpt_Gained\" VALUES ('百事可乐', 12, -1)"})
            QVERIFY2(m_source->exec(QString::fromUtf8(sql)), qPrintable(m_source->error()));
        // This file is kept for the later restore-refusal test.
        const QString file = m_dir.filePath(QStringLiteral("001_quiet.mdb"));
        AccountBackup::backup(*m_folder, QStringLiteral("001"), file);
        {
            SqliteDatabase backup(file);
            // table_info gives cid, name, type, notnull, default and pk: varchar becomes
            // VARCHAR(20), double precision becomes FLOAT, and yesno becomes BIT with NOT NULL.
            QCOMPARE(rows(backup, QStringLiteral("PRAGMA table_info(rpt_Gained)")),
                     QStringList({QStringLiteral("0\tkeyid\tVARCHAR(20)\t1\t\t1"),
                                  QStringLiteral("1\tQty1\tFLOAT\t0\t\t0"),
                                  QStringLiteral("2\tFlag\tBIT\t1\t\t0")}));
            QVERIFY(schemaOf(file).contains(
                QStringLiteral("\"keyid\" VARCHAR(20) COLLATE ZH_NOCASE NOT NULL")));
            // index_xinfo's first row is seqno, cid, name, desc, collation and key: column 1 is
            // Qty1, the DESC order is kept as 1, and the collation is BINARY.
            QCOMPARE(rows(backup, QStringLiteral("PRAGMA index_xinfo(ix_rpt_Gained_Qty1)")).first(),
                     QStringLiteral("0\t1\tQty1\t1\tBINARY\t1"));
            // The extra table is dropped so that what remains can be compared with the template's
            // schema.
            backup.execute(QStringLiteral("DROP TABLE rpt_Gained"));
        }
        // Else the template's very schema: tables, types, keys and indexes.
        QCOMPARE(schemaOf(file), schemaOf(m_folder->templatePath()));
        // The table list and row counts come from the backup, and the original PostgreSQL set must
        // give the same counts, including the 2500 added items, and the same HP rows as text.
        QStringList tables;
        QStringList expected;
        {
            SqliteDatabase backup(file);
            tables = tablesOf(backup);
            expected = rowCounts(backup, tables);
            PostgresDatabase original(m_source->conninfo());
            QCOMPARE(rowCounts(original, tables), expected);
            const QString items = QStringLiteral("SELECT * FROM \"HP\" ORDER BY \"ID\"");
            QCOMPARE(rows(backup, items), rows(original, items));
        }
        // R1 is restored without connection details and so goes to an SQLite file; R2 is given the
        // target's connection details.
        AccountBackup::restore(*m_folder, file, QStringLiteral("R1"), QStringLiteral("恢复到文件"));
        AccountBackup::restore(*m_folder,
                               file,
                               QStringLiteral("R2"),
                               QStringLiteral("恢复到 PostgreSQL"),
                               m_target->conninfo());
        for (const QString &accountNo : {QStringLiteral("R1"), QStringLiteral("R2")}) {
            // Both restored sets are opened through the folder and must match the backup's row
            // counts and pass the bill check.
            const std::unique_ptr<Database> restored = AccountStore::open(*m_folder, accountNo);
            QCOMPARE(rowCounts(*restored, tables), expected);
            QCOMPARE(checkBills(*restored), QStringList());
        }
        // R2 must open as a PostgreSQL store, not as a file.
        QVERIFY(dynamic_cast<PostgresDatabase *>(
            AccountStore::open(*m_folder, QStringLiteral("R2")).get()));
        SqliteDatabase registry(m_folder->registryPath());
        // Both restored sets are registered under the given names, with the company name shown
        // here.
        QCOMPARE(rows(registry,
                      QStringLiteral("SELECT AccountNo, AccountName, CompanyName FROM Act_VXSys "
                                     "WHERE AccountNo LIKE 'R%' ORDER BY AccountNo")),
                 QStringList({QStringLiteral("R1\t恢复到文件\t青松商贸有限公司"),
                              QStringLiteral("R2\t恢复到 PostgreSQL\t青松商贸有限公司")}));
    }

    void backupOfSqliteIsACopyOfItsFile()
    {
        const QString file = m_dir.filePath(QStringLiteral("R1_backup.mdb"));
        AccountBackup::backup(*m_folder, QStringLiteral("R1"), file);
        SqliteDatabase backup(file);
        SqliteDatabase original(m_folder->accountPath(QStringLiteral("R1")));
        const QStringList tables = tablesOf(original);
        QCOMPARE(rowCounts(backup, tables), rowCounts(original, tables));
    }

    // Two refusals of backup: the target file already exists, or the account set is not known.
    // Each row gives the text expected in the error message.
    void whatExistsIsNeverOverwritten_data()
    {
        QTest::addColumn<QString>("accountNo");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("a backup file that exists") << "001"
                                                   << "exists.mdb"
                                                   << "已经存在";
        QTest::newRow("an account set that does not exist") << "999"
                                                            << "new.mdb"
                                                            << "不存在";
    }
    void whatExistsIsNeverOverwritten()
    {
        QFETCH(QString, accountNo);
        QFETCH(QString, target);
        QFETCH(QString, message);
        const QString file = m_dir.filePath(target);
        // Only the "exists" row writes a file first, holding the bytes "kept".
        if (target == u"exists.mdb") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        try {
            AccountBackup::backup(*m_folder, accountNo, file);
            QFAIL("the backup was written");
        } catch (const ServerError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // The existing file still holds exactly "kept", and the backup of a missing set creates no
        // file.
        if (target == u"exists.mdb") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("kept"));
        } else {
            QVERIFY(!QFile::exists(file));
        }
    }

    // Two refusals of restore: the account number 001 is already taken, or the file is an SQLite
    // database that is not an account set.
    void restoreRefusesAnExistingSetAndAFileThatIsNoBackup_data()
    {
        QTest::addColumn<QString>("accountNo");
        QTest::addColumn<bool>("realBackup");
        QTest::addColumn<QString>("message");
        QTest::newRow("the account set exists") << "001" << true << "已经存在";
        QTest::newRow("not an account set") << "R9" << false << "不是帐套的备份";
    }
    void restoreRefusesAnExistingSetAndAFileThatIsNoBackup()
    {
        QFETCH(QString, accountNo);
        QFETCH(bool, realBackup);
        QFETCH(QString, message);
        // Uses the backup left by backupOfPostgresRestoresOntoEitherStore; the other row instead
        // creates other.mdb holding only table T.
        QString file = m_dir.filePath(QStringLiteral("001_quiet.mdb"));
        if (!realBackup) {
            file = m_dir.filePath(QStringLiteral("other.mdb"));
            SqliteDatabase other(file, SqliteDatabase::Mode::Create);
            other.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
        }
        try {
            AccountBackup::restore(*m_folder, file, accountNo, QString());
            QFAIL("the backup was restored");
        } catch (const ServerError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // Whichever the refusal, nothing is registered under R9 and no R9 account file is created.
        SqliteDatabase registry(m_folder->registryPath());
        QCOMPARE(count(registry,
                       QStringLiteral("SELECT count(*) FROM Act_VXSys WHERE AccountNo = 'R9'")),
                 0);
        QVERIFY(!QFile::exists(m_folder->accountPath(QStringLiteral("R9"))));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_AccountBackup)
#include "tst_accountbackup.moc"
