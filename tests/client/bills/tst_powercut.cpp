// The power fails while purchase receipts are saved and audited: the server
// runs in this process over a VFS that loses whatever was not synced (and
// tears it), the bills go through the client's own save and audit, and the
// account set opened again from what reached the disk must hold every bill
// whose save or audit the client saw acknowledged, nothing half-written, and
// pass SQLite's integrity check.
//
// Rounds are seeded; a failure names the seed. A longer run:
//   QINGSONG_POWERCUT_ROUNDS=300 build/tests/client/bills/tst_powercut
// and QINGSONG_POWERCUT_SEED=N repeats a run.
#include "BillScenario.h"
#include "PowerCutVfs.h"
#include "client/bills/BillAudit.h"
#include "client/bills/BillSave.h"
#include "server/BillCheck.h"
#include "server/DataFolder.h"
#include "server/Server.h"
#include "server/store/SqliteDatabase.h"

#include <QDirIterator>
#include <QHostAddress>
#include <QSemaphore>
#include <QThread>
#include <random>
#include <sqlite3.h>

namespace {

// The real server over a data folder, in a thread of this process, so that
// its store opens the account set through the VFS installed here.
class ServerThread : public QThread
{
public:
    explicit ServerThread(const QString &root)
        : m_root(root)
    {}
    ~ServerThread() override { stopServing(); }

