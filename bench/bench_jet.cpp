// The Jet engine's cost: translation time per statement, cold and cached,
// the whole statement corpus through the server beside the same statements
// hand-written for SQLite and run directly, and the text order's cost beside
// SQLite's own. Prints figures and ratios; never fails on time.
#include "JetCorpus.h"
#include "ServerFixture.h"
#include "common/Protocol.h"
#include "server/DataFolder.h"
#include "server/jet/JetError.h"
#include "server/jet/JetTranslator.h"
#include "server/jet/TextCollation.h"
#include "server/store/SqliteDatabase.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace Protocol;

namespace {

constexpr int rounds = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool isQuery(const JetCorpus::Entry &e)
{
    return !e.error && e.check.isEmpty();
}

double runDirect(sqlite3 *db, const QVector<JetCorpus::Entry> &entries, int *failures)
{
    QElapsedTimer timer;
    timer.start();
    for (const JetCorpus::Entry &e : entries) {
        if (e.error || e.sqlite.isEmpty())
            continue;
        const bool changes = !e.check.isEmpty();
        if (changes)
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = e.sqlite.toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr)
            != SQLITE_OK) {
            ++*failures;
        } else {
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                        (void) QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
                    else
                        (void) sqlite3_column_double(statement, c);
                }
            }
        }
        sqlite3_finalize(statement);
        if (changes)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return timer.nsecsElapsed() / 1e6;
}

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
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// What the Chinese text order costs beside SQLite's own NOCASE: sorting
// 100,000 names of two or three Chinese characters, and building an index
// on them.
void collationCost()
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    Jet::registerTextCollation(db);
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
    const QString corpusDir = QStringLiteral(JET_CORPUS_DIR);
    const QVector<JetCorpus::Entry> entries = JetCorpus::read(corpusDir
                                                              + QStringLiteral("/corpus.txt"));
    if (entries.isEmpty()) {
        std::fprintf(stderr, "no corpus at %s\n", qPrintable(corpusDir));
        return 1;
    }
    ServerFixture server;
    const auto init = ServerFixture::run(
        {QStringLiteral("init"), QStringLiteral("--data"), server.dataDir()});
    if (init.exitCode != 0) {
        std::fprintf(stderr, "init failed: %s\n", qPrintable(init.err));
        return 1;
    }
    DataFolder folder(server.dataDir());
    QDir().mkpath(folder.accountFolder(QStringLiteral("T01")));
    QFile::copy(folder.templatePath(), folder.accountPath(QStringLiteral("T01")));
    {
        SqliteDatabase registry(folder.registryPath());
        registry.execute(QStringLiteral(
            "insert into Act_VXSys (AccountNo, AccountName) values ('T01', 'bench')"));
        SqliteDatabase account(folder.accountPath(QStringLiteral("T01")));
        QFile fixture(corpusDir + QStringLiteral("/fixture.sql"));
        fixture.open(QIODevice::ReadOnly);
        account.executeScript(QString::fromUtf8(fixture.readAll()));
    }

    // Translation alone.
    {
        SqliteDatabase db(folder.accountPath(QStringLiteral("T01")));
        int statements = 0;
        std::vector<double> cold, cached;
        for (int r = 0; r < rounds; ++r) {
            Jet::Translator translator(db);
            QElapsedTimer timer;
            timer.start();
            statements = 0;
            for (const JetCorpus::Entry &e : entries) {
                try {
                    translator.translate(e.jet);
                } catch (const JetError &) {
                }
                ++statements;
            }
            cold.push_back(timer.nsecsElapsed() / 1e3 / statements);
            timer.restart();
            for (const JetCorpus::Entry &e : entries) {
                try {
                    translator.translate(e.jet);
                } catch (const JetError &) {
                }
            }
            cached.push_back(timer.nsecsElapsed() / 1e3 / statements);
        }
        std::printf("translation of %d statements   cold %7.1f us each   cached %6.2f us each\n",
                    statements,
                    median(cold),
                    median(cached));
    }

    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(error));
        return 1;
    }
    auto client = server.connect(QStringLiteral("T01"));
    sqlite3 *direct = nullptr;
    sqlite3_open(folder.accountPath(QStringLiteral("T01")).toUtf8().constData(), &direct);
    Jet::registerTextCollation(direct); // the same text order as the server's
    sqlite3_busy_timeout(direct, 15000);
    std::vector<double> served, plain;
    int serverFailures = 0, directFailures = 0;
    for (int r = 0; r < rounds; ++r) {
        serverFailures = directFailures = 0;
        served.push_back(runServer(*client, entries, &serverFailures));
        plain.push_back(runDirect(direct, entries, &directFailures));
    }
    sqlite3_close(direct);
    const double s = median(served), p = median(plain);
    std::printf(
        "corpus through the server %8.2f ms   hand-written on sqlite %8.2f ms   ratio %5.2f\n",
        s,
        p,
        s / p);
    if (serverFailures || directFailures)
        std::printf("(%d statements failed on the server, %d on sqlite)\n",
                    serverFailures,
                    directFailures);
    std::printf("(median of %d rounds; the server figure includes the protocol and the loopback)\n",
                rounds);
    collationCost();
    return 0;
}
