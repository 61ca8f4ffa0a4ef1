// The data folder that "init" makes: the template account set with its seed
// rows, the registry, the demonstration account set, and the rules the
// tables enforce.
#include "server/DataFolder.h"
#include "server/store/SqliteDatabase.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// One data folder, made once in a temporary directory by initTestCase, serves every test;
// tablesGuardTheirData writes only to a copy of the template, so the other tests read the files as
// initialization left them.
class tst_Schema : public QObject
{
    Q_OBJECT
private:
    // Declared before m_folder, so it is destroyed after it: the folder object is gone before the
    // directory is removed.
    QTemporaryDir m_dir;
    // Created in initTestCase; every other test reaches the template, registry and account-set
    // paths through it.
    std::unique_ptr<DataFolder> m_folder;

    // Returns the first column of the first row, or an invalid QVariant when the query yields no
    // row.
    static QVariant scalar(Database &db, const QString &sql)
    {
        auto cursor = db.query(sql);
        return cursor->next() ? cursor->value(0) : QVariant();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = std::make_unique<DataFolder>(m_dir.path());
        // The first run reports four things done, and a backup folder exists afterwards.
        const QStringList done = m_folder->initialize(true);
        QCOMPARE(done.size(), 4);
        QVERIFY(QFileInfo(m_folder->backupFolder()).isDir());
        // Closed cleanly: the template is one self-contained file to copy.
        QVERIFY(!QFileInfo::exists(m_folder->templatePath() + QStringLiteral("-wal")));
        // A second run over an already initialized folder reports nothing done.
        QVERIFY(m_folder->initialize(true).isEmpty());
    }

    void everyNamedTableExists()
    {
        SqliteDatabase db(m_folder->templatePath());
        // Each name must resolve through db.table(); a missing one fails with its own name as the
        // message.
        const QStringList tables{QStringLiteral("AppUser"),
                                 QStringLiteral("AppUserGroup"),
                                 QStringLiteral("CompanyInfo"),
                                 QStringLiteral("HP"),
                                 QStringLiteral("KH"),
                                 QStringLiteral("GYS"),
                                 QStringLiteral("CK"),
                                 QStringLiteral("BM"),
                                 QStringLiteral("DQ"),
                                 QStringLiteral("YG"),
                                 QStringLiteral("yg_pict"),
                                 QStringLiteral("MaxBillNo"),
                                 QStringLiteral("Inv_ItemList"),
                                 QStringLiteral("Pub_ItemType"),
                                 QStringLiteral("Pub_Project"),
                                 QStringLiteral("CGSHZB"),
                                 QStringLiteral("CGSH"),
                                 QStringLiteral("KCPDZB"),
                                 QStringLiteral("CKDBZB"),
                                 QStringLiteral("LSKDZB"),
                                 QStringLiteral("LSKD"),
                                 QStringLiteral("Pos_work"),
                                 QStringLiteral("VIP"),
                                 QStringLiteral("VIPLevel"),
                                 QStringLiteral("rpt_Static_Month"),
                                 QStringLiteral("Pub_PrintModal"),
                                 QStringLiteral("Sys_FuncTree_pos"),
                                 QStringLiteral("Sys_FuncItem"),
                                 QStringLiteral("Sys_GroupFuncRight"),
                                 QStringLiteral("HPHSFS"),
                                 QStringLiteral("Hphsff")};
        for (const QString &table : tables)
            QVERIFY2(db.table(table), qPrintable(table));
        // Display columns ("a…") and client-calculated ones ("c…") are never stored.
        for (const QString &name : db.tableNames()) {
            // A stored column named like "aMC", an 'a' followed by an upper-case letter, fails the
            // test naming table and column; a bare "a" passes.
            for (const TableColumn &column : db.table(name)->columns) {
                QVERIFY2(!(column.name.startsWith(u'a') && column.name.size() > 1
                           && column.name.at(1).isUpper()),
                         qPrintable(name + u'.' + column.name));
            }
        }
        // The ledger's RQ holds date serials such as 46023, and its column must be typed DateTime.
        QCOMPARE(db.table(QStringLiteral("Inv_ItemList"))->column(QStringLiteral("RQ"))->type,
                 FieldType::DateTime);
    }

