// Every statement form the client sends, run on a fixture account set and
// compared with the rows Jet returns. The statements, the fixture and the
// expected rows live in tests/server/jet/corpus (see its README).
#include "JetCorpus.h"
#include "common/Protocol.h"
#include "server/DataFolder.h"
#include "server/ProviderCatalog.h"
#include "server/Session.h"
#include "server/SqlCommand.h"
#include "server/store/Database.h"
#include "server/store/SqliteDatabase.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Protocol;

class tst_JetCorpus : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<DataFolder> m_folder;
    ProviderCatalog m_providers;
    std::unique_ptr<Session> m_session;
    QVector<JetCorpus::Entry> m_entries;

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
        m_session = std::make_unique<Session>(*m_folder, m_providers);
        m_session->actAsOperator(); // the corpus is about translation, not about who may run it
        QCborMap login;
        login.insert(Key::AccountNo, QStringLiteral("T01"));
        const QCborMap reply = call(Op::ConnectAct, login);
        QVERIFY(!reply.value(Key::Result).toMap().value(Key::Refused).toBool(true));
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
    void corpus()
    {
        QFETCH(int, index);
        const JetCorpus::Entry &entry = m_entries.at(index);
        QVERIFY(call(Op::Begin).value(Key::Ok).toBool());
        bool ok = false;
        QString error;
        QStringList actual = run(entry.jet, &ok, &error);
        if (ok && !entry.check.isEmpty())
            actual = run(entry.check, &ok, &error);
        call(Op::Rollback);
        if (entry.error) {
            QVERIFY2(!ok,
                     qPrintable(QStringLiteral("Jet refuses this statement, the server ran it:\n")
                                + entry.jet));
            QVERIFY2(error.contains(entry.errorWord, Qt::CaseInsensitive),
                     qPrintable(error + QStringLiteral("\nshould contain: ") + entry.errorWord));
            return;
        }
        QVERIFY2(ok, qPrintable(error + QStringLiteral("\n") + entry.jet));
        QStringList expected = entry.expected;
        if (entry.unordered && actual.size() > 1 && expected.size() > 1) {
            std::sort(actual.begin() + 1, actual.end());
            std::sort(expected.begin() + 1, expected.end());
        }
        if (actual != expected) {
            qWarning().noquote() << "statement:" << entry.jet;
            qWarning().noquote() << "expected:\n" + expected.join(QLatin1Char('\n'));
            qWarning().noquote() << "actual:\n" + actual.join(QLatin1Char('\n'));
        }
        QCOMPARE(actual, expected);
    }
};

QTEST_GUILESS_MAIN(tst_JetCorpus)
#include "tst_jetcorpus.moc"
