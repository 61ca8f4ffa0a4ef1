// Every statement form the client sends, run on a fixture account set and
// compared with the rows Jet returns; on SQLite, and with QINGSONG_STORE set
// to "postgres" on PostgreSQL. The statements, the fixture and the
// expected rows live in tests/server/jet/corpus (see its README).
#include "JetCorpus.h"
#include "PostgresScratch.h"
#include "common/Protocol.h"
#include "server/AccountStore.h"
#include "server/DataFolder.h"
#include "server/ProviderCatalog.h"
#include "server/Session.h"
#include "server/SqlCommand.h"
#include "server/store/Database.h"
#include "server/store/PostgresCopy.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SqliteDatabase.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Protocol;

class tst_JetCorpus : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<PostgresScratch> m_postgres; // outlives the session using it
    std::unique_ptr<DataFolder> m_folder;
    ProviderCatalog m_providers;
    std::unique_ptr<Session> m_session;
    QVector<JetCorpus::Entry> m_entries;
    QSet<QString> m_pending; // purposes of the entries not yet answered as Jet does on PostgreSQL

    QCborMap call(QLatin1StringView op, const QCborMap &args = {})
    {
        // Through the encoded replies the network sends, to cover that path for every statement.
        return QCborValue::fromCbor(
                   m_session->handle(QCborMap{{Key::Op, QString(op)}, {Key::Args, args}}))
            .toMap();
    }

    // The rows as the sql command prints them; an error as "ERROR: message".
    QStringList run(const QString &statement, bool *ok, QString *error)
    {
        QCborMap args;
        args.insert(Key::Provider, QStringLiteral("pTmp"));
        args.insert(Key::Command, statement);
        QCborMap reply = call(Op::Open, args);
        if (!reply.value(Key::Ok).toBool()
            && reply.value(Key::Error).toString() == noResultSetMessage())
            reply = call(Op::Execute, args);
        *ok = reply.value(Key::Ok).toBool();
        *error = reply.value(Key::Error).toString();
        QStringList lines;
        const QCborMap result = reply.value(Key::Result).toMap();
        if (!result.contains(Key::Columns))
            return lines;
        QStringList header;
        for (const QCborValue &column : result.value(Key::Columns).toArray())
            header << column.toMap().value(Key::Name).toString();
        lines << header.join(QLatin1Char('\t'));
        for (const QCborValue &row : result.value(Key::Rows).toArray()) {
            QStringList cells;
            for (const QCborValue &cell : row.toArray())
                cells << formatCell(cell);
            lines << cells.join(QLatin1Char('\t'));
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = std::make_unique<DataFolder>(m_dir.path());
        m_folder->initialize(false);
        QVERIFY(QDir().mkpath(m_folder->accountFolder(QStringLiteral("T01"))));
        QVERIFY(QFile::copy(m_folder->templatePath(), m_folder->accountPath(QStringLiteral("T01"))));
        {
            SqliteDatabase registry(m_folder->registryPath());
            registry.execute(QStringLiteral(
                "insert into Act_VXSys (AccountNo, AccountName) values ('T01', '测试帐套')"));
            SqliteDatabase account(m_folder->accountPath(QStringLiteral("T01")));
            QFile fixture(QStringLiteral(JET_CORPUS_DIR "/fixture.sql"));
            QVERIFY(fixture.open(QIODevice::ReadOnly));
            account.executeScript(QString::fromUtf8(fixture.readAll()));
        }
        // The same account set on PostgreSQL: the same rows must come back.
        if (qEnvironmentVariable("QINGSONG_STORE") == u"postgres") {
            m_postgres = std::make_unique<PostgresScratch>(QStringLiteral("jetcorpus"));
            QVERIFY2(m_postgres->isValid(), qPrintable(m_postgres->error()));
            const QString file = m_folder->accountPath(QStringLiteral("T01"));
            {
                SqliteDatabase source(file);
                PostgresDatabase target(m_postgres->conninfo());
                PostgresCopy::fromSqlite(source, target);
            }
            QVERIFY(QFile::remove(file));
            AccountStore::write(m_folder->accountFolder(QStringLiteral("T01")),
                                AccountStore::fromConninfo(m_postgres->conninfo()));
            QFile pending(QStringLiteral(JET_CORPUS_DIR "/postgres-pending.txt"));
            QVERIFY(pending.open(QIODevice::ReadOnly));
            for (const QString &line : QString::fromUtf8(pending.readAll()).split(u'\n')) {
                if (!line.startsWith(u'#') && !line.trimmed().isEmpty())
                    m_pending.insert(line.trimmed());
            }
        }
        m_session = std::make_unique<Session>(*m_folder, m_providers);
        m_session->actAsOperator(); // the corpus is about translation, not about who may run it
        QCborMap login;
        login.insert(Key::AccountNo, QStringLiteral("T01"));
        const QCborMap reply = call(Op::ConnectAct, login);
        QVERIFY2(!reply.value(Key::Result).toMap().value(Key::Refused).toBool(true),
                 qPrintable(reply.value(Key::Error).toString()));
        m_entries = JetCorpus::read(QStringLiteral(JET_CORPUS_DIR "/corpus.txt"));
        QVERIFY(m_entries.size() > 0);
    }

    void corpus_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_entries.size(); ++i) {
            const JetCorpus::Entry &e = m_entries.at(i);
            QTest::addRow("%d line %d: %s", i + 1, e.line, qPrintable(e.purpose.left(60))) << i;
        }
    }
    // Rows alike, a number in them allowed to differ in its last binary
    // digits: SQL leaves open the order in which an aggregate adds its rows,
    // and floating-point sums taken in another order round differently
    // (PostgreSQL's hash joins hand rows on in another order than SQLite's loops).
    static bool sameRows(const QStringList &actual, const QStringList &expected)
    {
        if (actual.size() != expected.size())
            return false;
        for (qsizetype r = 0; r < actual.size(); ++r) {
            if (actual.at(r) == expected.at(r))
                continue;
            const QStringList a = actual.at(r).split(u'\t');
            const QStringList e = expected.at(r).split(u'\t');
            if (r == 0 || a.size() != e.size())
                return false;
            for (qsizetype c = 0; c < a.size(); ++c) {
                bool aNumber = false, eNumber = false;
                const double x = a.at(c).toDouble(&aNumber);
                const double y = e.at(c).toDouble(&eNumber);
                if (a.at(c) != e.at(c)
                    && (!aNumber || !eNumber
                        || std::abs(x - y) > 1e-14 * std::max(std::abs(x), std::abs(y))))
                    return false;
            }
        }
        return true;
    }

    // What is wrong with the entry's result; empty when it is Jet's.
    QString verdict(const JetCorpus::Entry &entry)
    {
        if (!call(Op::Begin).value(Key::Ok).toBool())
            return QStringLiteral("begin failed");
        bool ok = false;
        QString error;
        QStringList actual = run(entry.jet, &ok, &error);
        if (ok && !entry.check.isEmpty())
            actual = run(entry.check, &ok, &error);
        call(Op::Rollback);
        if (entry.error) {
            if (ok)
                return QStringLiteral("Jet refuses this statement, the server ran it:\n")
                       + entry.jet;
            if (!error.contains(entry.errorWord, Qt::CaseInsensitive))
                return error + QStringLiteral("\nshould contain: ") + entry.errorWord;
            return {};
        }
        if (!ok)
            return error + QStringLiteral("\n") + entry.jet;
        QStringList expected = entry.expected;
        if (entry.unordered && actual.size() > 1 && expected.size() > 1) {
            std::sort(actual.begin() + 1, actual.end());
            std::sort(expected.begin() + 1, expected.end());
        }
        if (sameRows(actual, expected))
            return {};
        return QStringLiteral("statement: %1\nexpected:\n%2\nactual:\n%3")
            .arg(entry.jet, expected.join(QLatin1Char('\n')), actual.join(QLatin1Char('\n')));
    }

    void corpus()
    {
        QFETCH(int, index);
        const JetCorpus::Entry &entry = m_entries.at(index);
        const QString wrong = verdict(entry);
        // Entries PostgreSQL does not yet answer as Jet does are listed; one
        // that comes right must leave the list, so the list stays true.
        if (m_postgres && m_pending.contains(entry.purpose)) {
            QVERIFY2(!wrong.isEmpty(),
                     "answered as Jet does on PostgreSQL now: take it off postgres-pending.txt");
            QSKIP(
                qPrintable(QStringLiteral("not yet on PostgreSQL: ") + wrong.section(u'\n', 0, 0)));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(tst_JetCorpus)
#include "tst_jetcorpus.moc"