    void seedRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        // count(*) comes back as a qlonglong, hence the 1LL expectations; the text rows compare
        // the first cell as a QString.
        QTest::newRow("SYS with an empty password")
            << QStringLiteral("select count(*) from AppUser where uCode='SYS' and (uPassword is "
                              "null or uPassword='')")
            << QVariant(1LL);
        QTest::newRow("one company row, one audit level, discount 1")
            << QStringLiteral("select count(*) from CompanyInfo where fAuditNum=1 and fZK=1")
            << QVariant(1LL);
        QTest::newRow("walk-in customer")
            << QStringLiteral("select MC from KH where ID=1") << QVariant(QStringLiteral("散客"));
        QTest::newRow("walk-in member") << QStringLiteral("select VIPName from VIP where ID=1")
                                        << QVariant(QStringLiteral("散客"));
        QTest::newRow("moving average") << QStringLiteral("select MC from HPHSFS where ID=1")
                                        << QVariant(QStringLiteral("移动加权平均"));
        QTest::newRow("first in first out") << QStringLiteral("select MC from HPHSFS where ID=2")
                                            << QVariant(QStringLiteral("先进先出"));
        QTest::newRow("root department")
            << QStringLiteral("select count(*) from BM") << QVariant(1LL);
        QTest::newRow("purchase receipt node")
            << QStringLiteral("select count(*) from Sys_FuncTree_pos where ObjectName='mnuCgsh'")
            << QVariant(1LL);
        // A comparison yields the integer 1 when true, so this row also expects 1LL.
        QTest::newRow("units in the dictionary")
            << QStringLiteral("select count(*) > 0 from Pub_Project where TypeName like '%单位%'")
            << QVariant(1LL);
    }
    void seedRows()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        SqliteDatabase db(m_folder->templatePath());
        QCOMPARE(scalar(db, sql), expected);
    }

    void tablesGuardTheirData()
    {
        QTemporaryDir dir;
        // Writes go to a throwaway copy so the template the other tests read stays as it was made.
        const QString copy = dir.filePath(QStringLiteral("VxData.mdb"));
        QVERIFY(QFile::copy(m_folder->templatePath(), copy));
        SqliteDatabase db(copy);
        // A second row with the same key fails instead of standing beside the first.
        QVERIFY_THROWS_EXCEPTION(ServerError,
                                 db.execute(
                                     QStringLiteral("insert into KH (ID, MC) values (1, '重复')")));
        // uCode 'sys' collides with the seeded 'SYS', so the uniqueness check ignores case.
        QVERIFY_THROWS_EXCEPTION(ServerError,
                                 db.execute(QStringLiteral(
                                     "insert into AppUser (ID, uCode) values (99, 'sys')")));
        // The ledger numbers its rows itself; RefSL starts at 0.
        db.execute(QStringLiteral("insert into Inv_ItemList (RQ, BillType, Flag, HPID, SL) values "
                                  "(46023, 'CS', 1, 5, 10)"));
        db.execute(QStringLiteral("insert into Inv_ItemList (RQ, BillType, Flag, HPID, SL) values "
                                  "(46023, 'CS', 1, 6, 10)"));
        // Neither insert supplied an ID, yet both rows hold one and the two differ.
        QCOMPARE(scalar(db,
                        QStringLiteral(
                            "select count(distinct ID) from Inv_ItemList where ID is not null")),
                 QVariant(2LL));
        // RefSL was left out of both inserts; its default 0 sums to the double 0.0.
        QCOMPARE(scalar(db, QStringLiteral("select sum(RefSL) from Inv_ItemList")), QVariant(0.0));
        // Text compares without regard to case.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from AppUser where uCode='sys'")),
                 QVariant(1LL));
    }

    // Each row bounds a table's row count in the demonstration account set; equal low and high pin
    // an exact count, such as 20 suppliers.
    void demonstrationData_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("items") << QStringLiteral("HP") << 180 << 260;
        QTest::newRow("suppliers") << QStringLiteral("GYS") << 20 << 20;
        QTest::newRow("customers and the walk-in one") << QStringLiteral("KH") << 31 << 31;
        QTest::newRow("employees") << QStringLiteral("YG") << 15 << 15;
        QTest::newRow("warehouses") << QStringLiteral("CK") << 2 << 6;
        QTest::newRow("item categories") << QStringLiteral("Pub_ItemType") << 8 << 80;
        QTest::newRow("members") << QStringLiteral("VIP") << 10 << 40;
        QTest::newRow("group rights") << QStringLiteral("Sys_GroupFuncRight") << 1 << 1000;
    }
    void demonstrationData()
    {
        QFETCH(QString, table);
        QFETCH(int, low);
        QFETCH(int, high);
        // Account set "001" is the demonstration one the registry lists.
        SqliteDatabase db(m_folder->accountPath(QStringLiteral("001")));
        const qlonglong count = scalar(db, QStringLiteral("select count(*) from ") + table)
                                    .toLongLong();
        QVERIFY2(count >= low && count <= high,
                 qPrintable(QStringLiteral("%1: %2").arg(table).arg(count)));
    }

    void demoItemsBelongToCategoriesAndHaveValidBarcodes()
    {
        SqliteDatabase db(m_folder->accountPath(QStringLiteral("001")));
        QCOMPARE(scalar(db,
                        QStringLiteral("select count(*) from HP where BH is null or PM is null")),
                 QVariant(0LL));
        auto cursor = db.query(
            QStringLiteral("select BARCODE from HP where BARCODE is not null and BARCODE <> ''"));
        int checked = 0;
        while (cursor->next()) {
            const QString code = cursor->value(0).toString();
            QCOMPARE(code.size(), 13);
            int sum = 0;
            // EAN-13 check: the first twelve digits are weighted 1, 3, 1, 3 … from the left, and
            // the thirteenth must be (10 - sum % 10) % 10; a weighted sum of 87 needs 3, one of 90
            // needs 0.
            for (int i = 0; i < 12; ++i)
                sum += code.at(i).digitValue() * (i % 2 ? 3 : 1);
            QCOMPARE((10 - sum % 10) % 10, code.at(12).digitValue());
            ++checked;
        }
        // More than 100 barcodes must have been checked, so an item table with few or no barcodes
        // fails.
        QVERIFY(checked > 100);
    }

    void registryListsTheDemoAccountSet()
    {
        SqliteDatabase registry(m_folder->registryPath());
        // The registry file, not the account set itself, records the name of account set 001.
        QCOMPARE(scalar(registry,
                        QStringLiteral("select AccountName from Act_VXSys where AccountNo='001'")),
                 QVariant(QStringLiteral("演示帐套")));
        // AccountNo is unique in the registry, so a second 001 is refused with a ServerError.
        QVERIFY_THROWS_EXCEPTION(
            ServerError,
            registry.execute(QStringLiteral(
                "insert into Act_VXSys (AccountNo, AccountName) values ('001', '重复')")));
    }

    // Account numbers name folders, so anything that could reach outside the data folder, such as
    // ".." or a slash, is rejected, and so is the empty string.
    void accountNumbersNameFoldersSafely_data()
    {
        QTest::addColumn<QString>("accountNo");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits") << QStringLiteral("001") << true;
        QTest::newRow("letters") << QStringLiteral("ShopA_2") << true;
        QTest::newRow("parent folder") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void accountNumbersNameFoldersSafely()
    {
        QFETCH(QString, accountNo);
        QFETCH(bool, valid);
        QCOMPARE(DataFolder::isValidAccountNo(accountNo), valid);
    }
};

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
