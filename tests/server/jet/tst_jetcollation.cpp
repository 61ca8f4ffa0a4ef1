// Text in an account set sorts as a Chinese user reads it (Chinese
// characters by pinyin) and compares without regard to case, in every place
// the Jet engine orders or compares: ORDER BY, GROUP BY, DISTINCT, UNION,
// comparisons, Min and Max, over columns and over expressions alike.
#include "JetStatements.h"
#include "server/DataFolder.h"
#include "server/jet/JetTranslator.h"
#include "server/store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Every case runs on one scratch account set built once in initTestCase: six employees with
// Chinese names in YG, two departments in BM, and a table T of codes and names that differ in
// case, width or accent. The data-driven slots only read it. uniqueCodes is declared last, so Qt
// Test runs it last, and it writes only into AppUser, which no other slot reads.
class tst_JetCollation : public QObject
{
    Q_OBJECT
private:
    // Holds the copied T01.mdb. It is declared before m_db, so it is destroyed after the database
    // that opened the file.
    QTemporaryDir m_dir;
    std::unique_ptr<SqliteDatabase> m_db;
    // Built over *m_db and declared after it, so it is destroyed first and never outlives the
    // database it was given.
    std::unique_ptr<Jet::Translator> m_translator;

    // The rows of a Jet statement, cells joined by "|".
    QStringList rows(const QString &jet) { return JetStatements::rows(*m_db, *m_translator, jet); }
    // A statement that changes the schema, such as the create table of T, makes the database read
    // its schema again, so later statements can use T.
    void exec(const QString &jet) { JetStatements::exec(*m_db, *m_translator, jet); }

    // Splits a UTF-8 literal at commas with no trimming: list("a01,A01") gives {"a01", "A01"}, so
    // a literal must carry no spaces after its commas.
    static QStringList list(const char *text)
    {
        return QString::fromUtf8(text).split(QLatin1Char(','));
    }

private Q_SLOTS:
    void initTestCase()
    {
        DataFolder folder(m_dir.path());
        folder.initialize(false);
        const QString path = m_dir.filePath(QStringLiteral("T01.mdb"));
        // QFile::copy refuses to overwrite an existing file. The database opens and writes the
        // copy; the template stays as it was.
        QVERIFY(QFile::copy(folder.templatePath(), path));
        m_db = std::make_unique<SqliteDatabase>(path);
        m_translator = std::make_unique<Jet::Translator>(*m_db);
        // In code-point order these come as 何 刘 吴 陈 马 黄.
        const char *names[] = {"何静", "刘洋", "吴刚", "陈建国", "马丽", "黄梅"};
        // ID runs 1 to 6 and BH Y1 to Y6. BMID is i % 2 + 1, so i = 0, 2 and 4 give department 1,
        // and i = 1, 3 and 5 give department 2.
        for (int i = 0; i < 6; ++i) // 何静, 吴刚 and 马丽 in department 1
            exec(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (%1, 'Y%1', '%2', %3)")
                     .arg(i + 1)
                     .arg(QString::fromUtf8(names[i]))
                     .arg(i % 2 + 1));
        // Without department 2, the inner join in ordered_data would drop three employees and
        // return only half the pinyin list.
        exec(QStringLiteral("insert into BM (ID, MC) values (2, '财务部')")); // 1 is seeded
        // Codes and names that differ in case, width or accent.
        exec(QStringLiteral("create table T (ID integer, BH varchar(10), MC varchar(20))"));
        // The where clauses below rely on these IDs: 1 to 3 are one code and one name in three
        // spellings, 4 and 5 are Chinese names, and 6 is the accented row that the ordering case
        // leaves out.
        const char *rowsOfT[] = {"1, 'a01', 'alice'",
                                 "2, 'A01', 'ALICE'",
                                 "3, 'Ａ01', 'Alice'",
                                 "4, 'b01', '张三'",
                                 "5, 'B01', '陈红'",
                                 "6, 'é01', 'Émile'"};
        for (const char *values : rowsOfT)
            exec(QStringLiteral("insert into T (ID, BH, MC) values (%1)")
                     .arg(QString::fromUtf8(values)));
    }

