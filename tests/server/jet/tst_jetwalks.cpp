// Every walk over a statement's tree (the parser's descent, the generator's,
// the tree's destructor, SQLite reading what the generator wrote) at the
// tallest tree the parser accepts for each kind of nesting, one level past
// it, and at it followed by a syntax error; all on a thread with the stack
// Jet::Translator::ThreadStackSize states. The sanitizer build runs it too,
// where frames are larger and a walk past the stack is reported.
#include "server/DataFolder.h"
#include "server/jet/JetError.h"
#include "server/jet/JetParser.h"
#include "server/jet/JetTranslator.h"
#include "server/store/SqliteDatabase.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>

namespace {

using Shape = std::function<QString(int)>;

// Joins n copies of the text; n = 0 gives an empty string, so any shape called with 0 yields its
// statement with no nesting at all.
QString repeated(const char *text, int n)
{
    return QString::fromUtf8(text).repeated(n);
}

// Pairs a data-row tag with a builder that takes a level count n and returns the statement nested
// n deep.
struct NamedShape
{
    const char *name;
    Shape statement; // the statement with n levels of the nesting
};

// Built once as a function-local static, so the index that each data row carries into
// walksAtTheLimits still names the same shape when the row runs.
const QVector<NamedShape> &shapes()
{
    static const QVector<NamedShape> all = {
        {"a chain of subtractions", [](int n) { return "select 1" + repeated(" - 1", n); }},
        {"a chain of divisions in a WHERE",
         [](int n) { return "select * from T where SL = 1" + repeated(" / 1", n); }},
        {"a chain of comparisons", [](int n) { return "select 1" + repeated(" = 1", n); }},
        {"a chain of Xors",
         [](int n) { return "select * from T where ZT" + repeated(" xor ZT", n); }},
        {"parentheses", [](int n) { return "select " + repeated("(", n) + "1" + repeated(")", n); }},
        {"function calls",
         [](int n) { return "select " + repeated("Abs(", n) + "1" + repeated(")", n); }},
        {"Nots", [](int n) { return "select " + repeated("not ", n) + "ZT from T"; }},
        {"signs", [](int n) { return "select " + repeated("- ", n) + "1"; }},
        {"powers", [](int n) { return "select 2" + repeated(" ^ 1", n); }},
        {"scalar subqueries",
         [](int n) { return "select " + repeated("(select ", n) + "1" + repeated(")", n); }},
        {"IN subqueries",
         [](int n) {
             // For n = 2 this gives "select ID from T where ID in (select ID from T where ID in
             // (select ID from T where ID in (1)))".
             return "select ID from T where ID in " + repeated("(select ID from T where ID in ", n)
                    + "(1)" + repeated(")", n);
         }},
        {"EXISTS subqueries",
         [](int n) {
             return "select 1 from T where " + repeated("exists (select 1 from T where ", n)
                    + "1 = 1" + repeated(")", n);
         }},
        {"derived tables",
         [](int n) {
             // Each level closes with ") d", so every derived table gets the alias d; n = 1 gives
             // "select * from (select * from T) d".
             return "select * from " + repeated("(select * from ", n) + "T" + repeated(") d", n);
         }},
        {"parenthesised joins",
         [](int n) { return "select * from " + repeated("(", n) + "T" + repeated(")", n); }},
        {"joins in one FROM item",
         [](int n) {
             // Each join links table i to table i - 1; n = 2 gives "select 1 from T t0 inner join
             // T t1 on t1.ID = t0.ID inner join T t2 on t2.ID = t1.ID".
             QString sql = QStringLiteral("select 1 from T t0");
             for (int i = 1; i <= n; ++i)
                 sql += QStringLiteral(" inner join T t%1 on t%1.ID = t%2.ID").arg(i).arg(i - 1);
             return sql;
         }},
        {"joins spread over a FROM list, joined into one tree",
         [](int n) {
             // Lists the n + 1 single tables t0..tn first, then n items that each join one alias
             // to the next; n = 1 gives "select 1 from T t0, T t1, t0 inner join t1 on t1.ID =
             // t0.ID".
             QStringList items;
             for (int i = 0; i <= n; ++i)
                 items << QStringLiteral("T t%1").arg(i);
             for (int i = 1; i <= n; ++i)
                 items << QStringLiteral("t%1 inner join t%2 on t%2.ID = t%1.ID").arg(i - 1).arg(i);
             return "select 1 from " + items.join(QStringLiteral(", "));
         }},
        {"a chain of subtractions in nested subqueries",
         [](int n) {
             // The 40 enclosing subqueries stay fixed, and only the subtraction chain grows with
             // n, so the limit found is the chain's length under that fixed depth.
             return "select " + repeated("(select ", 40) + "1" + repeated(" - 1", n)
                    + repeated(")", 40);
         }},
        {"a chain of subtractions written into a column",
         [](int n) { return "update T set SL = 1" + repeated(" - SL", n); }},
        {"nested subqueries in inserted values",
         [](int n) {
             return "insert into T (ID) values (" + repeated("(select ", n) + "1" + repeated(")", n)
                    + ")";
         }},
        {"a union in each nested derived table",
         [](int n) {
             return "select * from " + repeated("(select ID from T union select ID from ", n) + "T"
                    + repeated(") u", n);
         }},
    };
    return all;
}

// Only a JetError counts as a refusal; any other exception escapes the search and fails the row.
bool parses(const QString &sql)
{
    try {
        Jet::Parser(sql).parseStatement();
        return true;
    } catch (const JetError &) {
        return false;
    }
}

// The most levels of a kind of nesting the parser accepts.
int tallestAccepted(const Shape &shape)
{
    // Doubles refused until a depth fails, so that accepted always parses and refused never does;
    // with a limit of 100, depths 1 to 64 parse and 128 fails.
    int accepted = 0;
    int refused = 1;
    while (parses(shape(refused))) {
        accepted = refused;
        refused *= 2;
    }
    // Bisects while keeping both bounds true, which relies on every depth below the limit parsing;
    // 64/128 tries 96, 112, 104, 100, 102 and 101, then returns 100.
    while (refused - accepted > 1) {
        const int middle = (accepted + refused) / 2;
        (parses(shape(middle)) ? accepted : refused) = middle;
    }
    return accepted;
}

} // namespace

