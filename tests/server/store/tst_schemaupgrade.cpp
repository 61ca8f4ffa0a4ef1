// An account set made by an earlier version is brought up to this one when it
// is opened: its Yes/No columns become False unless set and never Null, and
// its text sorts in Chinese order.
#include "server/DataFolder.h"
#include "server/store/SchemaUpgrade.h"
#include "server/store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A schema as version 1 made it: text in code-point order.
QString codePointOrder(QString schema, int version)
{
    schema.replace(QStringLiteral("COLLATE ZH_NOCASE"), QStringLiteral("COLLATE NOCASE"));
    schema.remove(QStringLiteral("PRAGMA user_version = 2;"));
    if (version > 0)
        schema += QStringLiteral("\nPRAGMA user_version = %1;\n").arg(version);
    return schema;
}

// The account-set schema as the first version made it: Yes/No columns
// without NOT NULL and DEFAULT, text in code-point order, and no schema version.
QString earlierAccountSchema()
{
    QString schema = codePointOrder(SchemaResources::accountSchema(), 0);
    // Only the exact spelling "BIT NOT NULL DEFAULT 0" is stripped back to "BIT"; a Yes/No column
    // written any other way in the resource would keep its constraints here.
    schema.replace(QStringLiteral("BIT NOT NULL DEFAULT 0"), QStringLiteral("BIT"));
    return schema;
}

// Collects the first column of every row, as text and in the order the query returns them; a query
// with no rows gives an empty list, which compares unequal to names or pinyinOrder.
QStringList column(Database &db, const QString &sql)
{
    QStringList values;
    auto cursor = db.query(sql);
    while (cursor->next())
        values << cursor->value(0).toString();
    return values;
}

// In code-point order these come as 何 刘 吴 陈 马 黄.
const QStringList names{QStringLiteral("何静"),
                        QStringLiteral("刘洋"),
                        QStringLiteral("吴刚"),
                        QStringLiteral("陈建国"),
                        QStringLiteral("马丽"),
                        QStringLiteral("黄梅")};
// The order ZH_NOCASE must give; it differs from the code-point order of names at every position
// but none, so a match proves the collation really changed.
const QStringList pinyinOrder{QStringLiteral("陈建国"),
                              QStringLiteral("何静"),
                              QStringLiteral("黄梅"),
                              QStringLiteral("刘洋"),
                              QStringLiteral("马丽"),
                              QStringLiteral("吴刚")};

// First column of the first row, or an invalid QVariant when the query returns no row, so a
// QCOMPARE against a number then fails instead of passing on a default.
QVariant scalar(Database &db, const QString &sql)
{
    auto cursor = db.query(sql);
    return cursor->next() ? cursor->value(0) : QVariant();
}

} // namespace

