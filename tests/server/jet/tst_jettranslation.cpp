// The Jet engine on its own: what it refuses and how it says so, the rules
// whose arithmetic decides money and stock, and the translation cache.
#include "FuzzStatement.h"
#include "JetStatements.h"
#include "server/DataFolder.h"
#include "server/jet/JetError.h"
#include "server/jet/JetTranslator.h"
#include "server/store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

// Describes each table afresh and spoils the one it described before, as a
// store that keeps no cache may: the spoiled table stays readable (no memory
// is freed) but names nothing, so a reference kept too long shows in any build.
class FickleSchema : public Jet::Schema
{
public:
    // Keeps a reference to the real schema, which must outlive this object.
    explicit FickleSchema(Jet::Schema &real)
        : m_real(real)
    {}

    // Spoils the copy it returned last before making a new one; all copies stay owned in
    // m_described until the object dies, so a pointer kept too long reads an empty table with
    // another name instead of freed memory, and the SQL produced changes.
    const Jet::SchemaTable *describeTable(const QString &name) override
    {
        if (!m_described.empty()) {
            m_described.back()->name = QStringLiteral("已作废");
            m_described.back()->columns.clear();
        }
        const Jet::SchemaTable *table = m_real.describeTable(name);
        // A table the real schema does not know yields null, after the previous copy has already
        // been spoiled.
        if (!table)
            return nullptr;
        m_described.push_back(std::make_unique<Jet::SchemaTable>(*table));
        return m_described.back().get();
    }
    // Forwarded unchanged, so the translator decides about its cache as it does with the real
    // schema.
    quint64 schemaGeneration() override { return m_real.schemaGeneration(); }

private:
    Jet::Schema &m_real;
    // Owns each description handed out; only the last one still names its table and columns.
    std::vector<std::unique_ptr<Jet::SchemaTable>> m_described;
};

// Shares one template database and one translator across cases; each case that writes inserts into
// T inside begin and rollback, so T is empty at the start of the next case.
class tst_JetParser : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Declared before m_translator, which holds a reference to it; members are destroyed in
    // reverse order, so the translator goes first.
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<Jet::Translator> m_translator;

    QStringList rows(const QString &jet) { return JetStatements::rows(*m_db, *m_translator, jet); }
    void exec(const QString &jet) { JetStatements::exec(*m_db, *m_translator, jet); }