    quint16 startServing()
    {
        start();
        m_ready.acquire();
        return m_port;
    }
    void stopServing()
    {
        quit();
        wait();
    }

protected:
    void run() override
    {
        Server server{DataFolder(m_root), Server::Options{}};
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        exec();
        server.shutdown();
    }

private:
    QString m_root;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// A machine that lost its power starts with no shared memory.
void removeSharedMemory(const QString &root)
{
    QDirIterator it(root, {QStringLiteral("*-shm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

struct SavedBill
{
    qint64 id = 0;
    QString number;
    int lines = 0;
    bool audited = false; // the audit was acknowledged
};

struct Round
{
    quint64 seed = 0;
    qint64 cutAt = 0; // 0: after the last acknowledgement
    bool tear = true;
    int bills = 8;
    // Another connection copies the WAL into the database now and then, so
    // that cuts also fall into checkpoints (the server's own come only after
    // 1,000 pages, which a short round never reaches).
    bool checkpoints = false;
};

struct RoundResult
{
    QVector<SavedBill> acknowledged;
    qint64 events = 0;
    QString failure; // a save or audit refused while the power was on
};

constexpr int linesPerBill = 5;

} // namespace

class tst_PowerCut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fullSyncKeepsAcknowledged();
    void normalSyncCanLoseAcknowledged();

private:
    struct Figures
    {
        int acknowledged = 0, audited = 0, lost = 0, roundsLosing = 0;
        PowerCutVfs::Tearing tearing;
        bool complete = false; // every round ran and was sound
    };
    // m_rounds rounds cut at a random write or sync; with mayLose an
    // acknowledged bill that is missing is counted, not a failure.
    Figures cutRounds(bool mayLose);
    RoundResult runRound(const Round &round, const QString &root);
    // Empty when what survived is sound and holds every acknowledged bill.
    QString survivors(const QString &root,
                      const QVector<SavedBill> &acknowledged,
                      int *lost = nullptr);

    QTemporaryDir m_dir;
    QString m_pristine;
    quint64 m_seed = 0;
    int m_rounds = 8;
    qint64 m_eventsPerRound = 0;
};

void tst_PowerCut::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pristine = m_dir.filePath(QStringLiteral("pristine"));
    const ServerFixture::Run init = ServerFixture::run(
        {QStringLiteral("init"), QStringLiteral("--data"), m_pristine, QStringLiteral("--demo")});
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    bool ok = false;
    m_seed = qEnvironmentVariable("QINGSONG_POWERCUT_SEED").toULongLong(&ok);
    if (!ok)
        m_seed = std::random_device()();
    const int rounds = qEnvironmentVariableIntValue("QINGSONG_POWERCUT_ROUNDS", &ok);
    if (ok && rounds > 0)
        m_rounds = rounds;
    qInfo("seed %llu, %d rounds", m_seed, m_rounds);

    // A first round cut only after its last bill counts the writes and syncs
    // a round makes; the others are cut at a random one of them.
    const RoundResult whole = runRound(Round{m_seed, 0, true, 8},
                                       m_dir.filePath(QStringLiteral("whole")));
    QVERIFY2(whole.failure.isEmpty(), qPrintable(whole.failure));
    QCOMPARE(whole.acknowledged.size(), 8);
    const QString wholeFound = survivors(m_dir.filePath(QStringLiteral("whole")),
                                         whole.acknowledged);
    QVERIFY2(wholeFound.isEmpty(),
             qPrintable(QStringLiteral("seed %1, cut after the last bill: ").arg(m_seed)
                        + wholeFound));
    m_eventsPerRound = whole.events;
    QVERIFY(m_eventsPerRound > 0);
}

RoundResult tst_PowerCut::runRound(const Round &round, const QString &root)
{
    RoundResult result;
    if (!copyFolder(m_pristine, root)) {
        result.failure = QStringLiteral("the demo data folder could not be copied");
        return result;
    }
    PowerCutVfs::install();
    PowerCutVfs::reset(round.seed, round.cutAt, round.tear);
    {
        ServerThread server(root);
        BillScenario s;
        s.data = connectedData(s.home.path(), server.startServing());
        if (!s.data) {
            result.failure = QStringLiteral("no connection to the server");
            return result;
        }
        MessageService::install(&s.messages);
        s.settings = TBillSettings{1, false, true, QStringLiteral("系统管理员")};
        std::mt19937_64 random(round.seed);
        sqlite3 *checkpointer = nullptr;
        if (round.checkpoints)
            sqlite3_open_v2(DataFolder(root)
                                .accountPath(QString::fromLatin1(DataFolder::DemoAccountNo))
                                .toUtf8()
                                .constData(),
                            &checkpointer,
                            SQLITE_OPEN_READWRITE,
                            nullptr);
        const auto maybeCheckpoint = [&] {
            if (checkpointer && random() % 2)
                sqlite3_exec(checkpointer, "PRAGMA wal_checkpoint", nullptr, nullptr, nullptr);
        };
        for (int n = 0; n < round.bills && !PowerCutVfs::isOff(); ++n) {
            const TBillContext bill = s.context(PurchaseReceipt);
            s.open(PurchaseReceipt, bill);
            s.newBill(bill, QDate(2024, 6, 10), true);
            for (int line = 0; line < linesPerBill; ++line)
                s.addLine(bill, 1 + int(random() % 16), 1 + int(random() % 50), 2.5);
            if (BillSave(*s.data, bill, s.settings, s.messages).Execute() != BillOutcome::Done) {
                if (!PowerCutVfs::isOff())
                    result.failure = QStringLiteral("save refused: ")
                                     + s.messages.texts().join('|');
                break;
            }
            result.acknowledged.append(
                {BillScenario::id(bill), BillScenario::number(bill), linesPerBill, false});
            maybeCheckpoint();
            if (random() % 2 == 0)
                continue;
            if (BillAudit(*s.data, bill, s.settings, s.messages).Audit(false) != BillOutcome::Done) {
                if (!PowerCutVfs::isOff())
                    result.failure = QStringLiteral("audit refused: ")
                                     + s.messages.texts().join('|');
                break;
            }
            result.acknowledged.last().audited = true;
            maybeCheckpoint();
        }
        result.events = PowerCutVfs::events();
        // The cut after the last acknowledgement, when it did not come before.
        PowerCutVfs::powerOff();
        sqlite3_close(checkpointer);
        s.data.reset();
        MessageService::install(nullptr);
    }
    PowerCutVfs::uninstall();
    removeSharedMemory(root);
    return result;
}

QString tst_PowerCut::survivors(const QString &root,
                                const QVector<SavedBill> &acknowledged,
                                int *lost)
{
    QStringList problems;
    try {
        SqliteDatabase db(
            DataFolder(root).accountPath(QString::fromLatin1(DataFolder::DemoAccountNo)));
        const auto value = [&db](const QString &sql, const QVariantList &params) {
            auto cursor = db.query(sql, params);
            return cursor->next() ? cursor->value(0) : QVariant();
        };
        const QString integrity = value(QStringLiteral("PRAGMA integrity_check"), {}).toString();
        if (integrity != QLatin1String("ok"))
            problems << QStringLiteral("integrity_check: ") + integrity;
        problems << checkBills(db);
        for (const SavedBill &bill : acknowledged) {
            const QVariantList key{bill.id};
            const qint64 headers = value(QStringLiteral("select count(*) from CGSHZB where ID = ?"),
                                         key)
                                       .toLongLong();
            const qint64 lines = value(QStringLiteral("select count(*) from CGSH where ZBID = ?"),
                                       key)
                                     .toLongLong();
            const qint64 level = value(QStringLiteral("select uFlag from CGSHZB where ID = ?"), key)
                                     .toLongLong();
            const bool whole = headers == 1 && lines == bill.lines && (!bill.audited || level >= 1);
            if (whole)
                continue;
            if (lost)
                ++*lost;
            else
                problems << QStringLiteral("%1 acknowledged%2 but found with %3 header, %4 lines, "
                                           "level %5")
                                .arg(bill.number,
                                     bill.audited ? QStringLiteral(" and audited") : QString())
                                .arg(headers)
                                .arg(lines)
                                .arg(level);
        }
    } catch (const ServerError &e) {
        problems << e.message();
    }
    return problems.join(QLatin1Char('\n'));
}

tst_PowerCut::Figures tst_PowerCut::cutRounds(bool mayLose)
{
    Figures f;
    std::mt19937_64 random(m_seed);
    for (int n = 0; n < m_rounds; ++n) {
        Round round;
        round.seed = m_seed + quint64(n) + 1;
        round.cutAt = 1 + qint64(random() % quint64(m_eventsPerRound));
        round.checkpoints = n % 2 == 1;
        const QString root = m_dir.filePath(QStringLiteral("round%1").arg(n));
        const RoundResult result = runRound(round, root);
        const QString where = QStringLiteral("seed %1, round %2, cut at write or sync %3 of %4: ")
                                  .arg(m_seed)
                                  .arg(n)
                                  .arg(round.cutAt)
                                  .arg(m_eventsPerRound);
        [&] { QVERIFY2(result.failure.isEmpty(), qPrintable(where + result.failure)); }();
        int lost = 0;
        const QString found = survivors(root, result.acknowledged, mayLose ? &lost : nullptr);
        [&] { QVERIFY2(found.isEmpty(), qPrintable(where + found)); }();
        if (QTest::currentTestFailed())
            return f;
        f.acknowledged += result.acknowledged.size();
        for (const SavedBill &bill : result.acknowledged)
            f.audited += bill.audited;
        f.lost += lost;
        f.roundsLosing += lost > 0;
        const PowerCutVfs::Tearing t = PowerCutVfs::lastTearing();
        f.tearing.kept += t.kept;
        f.tearing.lost += t.lost;
        f.tearing.garbled += t.garbled;
        QDir(root).removeRecursively();
    }
    f.complete = true;
    return f;
}

// synchronous=FULL, the server's setting: whatever the moment of the cut and
// however the unsynced data is torn, every acknowledged save and audit is
// there after it, and nothing half-written.
void tst_PowerCut::fullSyncKeepsAcknowledged()
{
    PowerCutVfs::overrideSynchronous(-1);
    const Figures f = cutRounds(false);
    QVERIFY(f.complete);
    qInfo("%d rounds: %d acknowledged saves, %d audits, all there; unsynced sectors at the cuts: "
          "%lld written, %lld lost, %lld garbled",
          m_rounds,
          f.acknowledged,
          f.audited,
          f.tearing.kept,
          f.tearing.lost,
          f.tearing.garbled);
}

// synchronous=NORMAL in WAL mode keeps the account set sound but syncs only
// at checkpoints: a cut loses commits the client was told of.
void tst_PowerCut::normalSyncCanLoseAcknowledged()
{
    PowerCutVfs::overrideSynchronous(1);
    const QString root = m_dir.filePath(QStringLiteral("normal"));
    const RoundResult result = runRound(Round{m_seed, 0, false, 4}, root);
    PowerCutVfs::overrideSynchronous(-1);
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QCOMPARE(result.acknowledged.size(), 4);
    int lost = 0;
    QCOMPARE(survivors(root, result.acknowledged, &lost), QString());
    qInfo("synchronous=NORMAL, cut after the last bill: %d of %d acknowledged bills lost",
          lost,
          int(result.acknowledged.size()));
    QVERIFY(lost > 0);

    // Cut at random moments it stays sound, but loses what it acknowledged.
    PowerCutVfs::overrideSynchronous(1);
    const Figures f = cutRounds(true);
    PowerCutVfs::overrideSynchronous(-1);
    QVERIFY(f.complete);
    qInfo("synchronous=NORMAL, %d rounds cut at random: %d of %d acknowledged bills lost, in %d "
          "rounds",
          m_rounds,
          f.lost,
          f.acknowledged,
          f.roundsLosing);
}

QTEST_GUILESS_MAIN(tst_PowerCut)
#include "tst_powercut.moc"