// All test functions share m_dir, and each one writes under its own file or folder name so they do
// not meet; the files stay until the test object is destroyed.
class tst_SchemaUpgrade : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Each row gives a CREATE statement, the Yes/No column names to constrain and the text
    // expected back. A null QString means nothing was found to rewrite. The rows cover a comma
    // inside a comment or a quoted name, bracket and double-quote quoting matched without regard
    // to case, and a name that only shares a prefix.
    void definitionsAreRewritten_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("after");
        const QStringList zt{QStringLiteral("ZT")};
        QTest::newRow("a column in the middle")
            << QStringLiteral("CREATE TABLE T (ID INTEGER, ZT BIT, BZ TEXT)") << zt
            << QStringLiteral("CREATE TABLE T (ID INTEGER, ZT BIT NOT NULL DEFAULT 0, BZ TEXT)");
        // The constraints go after the column's own words and before the trailing comment, so the
        // comment does not swallow them.
        QTest::newRow("the last column, a comment after it")
            << QStringLiteral("CREATE TABLE T (\n  ID INTEGER,\n  ZT BIT -- not in use\n)") << zt
            << QStringLiteral(
                   "CREATE TABLE T (\n  ID INTEGER,\n  ZT BIT NOT NULL DEFAULT 0 -- not in use\n)");
        QTest::newRow("a comment after the comma")
            << QStringLiteral("CREATE TABLE T (ZT BIT, -- ZT, BIT\n BZ TEXT)") << zt
            << QStringLiteral("CREATE TABLE T (ZT BIT NOT NULL DEFAULT 0, -- ZT, BIT\n BZ TEXT)");
        QTest::newRow("quoted names, any case")
            << QStringLiteral("CREATE TABLE \"T (x)\" ([zt] bit, \"Is,Closed\" BIT)")
            << QStringList{QStringLiteral("ZT"), QStringLiteral("Is,Closed")}
            << QStringLiteral("CREATE TABLE \"T (x)\" ([zt] bit NOT NULL DEFAULT 0, "
                              "\"Is,Closed\" BIT NOT NULL DEFAULT 0)");
        // A column with a default of its own keeps it, and only NOT NULL is added after it, so
        // here the order is "DEFAULT -1 NOT NULL" rather than the usual "NOT NULL DEFAULT 0".
        QTest::newRow("a default of its own is kept")
            << QStringLiteral("CREATE TABLE T (ZT BIT DEFAULT -1)") << zt
            << QStringLiteral("CREATE TABLE T (ZT BIT DEFAULT -1 NOT NULL)");
        // A column that already has NOT NULL gains only the missing DEFAULT 0; the constraint is
        // not written twice.
        QTest::newRow("NOT NULL already, no default")
            << QStringLiteral("CREATE TABLE T (ZT BIT NOT NULL)") << zt
            << QStringLiteral("CREATE TABLE T (ZT BIT NOT NULL DEFAULT 0)");
        QTest::newRow("a name that only begins the same")
            << QStringLiteral("CREATE TABLE T (ZTX BIT, ZT BIT)") << zt
            << QStringLiteral("CREATE TABLE T (ZTX BIT, ZT BIT NOT NULL DEFAULT 0)");
        // ZTX only begins like ZT, so no column matches and the result is the null QString, the
        // same as for a statement without a column list.
        QTest::newRow("a column that is not there")
            << QStringLiteral("CREATE TABLE T (ZTX BIT)") << zt << QString();
        QTest::newRow("no column list")
            << QStringLiteral("CREATE TABLE T AS SELECT 1") << zt << QString();
    }
    void definitionsAreRewritten()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, columns);
        QFETCH(QString, after);
        // The whole statement text is compared, so any change to spacing, case or comments outside
        // the rewritten column fails the row.
        QCOMPARE(SchemaUpgrade::withYesNoConstraints(before, columns), after);
    }

    // The earlier file is built in an inner scope so that its connection is closed before the
    // upgrade reopens it. Row 1 omits ZT and IsMaterial and so holds Null; row 2 sets both to -1
    // (True); the KH row omits ZT.
    void earlierAccountSetIsUpgraded()
    {
        const QString path = m_dir.filePath(QStringLiteral("earlier.mdb"));
        {
            SqliteDatabase db(path, SqliteDatabase::Mode::Create);
            db.executeScript(earlierAccountSchema());
            db.executeScript(QStringLiteral(
                "insert into HP (ID, BH, PM, HPLBID) values (1, 'A1', '旧货品', 3);"
                "insert into HP (ID, BH, PM, HPLBID, ZT, IsMaterial) values (2, 'A2', '停用', 3, "
                "-1, -1);"
                "insert into KH (ID, BH, MC) values (1, 'K1', '旧客户');"));
            // Proves the earlier schema really accepts Null, so the 0 read back after the upgrade
            // comes from the upgrade itself.
            QCOMPARE(scalar(db, QStringLiteral("select count(*) from HP where ZT is null")), 1);
        }
        SqliteDatabase db(path);
        // Index count taken before the upgrade, so that after the tables are rebuilt it can be
        // checked that every index was recreated.
        const int indexes = scalar(db,
                                   QStringLiteral(
                                       "select count(*) from sqlite_schema where type = 'index'"))
                                .toInt();
        // upgrade returns one line per step it took; more than ten are expected here, and the full
        // list is printed if the check fails.
        const QStringList done = SchemaUpgrade::upgrade(db);
        QVERIFY2(done.size() > 10, qPrintable(done.join(u'\n')));
        // The upgrade must end its own transaction; a transaction left open would keep the write
        // lock on the file.
        QVERIFY(!db.inTransaction());
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")), SchemaUpgrade::CurrentVersion);
        // Nulls became False, True stayed True.
        QCOMPARE(scalar(db, QStringLiteral("select ZT from HP where ID = 1")), 0);
        // -1 is the True value and must come through the rebuild as -1, not be turned into 0.
        QCOMPARE(scalar(db, QStringLiteral("select IsMaterial from HP where ID = 2")), -1);
        QCOMPARE(scalar(db, QStringLiteral("select ZT from KH where ID = 1")), 0);
        // Same number of indexes as before the rebuild: none lost and none duplicated.
        QCOMPARE(scalar(db,
                        QStringLiteral("select count(*) from sqlite_schema where type = 'index'"))
                     .toInt(),
                 indexes);
        // Every Yes/No column of every table is now NOT NULL DEFAULT 0.
        for (const QString &table : db.tableNames()) {
            // Walks every column of every table, so a Boolean column in a table the upgrade did
            // not list fails with its table.column name.
            for (const TableColumn &column : db.table(table)->columns) {
                if (column.type == FieldType::Boolean)
                    QVERIFY2(column.notNull && column.hasDefault,
                             qPrintable(table + u'.' + column.name));
            }
        }
        // integrity_check returns the single row "ok" only when the rebuilt tables and indexes
        // agree.
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // New rows take False, and Null is refused in words of its own.
        db.execute(QStringLiteral("insert into HP (ID, BH, PM, HPLBID) values (3, 'A3', '新', 3)"));
        // The insert leaves ZT out, so the added DEFAULT 0 fills it.
        QCOMPARE(scalar(db, QStringLiteral("select ZT from HP where ID = 3")), 0);
        // Writing Null into a Yes/No column must raise ServerError, and its message must name the
        // column as table.column in the server's own wording rather than as a bare SQLite
        // constraint error.
        try {
            db.execute(QStringLiteral("update HP set ZT = null where ID = 3"));
            QFAIL("Null went into a Yes/No column");
        } catch (const ServerError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("是/否字段“HP.ZT”不能为 Null")),
                     qPrintable(error.message()));
        }
        // Once is enough.
        QVERIFY(SchemaUpgrade::upgrade(db).isEmpty());
    }

    // Each row gives a statement and the text expected from withChineseCollation: NOCASE in any
    // case, bare or quoted, becomes ZH_NOCASE. The COLLATE keyword keeps its own case and spacing,
    // as "collate  ZH_NOCASE" with two spaces shows.
    void collationIsRewritten_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("columns of a table")
            << QStringLiteral("CREATE TABLE T (ID INTEGER, BH VARCHAR(8) COLLATE NOCASE NOT NULL, "
                              "MC LONGTEXT collate  nocase)")
            << QStringLiteral("CREATE TABLE T (ID INTEGER, BH VARCHAR(8) COLLATE ZH_NOCASE NOT "
                              "NULL, MC LONGTEXT collate  ZH_NOCASE)");
        // A double-quoted collation name becomes a bare ZH_NOCASE, without quotes.
        QTest::newRow("an index, a quoted collation name")
            << QStringLiteral("CREATE INDEX ix ON T(BH COLLATE \"NOCASE\", ID)")
            << QStringLiteral("CREATE INDEX ix ON T(BH COLLATE ZH_NOCASE, ID)");
        // The same words inside a quoted table name, a string default and a -- comment are not
        // rewritten; only column b's collation is.
        QTest::newRow("names, strings and comments stay")
            << QStringLiteral("CREATE TABLE \"COLLATE NOCASE\" (a TEXT DEFAULT 'COLLATE NOCASE' "
                              "-- COLLATE NOCASE\n, b TEXT COLLATE NOCASE)")
            << QStringLiteral("CREATE TABLE \"COLLATE NOCASE\" (a TEXT DEFAULT 'COLLATE NOCASE' "
                              "-- COLLATE NOCASE\n, b TEXT COLLATE ZH_NOCASE)");
        // Only whole words match: RTRIM is another collation, NOCASEX is a longer name, and
        // XCOLLATE is a column name rather than the keyword, so the statement comes back
        // unchanged.
        QTest::newRow("other collations and longer words stay")
            << QStringLiteral("CREATE TABLE T (a TEXT COLLATE RTRIM, b TEXT COLLATE NOCASEX, "
                              "XCOLLATE NOCASE TEXT)")
            << QStringLiteral("CREATE TABLE T (a TEXT COLLATE RTRIM, b TEXT COLLATE NOCASEX, "
                              "XCOLLATE NOCASE TEXT)");
    }
    void collationIsRewritten()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(SchemaUpgrade::withChineseCollation(before), after);
    }

    // An account set of version 1 sorted text by code point; after the
    // upgrade it sorts in Chinese order, and its unique codes are as unique
    // as before: case folds, width does not.
    void textSortsInChineseOrderAfterUpgrade()
    {
        const QString path = m_dir.filePath(QStringLiteral("version1.mdb"));
        {
            SqliteDatabase db(path, SqliteDatabase::Mode::Create);
            db.executeScript(codePointOrder(SchemaResources::accountSchema(), 1));
            // Employees get IDs 1 to 6, codes Y1 to Y6 and the names in code-point order, bound as
            // parameters.
            for (int i = 0; i < names.size(); ++i)
                db.execute(QStringLiteral("insert into YG (ID, BH, XM) values (?, ?, ?)"),
                           {i + 1, QStringLiteral("Y%1").arg(i + 1), names.at(i)});
            db.execute(QStringLiteral("insert into AppUser (ID, uCode) values (1, 'SYS')"));
            // The full-width "ＳＹＳ" is accepted next to "SYS" because NOCASE folds only ASCII
            // letters; it must still be accepted under the new order, since width does not fold.
            db.execute(QStringLiteral("insert into AppUser (ID, uCode) values (2, 'ＳＹＳ')"));
            // Before the upgrade, sorting by XM gives code-point order, which is exactly the names
            // list.
            QCOMPARE(column(db, QStringLiteral("select XM from YG order by XM")), names);
        }
        SqliteDatabase db(path);
        const QStringList done = SchemaUpgrade::upgrade(db);
        // The report names the table and its text columns that were rebuilt with the new
        // collation.
        QVERIFY2(done.join(u'\n').contains(QStringLiteral("表 YG 的文字字段 BH、XM")),
                 qPrintable(done.join(u'\n')));
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")), SchemaUpgrade::CurrentVersion);
        QCOMPARE(column(db, QStringLiteral("select XM from YG order by XM")), pinyinOrder);
        // max() uses the column's collation as well: under the new order 吴刚 is the largest,
        // whereas in code-point order 黄梅 would be.
        QCOMPARE(column(db, QStringLiteral("select max(XM) from YG")),
                 QStringList{QStringLiteral("吴刚")});
        // LIKE ignores ASCII case, so this catches any spelling of "collate nocase" left in the
        // schema; "collate zh_nocase" does not contain that text.
        QCOMPARE(scalar(db,
                        QStringLiteral("select count(*) from sqlite_schema where sql like "
                                       "'%collate nocase%'")),
                 0);
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // The unique index was rebuilt in the new order and still finds and refuses.
        QCOMPARE(scalar(db, QStringLiteral("select ID from AppUser where uCode = 'sys'")), 1);
        // 'Sys' folds to the same key as 'SYS', so the rebuilt unique index refuses it.
        QVERIFY_THROWS_EXCEPTION(ServerError,
                                 db.execute(QStringLiteral(
                                     "insert into AppUser (ID, uCode) values (3, 'Sys')")));
        // Running the upgrade a second time reports nothing, because user_version already equals
        // CurrentVersion.
        QVERIFY(SchemaUpgrade::upgrade(db).isEmpty());
    }

    void earlierRegistryIsUpgradedByInit()
    {
        DataFolder folder(m_dir.filePath(QStringLiteral("earlier-registry")));
        // The folder's root must exist before SQLite can create the registry file in it.
        QDir().mkpath(folder.root());
        {
            SqliteDatabase db(folder.registryPath(), SqliteDatabase::Mode::Create);
            // The registry is made at version 0 with code-point order and filled with the six
            // names as account names, numbered 001 to 006.
            db.executeScript(codePointOrder(SchemaResources::registrySchema(), 0));
            for (int i = 0; i < names.size(); ++i)
                db.execute(QStringLiteral(
                               "insert into Act_VXSys (AccountNo, AccountName) values (?, ?)"),
                           {QStringLiteral("00%1").arg(i + 1), names.at(i)});
        }
        // initialize(false) on a folder whose registry already exists upgrades it, and its report
        // carries a line labelled with the registry.
        const QStringList done = folder.initialize(false);
        QVERIFY2(done.join(u'\n').contains(QStringLiteral("帐套登记库：")),
                 qPrintable(done.join(u'\n')));
        SqliteDatabase db(folder.registryPath());
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")), SchemaUpgrade::CurrentVersion);
        QCOMPARE(column(db,
                        QStringLiteral("select AccountName from Act_VXSys order by AccountName")),
                 pinyinOrder);
    }

    // A freshly initialized folder writes the current schema directly, so neither the registry nor
    // the demonstration set 001 needs any step.
    void newAccountSetsNeedNoUpgrade()
    {
        DataFolder folder(m_dir.filePath(QStringLiteral("data")));
        folder.initialize(true);
        {
            // The registry is checked in its own scope, so its connection is closed before the
            // account set is opened.
            SqliteDatabase registry(folder.registryPath());
            QVERIFY(SchemaUpgrade::upgrade(registry).isEmpty());
        }
        SqliteDatabase db(folder.accountPath(QStringLiteral("001")));
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")), SchemaUpgrade::CurrentVersion);
        QVERIFY(SchemaUpgrade::upgrade(db).isEmpty());
        // No Null ZT rows exist in the demonstration data of a new set.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from HP where ZT is null")), 0);
    }

    void earlierTemplateIsUpgradedByInit()
    {
        DataFolder folder(m_dir.filePath(QStringLiteral("earlier-data")));
        QDir().mkpath(folder.root());
        {
            // Only the template file is made, with the earlier account schema, so the upgrade step
            // reported for it is the one checked.
            SqliteDatabase db(folder.templatePath(), SqliteDatabase::Mode::Create);
            db.executeScript(earlierAccountSchema());
        }
        const QStringList done = folder.initialize(false);
        QVERIFY2(done.join(u'\n').contains(QStringLiteral("空帐套模板")),
                 qPrintable(done.join(u'\n')));
        SqliteDatabase db(folder.templatePath());
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")), SchemaUpgrade::CurrentVersion);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_SchemaUpgrade)
#include "tst_schemaupgrade.moc"