private Q_SLOTS:
    void initTestCase()
    {
        // The template database holds the tables the statements name, such as HP, KH and CK; T is
        // the only table made here.
        DataFolder folder(m_dir.path());
        folder.initialize(false);
        m_db = std::make_unique<SqliteDatabase>(folder.templatePath());
        m_translator = std::make_unique<Jet::Translator>(*m_db);
        // MC's 20 characters and the bit column ZT are the limits the write tests below hit.
        exec(QStringLiteral(
            "create table T (ID int, MC text(20), SL float, DJ float, RQ datetime, ZT bit)"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // Each message only has to appear inside the refusal; "form" is the tenth character of
        // "select * form HP", counting from 1.
        QTest::newRow("misspelt keyword, with its place")
            << QStringLiteral("select * form HP") << QStringLiteral("第 10 个字符");
        QTest::newRow("open string")
            << QStringLiteral("select 'abc from HP") << QStringLiteral("字符串没有结束");
        QTest::newRow("open bracket")
            << QStringLiteral("select [PM from HP") << QStringLiteral("名称缺少");
        QTest::newRow("open date")
            << QStringLiteral("select #2026-01-01 from HP") << QStringLiteral("日期缺少");
        QTest::newRow("impossible date")
            << QStringLiteral("select #2026-13-45#") << QStringLiteral("无效");
        QTest::newRow("unknown function")
            << QStringLiteral("select Frobnicate(1) from HP") << QStringLiteral("未定义的函数");
        QTest::newRow("unknown column")
            << QStringLiteral("select NoSuchColumn from HP") << QStringLiteral("未知的字段");
        QTest::newRow("unknown table")
            << QStringLiteral("select * from NoSuchTable") << QStringLiteral("找不到表");
        QTest::newRow("unknown alias")
            << QStringLiteral("select x.ID from HP a") << QStringLiteral("未知的表或别名");
        QTest::newRow("ambiguous column")
            << QStringLiteral("select ID from HP, KH") << QStringLiteral("歧义");
        QTest::newRow("missing expression")
            << QStringLiteral("select * from HP where") << QStringLiteral("表达式");
        QTest::newRow("two statements")
            << QStringLiteral("select 1; drop table HP") << QStringLiteral("多余的内容");
        QTest::newRow("empty") << QString() << QStringLiteral("SELECT");
        QTest::newRow("stray character")
            << QStringLiteral("select 1 @ 2") << QStringLiteral("无法识别的字符");
        // 400 parentheses on each side of 1 pass the depth the translator accepts.
        QTest::newRow("too deep") << QStringLiteral("select ") + QString(400, QLatin1Char('('))
                                         + QStringLiteral("1") + QString(400, QLatin1Char(')'))
                                  << QStringLiteral("嵌套太深");
        QTest::newRow("a chain longer than any statement Jet reads")
            << QStringLiteral("select 1") + QStringLiteral(" + 1").repeated(100000)
            << QStringLiteral("语句太长");
        // Because MC + 1 may join or add depending on the data, this chain of 2,000 is refused,
        // while longChains runs a 1,500-term chain starting from a text literal.
        QTest::newRow("a chain of + whose types only the data tells, past what SQLite reads")
            << QStringLiteral("select MC") + QStringLiteral(" + 1").repeated(2000)
                   + QStringLiteral(" from T")
            << QStringLiteral("表达式太复杂");
        QTest::newRow("wrong argument count")
            << QStringLiteral("select iif(1, 2) from HP") << QStringLiteral("参数个数");
        // X is named only in the select list, so where cannot see it.
        QTest::newRow("alias in where") << QStringLiteral("select SL*2 as X from T where X > 1")
                                        << QStringLiteral("未知的字段");
        QTest::newRow("text that is no date")
            << QStringLiteral("select * from T where RQ > 'yesterday'")
            << QStringLiteral("数据类型不匹配");
        QTest::newRow("alias naming itself")
            << QStringLiteral("select sum(SL) as SL from T") << QStringLiteral("循环引用");
        QTest::newRow("union widths")
            << QStringLiteral("select ID from T union select ID, MC from T")
            << QStringLiteral("字段个数");
    }
    // Only translates, so nothing is executed; a statement that translates fails the row.
    void refusals()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        try {
            m_translator->translate(sql);
            QFAIL("the statement was accepted");
        } catch (const JetError &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void moneyAndStockArithmetic_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // On an empty table max(ID) is Null, so iif gives 1 rather than Null + 1.
        QTest::newRow("next key on an empty table is 1")
            << QString() << QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) from T")
            << QStringList{QStringLiteral("1")};
        // 46086 is the day serial of 2026-03-05 (46027 below is 2026-01-05, 59 days earlier), and
        // 86399/86400 is its last second; 23:00 gives 46086.958…, under the bound, while 00:00:30
        // the next day gives 46087.0003…, over it, so the count is 1.
        QTest::newRow("a row at 23:00 counts against the day end, the next day's does not")
            << QStringLiteral("insert into T (ID, RQ) values (1, #2026-03-05 23:00:00#);"
                              "insert into T (ID, RQ) values (2, #2026-03-06 00:00:30#)")
            << QStringLiteral("select count(*) from T where RQ <= %1")
                   .arg(46086.0 + 86399.0 / 86400.0, 0, 'f', 10)
            << QStringList{QStringLiteral("1")};
        // (3·10 + 4·11) / (3 + 4) = 74/7, compared to 17 significant digits, so no rounding is
        // allowed.
        QTest::newRow("average cost is the exact fraction")
            << QStringLiteral("insert into T (ID, SL, DJ) values (1, 3, 10);insert into T (ID, SL, "
                              "DJ) values (2, 4, 11)")
            << QStringLiteral("select sum(SL*DJ)/sum(SL) from T")
            << QStringList{QString::number(74.0 / 7.0, 'g', 17)};
        QTest::newRow("division by zero is Null, not a failure")
            << QStringLiteral("insert into T (ID, SL) values (1, 0)")
            << QStringLiteral("select 10/SL from T") << QStringList{QStringLiteral("NULL")};
        // 7/2 gives 3.5, not the integer 3.
        QTest::newRow("integer division divides as floating point")
            << QString() << QStringLiteral("select 7/2") << QStringList{QStringLiteral("3.5")};
        // + with Null gives Null, while & treats Null as empty, so "Null & MC" is "ab".
        QTest::newRow("text plus text joins, Null & text keeps the text")
            << QStringLiteral("insert into T (ID, MC) values (1, 'ab')")
            << QStringLiteral("select MC + '_' + MC, Null & MC, MC + Null from T")
            << QStringList{QStringLiteral("ab_ab|ab|NULL")};
        // The match must ignore case in a plain comparison, after + '' and in IN alike.
        QTest::newRow("text compares without case")
            << QStringLiteral("insert into T (ID, MC) values (1, 'Ab01')")
            << QStringLiteral("select count(*) from T where MC = 'AB01' and MC + '' = 'ab01' and "
                              "MC in ('aB01')")
            << QStringList{QStringLiteral("1")};
        // Text written into a date column is read back as the serial 46027, so it equals both the
        // date literal and the number.
        QTest::newRow("text compared with a date column becomes a date")
            << QStringLiteral("insert into T (ID, RQ) values (1, '2026-01-05')")
            << QStringLiteral("select count(*) from T where RQ = '2026-01-05' and RQ = "
                              "#2026-01-05# and RQ = 46027")
            << QStringList{QStringLiteral("1")};
        // True is stored as -1, and Not of -1 is 0.
        QTest::newRow("True is -1") << QStringLiteral("insert into T (ID, ZT) values (1, True)")
                                    << QStringLiteral("select ZT, ZT = True, not ZT from T")
                                    << QStringList{QStringLiteral("-1|-1|0")};
        // JEA = 2·5 = 10 and JEB = 2, so JEC, which uses both names, is 12.
        QTest::newRow("a select alias serves the items after it")
            << QStringLiteral("insert into T (ID, SL, DJ) values (1, 2, 5)")
            << QStringLiteral("select SL*DJ as JEA, SL as JEB, JEA + JEB as JEC from T")
            << QStringList{QStringLiteral("10|2|12")};
        // IDs 1 and 2 tie on SL = 5; ordering next by column 1 (ID) ends the tie, so top 1 returns
        // only ID 1.
        QTest::newRow("top keeps ties")
            << QStringLiteral(
                   "insert into T (ID, SL) values (1, 5);insert into T (ID, SL) values (2, 5);"
                   "insert into T (ID, SL) values (3, 1)")
            << QStringLiteral("select top 1 ID from T order by SL desc, 1")
            << QStringList{QStringLiteral("1")};
        // With no second key both tied rows come back; more than one expected row makes the test
        // sort the answer, since their order is not fixed.
        QTest::newRow("top 1 by a tied key returns the tie")
            << QStringLiteral(
                   "insert into T (ID, SL) values (1, 5);insert into T (ID, SL) values (2, 5);"
                   "insert into T (ID, SL) values (3, 1)")
            << QStringLiteral("select top 1 ID from T order by SL desc")
            << QStringList{QStringLiteral("1"), QStringLiteral("2")};
        // The literal holds QString placeholders that must come out unchanged, and 50 percent of
        // two rows is one row.
        QTest::newRow("top percent keeps the statement's text as written")
            << QStringLiteral("insert into T (ID) values (1);insert into T (ID) values (2)")
            << QStringLiteral("select top 50 percent '%2 %1' as X from T")
            << QStringList{QStringLiteral("%2 %1")};
        QTest::newRow("switch without a match is Null")
            << QString() << QStringLiteral("select switch(1=2, 'a', 2=3, 'b')")
            << QStringList{QStringLiteral("NULL")};
    }
    // Setup runs statement by statement, split on ';', so a setup literal must not contain one;
    // rows are read before rollback, which leaves T empty again.
    void moneyAndStockArithmetic()
    {
        QFETCH(QString, setup);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        m_db->begin();
        for (const QString &statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            exec(statement);
        QStringList actual = rows(query);
        m_db->rollback();
        if (expected.size() > 1)
            actual.sort();
        QCOMPARE(actual, expected);
    }

    // Jet refuses a text longer than its column and Null in a Yes/No column,
    // in any statement that writes them; the row that was there stays as it was.
    void writesAColumnCannotTake_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // The seed row's MC 'a' and each statement below produce a text of 21 characters, one more
        // than MC's 20.
        const QString tooSmall = QStringLiteral(
            "字段“MC”太小：最多容纳 20 个字符，要写入的内容有 21 个字符");
        const QString yesNo = QStringLiteral("是/否字段“ZT”不能为 Null：只能写入 True 或 False");
        const QString text21 = QStringLiteral("'") + QString(21, QLatin1Char('x'))
                               + QStringLiteral("'");
        QTest::newRow("a long text in VALUES")
            << QStringLiteral("insert into T (ID, MC) values (2, %1)").arg(text21) << tooSmall;
        QTest::newRow("a long text in SET")
            << QStringLiteral("update T set MC = %1").arg(text21) << tooSmall;
        QTest::newRow("a long text built in VALUES")
            << QStringLiteral("insert into T (ID, MC) values (2, String(21, 'x'))") << tooSmall;
        // 'a' & 20 x's makes 21 characters.
        QTest::newRow("a long text built in SET")
            << QStringLiteral("update T set MC = MC & String(20, 'x')") << tooSmall;
        // The select reads the seed row, so the insert writes ID 2 with 21 characters.
        QTest::newRow("a long text built in a SELECT")
            << QStringLiteral("insert into T (ID, MC) select ID + 1, String(21, 'x') from T")
            << tooSmall;
        QTest::newRow("ten thousand characters in a text of twenty")
            << QStringLiteral("update T set MC = Space(10000)")
            << QStringLiteral("字段“MC”太小：最多容纳 20 个字符，要写入的内容有 10000 个字符");
        QTest::newRow("Null in VALUES")
            << QStringLiteral("insert into T (ID, ZT) values (2, Null)") << yesNo;
        QTest::newRow("Null in SET") << QStringLiteral("update T set ZT = Null") << yesNo;
        QTest::newRow("Null chosen in SET")
            << QStringLiteral("update T set ZT = iif(ID = 1, Null, True)") << yesNo;
        // The seed row leaves ZT unset, so copying it writes Null into ZT.
        QTest::newRow("Null read from a row")
            << QStringLiteral("insert into T (ID, ZT) select ID + 1, ZT from T") << yesNo;
        QTest::newRow("Null selected")
            << QStringLiteral("insert into T (ID, ZT) select 2, Null") << yesNo;
    }
    // The refusal may come from translation (JetError) or from running the SQL (ServerError), so
    // both are caught; the rows are read before rollback so they show what the failed statement
    // left, which must be exactly the seed row.
    void writesAColumnCannotTake()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        m_db->begin();
        exec(QStringLiteral("insert into T (ID, MC) values (1, 'a')"));
        QString failure;
        try {
            exec(statement);
        } catch (const JetError &error) {
            failure = error.message();
        } catch (const ServerError &error) {
            failure = error.message();
        }
        const QStringList after = rows(QStringLiteral("select ID, MC, ZT from T"));
        m_db->rollback();
        QVERIFY2(failure.contains(message), qPrintable(failure));
        QCOMPARE(after, QStringList{QStringLiteral("1|a|NULL")});
    }

    void writesAColumnCanTake_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        // 20 CJK characters fit a column of 20, so the limit counts characters, not bytes.
        QTest::newRow("a text as long as its column")
            << QStringLiteral("update T set MC = String(20, '青')")
            << QStringLiteral("select Len(MC) from T") << QStringLiteral("20");
        QTest::newRow("a number as text")
            << QStringLiteral("update T set MC = 12345") << QStringLiteral("select MC from T")
            << QStringLiteral("12345");
        // "is null" is True, shown as -1.
        QTest::newRow("Null in a text column")
            << QStringLiteral("update T set MC = Null")
            << QStringLiteral("select MC is null from T") << QStringLiteral("-1");
        // Any nonzero number, here 2, is stored as True (-1).
        QTest::newRow("a number as Yes/No")
            << QStringLiteral("update T set ZT = 2") << QStringLiteral("select ZT from T")
            << QStringLiteral("-1");
        // MC is 'a', which equals 'A' without case, so ZT becomes True (-1).
        QTest::newRow("a comparison as Yes/No")
            << QStringLiteral("update T set ZT = (MC = 'A')") << QStringLiteral("select ZT from T")
            << QStringLiteral("-1");
        // The three columns all named A go to ID, RQ and MC by position; '2024-01-01' becomes the
        // serial 45292, four days before 45296, which is 2024-01-05.
        QTest::newRow("two selected columns of one name go each to its own")
            << QStringLiteral(
                   "insert into T (ID, RQ, MC) select 2 as A, '2024-01-01' as A, 'b' as A")
            << QStringLiteral("select RQ, MC from T where ID = 2") << QStringLiteral("45292|b");
    }
    // Both refusal types are caught so that an unexpected refusal reaches the log with its message
    // instead of leaving the test.
    void writesAColumnCanTake()
    {
        QFETCH(QString, statement);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        m_db->begin();
        exec(QStringLiteral("insert into T (ID, MC) values (1, 'a')"));
        QStringList actual;
        QString failure;
        try {
            exec(statement);
            actual = rows(check);
        } catch (const JetError &error) {
            failure = error.message();
        } catch (const ServerError &error) {
            failure = error.message();
        }
        m_db->rollback();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(actual, QStringList{expected});
    }

    // Long chains run, written flat for SQLite, whatever their length (over a
    // table: SQLite's own flattening of a derived table nests Ands again).
    void longChains_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        auto repeat = [](const char *text, int n) { return QString::fromLatin1(text).repeated(n); };
        QTest::newRow("4,400 ones added")
            << QStringLiteral("select 1") + repeat("+1", 4399) << QStringLiteral("4400");
        // 100 comparisons, only the last true, so the seed row counts once.
        QTest::newRow("100 Ors, the last one true")
            << QStringLiteral("select count(*) from T where ID = 2") + repeat(" or ID = 2", 98)
                   + QStringLiteral(" or ID = 1")
            << QStringLiteral("1");
        // 1 + 998 + 1 comparisons; the last one is false for the seed row ('a' is not 'b'), so the
        // count is 0.
        QTest::newRow("1,000 Ands, one false")
            << QStringLiteral("select count(*) from T where ID = 1") + repeat(" and ID = 1", 998)
                   + QStringLiteral(" and MC = 'b'")
            << QStringLiteral("0");
        // All 20,000 comparisons are false for ID 1, so Not makes the condition true and the count
        // 1.
        QTest::newRow("20,000 Ors under Not")
            << QStringLiteral("select count(*) from T where not (ID = 2")
                   + repeat(" or ID = 2", 19999) + QStringLiteral(")")
            << QStringLiteral("1");
        // 1 + 4,999 'a' pieces with Null joined as empty give length 5,000.
        QTest::newRow("5,000 pieces joined by &, Null among them")
            << QStringLiteral("select Len('a'") + repeat(" & 'a' & Null", 4999)
                   + QStringLiteral(")")
            << QStringLiteral("5000");
        QTest::newRow("300 texts joined by +")
            << QStringLiteral("select Len('ab'") + repeat(" + 'ab'", 299) + QStringLiteral(")")
            << QStringLiteral("600");
        // One Null among the texts joined by + makes the whole result Null.
        QTest::newRow("300 texts joined by +, one of them Null")
            << QStringLiteral("select 'ab'") + repeat(" + 'ab'", 200) + QStringLiteral(" + Null")
                   + repeat(" + 'ab'", 99)
            << QStringLiteral("NULL");
        // '1' + 1 adds as numbers, so 1 plus 1,499 ones is 1,500.
        QTest::newRow("1,500 terms added whose types only the data tells")
            << QStringLiteral("select '1'") + repeat(" + 1", 1499) << QStringLiteral("1500");
        // '1' + '2' joins to '12', which then adds with 300 ones: 312; the chain runs from the
        // left.
        QTest::newRow("numbers added after texts joined")
            << QStringLiteral("select '1' + '2'") + repeat(" + 1", 300) << QStringLiteral("312");
        // 1000 − 300 − (3 − 1) = 698; the parenthesised group stays a single term.
        QTest::newRow("subtractions, taken from the left")
            << QStringLiteral("select 1000") + repeat(" - 1", 300) + QStringLiteral(" - (3 - 1)")
            << QStringLiteral("698");
        QTest::newRow("250 factors")
            << QStringLiteral("select 2") + repeat(" * 1", 249) << QStringLiteral("2");
        QTest::newRow("a product of Null")
            << QStringLiteral("select 2 * Null") + repeat(" * 1", 200) << QStringLiteral("NULL");
    }
    // Chains run over T holding one row, so the counts and Ands above have a row to test.
    void longChains()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        m_db->begin();
        exec(QStringLiteral("insert into T (ID, MC) values (1, 'a')"));
        QStringList actual;
        QString failure;
        try {
            actual = rows(query);
        } catch (const JetError &error) {
            failure = error.message();
        } catch (const ServerError &error) {
            failure = error.message();
        }
        m_db->rollback();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(actual, QStringList{expected});
    }

    // Inputs the fuzzer found (and a few made by hand): refused with a message
    // or translated into SQL that SQLite reads; never a crash.
    void fuzzCases_data()
    {
        QTest::addColumn<QString>("path");
        // JET_FUZZ_DIR is a path given when building; each file other than README.md becomes one
        // row named after the file, in name order.
        const QDir dir(QStringLiteral(JET_FUZZ_DIR));
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Name)) {
            if (file.fileName() != u"README.md")
                QTest::newRow(qPrintable(file.fileName())) << file.filePath();
        }
    }
    void fuzzCases()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's bytes are turned into a statement the way the fuzzer does it.
        const QString sql = FuzzStatement::fromInput(file.readAll());
        std::shared_ptr<const Jet::Translation> t;
        try {
            t = m_translator->translate(sql);
        } catch (const JetError &) {
            return; // refused with a message
        }
        // A statement the translator accepts must reach SQLite as SQL it can parse; any other
        // error from running it briefly is allowed.
        const QString refusal = FuzzStatement::runBriefly(m_db->handle(), t->sql);
        QVERIFY2(!refusal.contains(QStringLiteral("syntax error")), qPrintable(refusal));
        // After a statement that changes the schema the database drops what it knows of it, so
        // later cases see the tables as they now are.
        if (t->changesSchema)
            m_db->forgetSchema();
    }

    // A statement may read tables the connection has not described before
    // while it still works on its own: the tables described first stay valid.
    void targetSurvivesTablesReadAfterIt()
    {
        // A separate connection and translator on the same file, so the table descriptions start
        // empty and are built up by this loop.
        SqliteDatabase db(m_db->path());
        Jet::Translator translator(db);
        const QStringList names = db.tableNames();
        QVERIFY(names.size() > 64); // enough for the table cache to grow several times
        for (const QString &name : names) {
            if (name == u"T")
                continue;
            // T is described first as the target; each statement then reads another table, and the
            // set clause after it must still come out as "SL" = 1.
            const QString sql
                = QStringLiteral("update T set MC = (select count(*) from [%1]), SL = 1").arg(name);
            try {
                QVERIFY(translator.translate(sql)->sql.contains(QStringLiteral("\"SL\" = 1")));
            } catch (const JetError &error) {
                QFAIL(qPrintable(name + QStringLiteral(": ") + error.message()));
            }
        }
    }

    // The generator keeps nothing the schema handed out across its next
    // description: a store that describes each table afresh translates every
    // statement as the caching store does.
    void generatorKeepsNoDescriptionAcrossAnother_data()
    {
        QTest::addColumn<QString>("sql");
        QStringList reads;
        // Up to 48 tables other than T, each read by its own subquery and joined by +.
        for (const QString &name : m_db->tableNames()) {
            if (name != u"T" && reads.size() < 48)
                reads << QStringLiteral("(select count(*) from [%1])").arg(name);
        }
        // The where clause matches no row; the statement is only translated anyway.
        QTest::newRow("an update reading 48 other tables")
            << QStringLiteral("update T set SL = %1, MC = 'x', ZT = True where ID = -1")
                   .arg(reads.join(QStringLiteral(" + ")));
        QTest::newRow("an insert of values read from other tables")
            << QStringLiteral("insert into T (ID, MC, ZT) values ((select max(ID) from HP), "
                              "(select max(PM) from HP), (select count(*) from KH) > 0)");
        QTest::newRow("an insert of a select reading other tables")
            << QStringLiteral("insert into T (ID, MC, SL) select ID, (select max(MC) from CK), "
                              "(select count(*) from KH) from HP");
        QTest::newRow("an update through a join reading another table")
            << QStringLiteral("update T inner join HP on T.ID = HP.ID set T.MC = (select max(BH) "
                              "from KH), T.SL = HP.JJ, T.ZT = False");
        QTest::newRow("a select over tables read again in subqueries")
            << QStringLiteral("select h.PM, (select count(*) from KH), c.MC from HP h, CK c "
                              "where h.CKID = c.ID and exists (select * from GYS where GYS.ID = "
                              "h.ID)");
    }
    // Each side gets a new translator so nothing is taken from a cache; equal SQL shows nothing
    // kept from a spoiled description reached the output.
    void generatorKeepsNoDescriptionAcrossAnother()
    {
        QFETCH(QString, sql);
        FickleSchema fickle(*m_db);
        QString expected;
        QString actual;
        try {
            expected = Jet::Translator(*m_db).translate(sql)->sql;
            actual = Jet::Translator(fickle).translate(sql)->sql;
        } catch (const JetError &error) {
            QFAIL(qPrintable(error.message()));
        }
        QCOMPARE(actual, expected);
    }

    // Many long statements, each different: what the cache keeps stays within
    // its bytes, and a statement too large to keep is still translated.
    void cacheIsBoundedInBytes()
    {
        // A new translator so the cache starts empty.
        Jet::Translator translator(*m_db);
        const QString filler(100000, QLatin1Char('x'));
        for (int i = 0; i < 100; ++i) {
            // The number i makes each statement new, so each of the 100 is translated and offered
            // to the cache, each about 100,000 characters.
            const QString sql = QStringLiteral("select '%1%2' as X").arg(i).arg(filler);
            QVERIFY(translator.translate(sql)->sql.contains(filler));
            // The bound is checked after each insertion, not only at the end.
            QVERIFY2(translator.cachedBytes() <= Jet::Translator::CacheBytes,
                     qPrintable(QString::number(translator.cachedBytes())));
        }
        // More than one entry kept shows the bound is not met by keeping only the latest.
        QVERIFY(translator.cachedCount() > 1);
        const QString huge = QStringLiteral("select '%1' as X")
                                 .arg(QString(2000000, QLatin1Char('y')));
        // About 2,000,000 characters, which the test expects to be too large to keep.
        const auto once = translator.translate(huge);
        QVERIFY(once->sql.size() > 2000000);
        // A second translation returns a different object, so the first was not kept.
        QVERIFY(translator.translate(huge).get() != once.get()); // not kept
        QVERIFY(translator.cachedBytes() <= Jet::Translator::CacheBytes);
    }

    void translationsAreCachedUntilTheSchemaChanges()
    {
        const QString sql = QStringLiteral("select ID, MC from T where ID = 1");
        const auto first = m_translator->translate(sql);
        // The same statement again gives back the same cached object.
        QCOMPARE(m_translator->translate(sql).get(), first.get());
        // Creating a table through this connection changes the schema, so the cached translation
        // is not returned again.
        exec(QStringLiteral("create table T2 (ID int)"));
        QVERIFY(m_translator->translate(sql).get() != first.get());
        // A table made by another connection is seen at once.
        {
            // Another connection on the same file creates T3; the block ends so that connection
            // closes before the next translation.
            SqliteDatabase other(m_db->path());
            other.execute(QStringLiteral("create table T3 (ID INTEGER)"));
        }
        // Translation succeeds instead of refusing T3 as an unknown table.
        QVERIFY(m_translator->translate(QStringLiteral("select ID from T3")));
        // Both tables are dropped so the template is left as initTestCase made it.
        exec(QStringLiteral("drop table T2"));
        exec(QStringLiteral("drop table T3"));
    }
};

QTEST_GUILESS_MAIN(tst_JetParser)
#include "tst_jettranslation.moc"
