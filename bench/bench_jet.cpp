// The Jet engine's cost: translation time per statement, cold and cached,
// the whole statement corpus through the server beside the same statements
// run directly (hand-written for SQLite; on PostgreSQL what the server runs,
// through libpq), and the text order's cost beside SQLite's own. --store
// picks SQLite, PostgreSQL or both. Prints figures and ratios; never fails
// on time.
#include "BenchAccount.h"
#include "JetCorpus.h"
#include "common/Protocol.h"
#include "server/jet/JetError.h"
#include "server/jet/JetTranslator.h"
#include "server/jet/TextCollation.h"
#include "server/store/Database.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace Protocol;

namespace {

constexpr int rounds = 5;

// An entry with no error and no check counts as a query and is opened; an entry with a check
// changes data.
bool isQuery(const JetCorpus::Entry &e)
{
    return !e.error && e.check.isEmpty();
}

// A statement of the corpus as it is run directly: the hand-written SQLite
// text, or on PostgreSQL the translation the server runs.
struct DirectStatement
{
    // On SQLite this is the corpus entry's hand-written text; on other stores it is
    // account.translate of the Jet text.
    QString sql;
    // True for entries with a check. runDirect wraps these in BEGIN and ROLLBACK so every round
    // starts from the same data.
    bool changes = false;
};

// Returns the wall time in milliseconds for the whole list. It adds one to *failures for each
// statement whose query result is negative, and never resets the counter; the caller zeroes it
// before each round.
double runDirect(Bench::Direct &direct,
                 const std::vector<DirectStatement> &statements,
                 int *failures)
{
    QElapsedTimer timer;
    timer.start();
    for (const DirectStatement &statement : statements) {
        if (statement.changes)
            direct.exec(QStringLiteral("BEGIN"));
        // The timing includes the BEGIN and ROLLBACK around changing statements, matching the
        // Begin and Rollback calls that runServer sends.
        if (direct.query(statement.sql) < 0)
            ++*failures;
        if (statement.changes)
            direct.exec(QStringLiteral("ROLLBACK"));
    }
    return timer.nsecsElapsed() / 1e6;
}

// Skips the same entries that main leaves out of the direct list (errors and entries with no
// SQLite text). The direct list also drops entries whose translation throws, so on PostgreSQL the
// two sides can run different counts. Changing statements run as Begin, Execute, Rollback, and
// only the Execute result counts as a failure.
double runServer(WireClient &client, const QVector<JetCorpus::Entry> &entries, int *failures)
{
    QElapsedTimer timer;
    timer.start();
    for (const JetCorpus::Entry &e : entries) {
        if (e.error || e.sqlite.isEmpty())
            continue;
        QCborMap args;
        args.insert(Key::Provider, QStringLiteral("pTmp"));
        args.insert(Key::Command, e.jet);
        if (isQuery(e)) {
            if (!client.call(Op::Open, args).ok)
                ++*failures;
        } else {
            client.call(Op::Begin);
            if (!client.call(Op::Execute, args).ok)
                ++*failures;
            client.call(Op::Rollback);
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds to run statements to their end, median of the rounds.
double timeStatements(sqlite3 *db, const char *sql)
{
    // sqlite3_exec runs every statement in the string, so a drop followed by a create is timed as
    // one unit. The median is taken over the rounds.
    return Bench::medianMs(rounds, [&](int) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); });
}

// What the Chinese text order costs beside SQLite's own NOCASE: sorting
// 100,000 names of two or three Chinese characters, and building an index
// on them.
void collationCost()
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    Jet::registerTextCollation(db);
    // Builds 100,000 three-character texts on an in-memory database. The first character is chosen
    // by i % 20, the second by (i / 20) % 16, and the third by (i * 7919) % 9 from a string whose
    // first two characters are spaces. For example, i = 0 picks position 1, a space, while i = 1
    // gives 7919 % 9 = 8 and picks position 9.
    sqlite3_exec(db,
                 "create table names (x text);"
                 "with recursive n(i) as (select 0 union all select i + 1 from n where i < 99999) "
                 "insert into names select substr('王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗', "
                 "i % 20 + 1, 1) || substr('建国静洋刚丽梅明华英芳军平伟红霞', (i / 20) % 16 + 1, "
                 "1) || substr('  文武东西南北中', (i * 7919) % 9 + 1, 1) from n",
                 nullptr,
                 nullptr,
                 nullptr);
    const double sortNocase = timeStatements(db, "select x from names order by x collate nocase");
    const double sortChinese = timeStatements(db,
                                              "select x from names order by x collate ZH_NOCASE");
    // Dropping the index first makes each round build it from scratch instead of failing on an
    // existing name.
    const double indexNocase
        = timeStatements(db, "drop index if exists ix; create index ix on names (x collate nocase)");
    const double indexChinese
        = timeStatements(db,
                         "drop index if exists ix; create index ix on names (x collate ZH_NOCASE)");
    sqlite3_close(db);
    std::printf("order by 100,000 names   NOCASE %7.1f ms   ZH_NOCASE %7.1f ms   ratio %5.2f\n",
                sortNocase,
                sortChinese,
                sortChinese / sortNocase);
    std::printf("index on 100,000 names   NOCASE %7.1f ms   ZH_NOCASE %7.1f ms   ratio %5.2f\n",
                indexNocase,
                indexChinese,
                indexChinese / indexNocase);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The corpus directory comes from the build as a macro; corpus.txt and fixture.sql are both
    // read from it.
    const QString corpusDir = QStringLiteral(JET_CORPUS_DIR);
    const QVector<JetCorpus::Entry> entries = JetCorpus::read(corpusDir
                                                              + QStringLiteral("/corpus.txt"));
    // An empty read, whether from a missing file or an empty corpus, ends the run with status 1.
    if (entries.isEmpty()) {
        std::fprintf(stderr, "no corpus at %s\n", qPrintable(corpusDir));
        return 1;
    }
    QFile fixture(corpusDir + QStringLiteral("/fixture.sql"));
    fixture.open(QIODevice::ReadOnly);
    const QByteArray fixtureSql = fixture.readAll();
    // Runs the whole fixture script in one sqlite3_exec and ignores its result. It is passed to
    // forEachStore as the fill step.
    const auto fill = [&fixtureSql](sqlite3 *db) {
        sqlite3_exec(db, fixtureSql.constData(), nullptr, nullptr, nullptr);
    };

    const int status = Bench::forEachStore(
        argc, argv, Bench::Account::Content::Empty, fill, [&](Bench::Account &account) {
            // Translation alone.
            int statements = 0;
            std::vector<double> cold, cached;
            for (int r = 0; r < rounds; ++r) {
                // A fresh Translator each round makes the first pass over the corpus cold. The
                // second pass repeats the same texts on the same translator and gives the cached
                // figure.
                Jet::Translator translator(account.database());
                QElapsedTimer timer;
                timer.start();
                statements = 0;
                for (const JetCorpus::Entry &e : entries) {
                    // Statements that throw JetError are still counted and timed, because the cost
                    // of rejecting them is part of the translation cost.
                    try {
                        translator.translate(e.jet);
                    } catch (const JetError &) {
                    }
                    ++statements;
                }
                // Microseconds per statement. For example, 400 statements in 2,000,000 ns come to
                // 2,000,000 / 1e3 / 400 = 5 us each.
                cold.push_back(timer.nsecsElapsed() / 1e3 / statements);
                timer.restart();
                for (const JetCorpus::Entry &e : entries) {
                    try {
                        translator.translate(e.jet);
                    } catch (const JetError &) {
                    }
                }
                // Divides by the statements count from the cold pass, since both passes cover the
                // same corpus.
                cached.push_back(timer.nsecsElapsed() / 1e3 / statements);
            }
            std::printf("%-10s translation of %d statements   cold %7.1f us each   cached %6.2f us "
                        "each\n",
                        account.name(),
                        statements,
                        Bench::median(cold),
                        Bench::median(cached));

            std::vector<DirectStatement> direct;
            for (const JetCorpus::Entry &e : entries) {
                if (e.error || e.sqlite.isEmpty())
                    continue;
                DirectStatement statement;
                statement.changes = !e.check.isEmpty();
                try {
                    // On SQLite the direct side runs the hand-written text. Elsewhere it runs the
                    // server's own translation, made here ahead of timing so translation is not
                    // counted.
                    statement.sql = account.store() == Bench::Store::Sqlite
                                        ? e.sqlite
                                        : account.translate(e.jet);
                } catch (const JetError &) {
                    continue;
                }
                direct.push_back(statement);
            }
            auto client = account.connect();
            std::vector<double> served, plain;
            int serverFailures = 0, directFailures = 0;
            for (int r = 0; r < rounds; ++r) {
                // Both counters are zeroed each round, so the printed failures are those of the
                // last round only.
                serverFailures = directFailures = 0;
                served.push_back(runServer(*client, entries, &serverFailures));
                plain.push_back(runDirect(account.direct(), direct, &directFailures));
            }
            // Medians of the rounds. A ratio above 1 means the path through the server took longer
            // than running directly.
            const double s = Bench::median(served), p = Bench::median(plain);
            std::printf(
                "%-10s corpus through the server %8.2f ms   directly %8.2f ms   ratio %5.2f\n",
                account.name(),
                s,
                p,
                s / p);
            if (serverFailures || directFailures)
                std::printf("%-10s (%d statements failed on the server, %d directly)\n",
                            account.name(),
                            serverFailures,
                            directFailures);
            return true;
        });
    // A nonzero status from the store loop skips the collation figures.
    if (status != 0)
        return status;
    std::printf("(median of %d rounds; the server figure includes the protocol and the loopback; "
                "directly on SQLite: the statements hand-written for it, on PostgreSQL: the "
                "server's translations through libpq)\n",
                rounds);
    // Runs once, on its own in-memory SQLite database, whichever stores --store chose.
    collationCost();
    return 0;
}