class tst_JetWalks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SqliteDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        // T is created in the template database that the data folder sets up, with the columns ID,
        // SL and ZT that the shapes name.
        DataFolder folder(m_dir.path());
        folder.initialize(false);
        m_db = std::make_unique<SqliteDatabase>(folder.templatePath());
        m_db->execute(QStringLiteral("create table T (ID int, SL float, ZT bit)"));
        m_db->forgetSchema();
    }

    // Each row carries its shape's index rather than the builder itself.
    void walksAtTheLimits_data()
    {
        QTest::addColumn<int>("shape");
        for (int i = 0; i < shapes().size(); ++i)
            QTest::newRow(shapes().at(i).name) << i;
    }
    void walksAtTheLimits()
    {
        QFETCH(int, shape);
        const Shape &statement = shapes().at(shape).statement;
        const int tallest = tallestAccepted(statement);
        // Every shape must accept at least one level, or the three statements below would test
        // nothing.
        QVERIFY(tallest > 0);
        // The first statement is at the limit, the second is one level past it and must not run,
        // and the third is the deepest tree followed by a syntax error that must be reported as a
        // syntax error.
        const QStringList statements{statement(tallest),
                                     statement(tallest + 1),
                                     statement(tallest) + QStringLiteral(" from from")};
        QStringList outcomes;
        // The captured outcomes list is read only after wait() returns, so the worker and the test
        // thread never touch it at the same time.
        QThread *thread = QThread::create([&] {
            for (const QString &sql : statements) {
                // A new Translator is made for each statement, so one statement's failure carries
                // no state into the next.
                Jet::Translator translator(*m_db);
                try {
                    const auto translation = translator.translate(sql);
                    // Hands the generated SQL to SQLite, so SQLite also walks the deep tree on the
                    // small stack; the statement counts as "ran" only if that succeeds too.
                    m_db->returnsRows(translation->sql);
                    outcomes << QStringLiteral("ran");
                } catch (const JetError &error) {
                    outcomes << error.message();
                } catch (const ServerError &error) {
                    outcomes << error.message();
                }
            }
        });
        // The stack size must be set before start() to take effect for this thread.
        thread->setStackSize(Jet::Translator::ThreadStackSize);
        thread->start();
        QVERIFY(thread->wait());
        delete thread;
        QCOMPARE(outcomes.size(), 3);
        // At the limit, the statement may still fail for another reason, but never for its depth.
        QVERIFY2(!outcomes.at(0).contains(QStringLiteral("嵌套太深")), qPrintable(outcomes.at(0)));
        // Prints only the first 200 characters, since the statement one past the limit can be very
        // long.
        QVERIFY2(outcomes.at(1) != u"ran", qPrintable(statements.at(1).left(200)));
        QVERIFY2(outcomes.at(2).startsWith(QStringLiteral("语法错误")), qPrintable(outcomes.at(2)));
    }
};

QTEST_GUILESS_MAIN(tst_JetWalks)
#include "tst_jetwalks.moc"