    void ordered_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        // In pinyin order the names read chen, he, huang, liu, ma, wu. A code-point sort gives a
        // different order and fails every row that expects this list.
        const QStringList pinyin = list("陈建国,何静,黄梅,刘洋,马丽,吴刚");
        QStringList reversed = pinyin;
        // The descending case expects the exact reverse, with wu first and chen last.
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("a column") << QStringLiteral("select XM from YG order by XM") << pinyin;
        QTest::newRow("a column, descending")
            << QStringLiteral("select XM from YG order by XM desc") << reversed;
        QTest::newRow("a qualified column of a join")
            << QStringLiteral("select Y.XM from YG Y inner join BM B on Y.BMID = B.ID order by "
                              "Y.XM")
            << pinyin;
        QTest::newRow("an expression")
            << QStringLiteral("select XM & '' as x from YG order by XM & ''") << pinyin;
        QTest::newRow("an alias of an expression")
            << QStringLiteral("select Trim(XM) as x from YG order by x") << pinyin;
        QTest::newRow("an ordinal") << QStringLiteral("select XM from YG order by 1") << pinyin;
        QTest::newRow("an expression of a derived table")
            << QStringLiteral("select x from (select Left(XM, 9) as x from YG) order by x")
            << pinyin;
        // The two halves split the names at ID 3, so only an order applied to the whole union
        // gives the full pinyin list.
        QTest::newRow("a union") << QStringLiteral(
            "select XM from YG where ID <= 3 union select XM from YG where ID > "
            "3 order by XM") << pinyin;
        QTest::newRow("a union of expressions")
            << QStringLiteral("select XM & '' as x from YG where ID <= 3 union all select XM & '' "
                              "from YG where ID > 3 order by 1")
            << pinyin;
        // The six names all differ, so top 3 must give chen, he and huang, the first three in
        // pinyin.
        QTest::newRow("top, ties decided by the same order")
            << QStringLiteral("select top 3 XM from YG order by XM") << pinyin.mid(0, 3);
        QTest::newRow("group by, ordered")
            << QStringLiteral("select XM from YG group by XM order by XM") << pinyin;
        QTest::newRow("distinct, ordered")
            << QStringLiteral("select distinct XM from YG order by XM") << pinyin;
        // a01 and A01 compare equal without case, so the second key, ID, puts 1 before 2. The
        // full-width Ａ01 (ID 3) is a different code and sorts after both, yet still before b01.
        QTest::newRow("letters without case, before by accent and width")
            << QStringLiteral("select BH from T where ID <> 6 order by BH, ID")
            << list("a01,A01,Ａ01,b01,B01");
        // These are rows 4, 5 and 1: 陈红 (chen) comes before 张三 (zhang), and both Chinese names
        // come before the Latin alice.
        QTest::newRow("Chinese characters by pinyin before Latin letters")
            << QStringLiteral("select MC from T where ID in (1, 4, 5) order by MC")
            << list("陈红,张三,alice");
    }
    void ordered()
    {
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        // Compares the whole list, so both the order and the number of rows must match.
        QCOMPARE(rows(jet), expected);
    }

    void compared_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("expected");
        // Only 陈建国 sorts before 何静 in pinyin, so the count is 1. In code-point order 何静 comes
        // first, which would give 0.
        QTest::newRow("less than a column")
            << QStringLiteral("select count(*) from YG where XM < '何静'") << QStringLiteral("1");
        // 黄梅, 刘洋, 马丽 and 吴刚 follow 何静 in pinyin. With the literal on the left, the comparison must
        // keep the same rules.
        QTest::newRow("greater than, the literal first")
            << QStringLiteral("select count(*) from YG where '何静' < XM") << QStringLiteral("4");
        QTest::newRow("an expression less than a literal")
            << QStringLiteral("select count(*) from YG where XM & '' < '何静'")
            << QStringLiteral("1");
        // Between is inclusive at both ends, taking 何静, 黄梅 and 刘洋.
        QTest::newRow("between") << QStringLiteral(
            "select count(*) from YG where XM between '何静' and '刘洋'")
                                 << QStringLiteral("3");
        QTest::newRow("between, an expression")
            << QStringLiteral("select count(*) from YG where Trim(XM) between '何静' and '刘洋'")
            << QStringLiteral("3");
        // alice, ALICE and Alice (IDs 1 to 3) all equal 'ALICE'.
        QTest::newRow("equal without regard to case")
            << QStringLiteral("select count(*) from T where MC = 'ALICE'") << QStringLiteral("3");
        QTest::newRow("an expression equal without regard to case")
            << QStringLiteral("select count(*) from T where MC & '' = 'aLiCe'")
            << QStringLiteral("3");
        // a01 and A01 match 'A01'; the full-width Ａ01 does not.
        QTest::newRow("in, without regard to case, width counts")
            << QStringLiteral("select count(*) from T where BH in ('A01')") << QStringLiteral("2");
        QTest::newRow("a full-width code is another code")
            << QStringLiteral("select ID from T where BH = 'Ａ01'") << QStringLiteral("3");
        QTest::newRow("an accent is another letter")
            << QStringLiteral("select count(*) from T where MC = 'emile'") << QStringLiteral("0");
        // The three spellings of alice all match 'AL%'.
        QTest::newRow("like keeps its wildcards and its case")
            << QStringLiteral("select count(*) from T where MC like 'AL%'") << QStringLiteral("3");
    }
    void compared()
    {
        QFETCH(QString, jet);
        QFETCH(QString, expected);
        // Each statement here yields exactly one row with one cell.
        QCOMPARE(rows(jet), QStringList{expected});
    }

    void extremes_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("expected");
        // Min is the first name in pinyin and Max the last, not the code-point extremes.
        QTest::newRow("of a column")
            << QStringLiteral("select Min(XM), Max(XM) from YG") << QStringLiteral("陈建国|吴刚");
        QTest::newRow("of an expression")
            << QStringLiteral("select Min(XM & ''), Max(Trim(XM)) from YG")
            << QStringLiteral("陈建国|吴刚");
        // Department 1 holds 何静, 吴刚 and 马丽, so he is its Min and wu its Max. Only this first row
        // is compared.
        QTest::newRow("per group")
            << QStringLiteral("select BMID, Min(XM), Max(XM) from YG group by BMID order by BMID")
            << QStringLiteral("1|何静|吴刚");
        QTest::newRow("of a derived table's expression")
            << QStringLiteral("select Min(x), Max(x) from (select XM & '' as x from YG)")
            << QStringLiteral("陈建国|吴刚");
    }
    void extremes()
    {
        QFETCH(QString, jet);
        QFETCH(QString, expected);
        // value(0) yields an empty string when no row comes back, which fails against any expected
        // text.
        QCOMPARE(rows(jet).value(0), expected);
    }

    // Grouping and removing duplicates still fold case and nothing else.
    void grouped_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        // IDs 1 to 3 are three spellings of alice. They fold into one group of 3, so the result is
        // a single row.
        QTest::newRow("group by a column")
            << QStringLiteral("select count(*) from T where ID < 4 group by MC")
            << QStringList{QStringLiteral("3")};
        // Across all six rows, the three alice spellings form one group of 3. Émile stays apart
        // because the accent is not folded, and it sorts after alice.
        QTest::newRow("group by an expression, in pinyin order")
            << QStringLiteral("select MC & '', count(*) from T group by MC & '' order by MC & ''")
            << list("陈红|1,张三|1,alice|3,Émile|1");
        // a01 and A01 collapse into one row, shown as a01. Ａ01 stays a row of its own.
        QTest::newRow("distinct codes: case folds, width does not")
            << QStringLiteral("select distinct BH from T where ID < 4 order by BH")
            << list("a01,Ａ01");
        // alice and ALICE count as one row once the union removes duplicates, so the derived table
        // has 1 row.
        QTest::newRow("union removes rows equal but for case")
            << QStringLiteral("select count(*) from (select MC from T where ID = 1 union select MC "
                              "from T where ID = 2)")
            << QStringList{QStringLiteral("1")};
    }
    void grouped()
    {
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        QCOMPARE(rows(jet), expected);
    }

    // A unique code refuses the same code in other letter case, and takes a
    // code that only looks alike.
    void uniqueCodes()
    {
        exec(QStringLiteral("insert into AppUser (ID, uCode, uName) values (11, 'LIU', '刘洋')"));
        // Row 11 is taken, 12 is refused and 13 is taken, so the unique check on uCode folds case
        // but not width.
        QVERIFY_THROWS_EXCEPTION(ServerError,
                                 exec(QStringLiteral(
                                     "insert into AppUser (ID, uCode) values (12, 'liu')")));
        exec(
            QStringLiteral("insert into AppUser (ID, uCode, uName) values (13, 'ＬＩＵ', '刘洋')"));
        // 'Liu' finds 11 (LIU) without regard to case, but not 13 (ＬＩＵ), because width is kept.
        QCOMPARE(rows(QStringLiteral("select ID from AppUser where uCode = 'Liu'")),
                 QStringList{QStringLiteral("11")});
        auto check = m_db->query(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check->next());
        QCOMPARE(check->value(0).toString(), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(tst_JetCollation)
#include "tst_jetcollation.moc"
