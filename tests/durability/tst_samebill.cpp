// Two users have the same saved purchase receipt open, each in a window of
// their own program, and both change it. The first save goes through; the
// second is refused with "记录不存在或已被其他用户修改" and its window keeps
// everything that was typed, still to be saved, while the server keeps the
// first user's bill whole.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/PurIn.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One user's program: its data module, rights and the receipt window.
struct User
{
    // Each user gets its own home directory, passed to connectedData, so the two programs do not
    // share local files.
    QTemporaryDir home;
    std::unique_ptr<TData> data;
    TSystemFunctionRight rights;
    std::unique_ptr<TfrmPurIn> window;

    // Returns false when no connection is made. Settings and rights are loaded only after signing
    // in, from the same connected data.
    bool logIn(quint16 port)
    {
        data = connectedData(home.path(), port);
        if (!data)
            return false;
        signInAsSys(rights, *data);
        rights.LoadSettings(*data);
        rights.LoadRights(*data);
        return true;
    }
    // The receipt list's header set on the bill, then the window on it.
    bool open(qint64 id)
    {
        // Closing and reopening with empty command text re-reads the headers from the server, so
        // the bill inserted by SQL is found. Locate leaves it as the current record for the window
        // created next.
        DataSet *headers = data->dataSet(QStringLiteral("Cgshzb"));
        headers->Close();
        headers->SetCommandText(QString());
        headers->Open();
        if (!headers->Locate(QStringLiteral("ID"), id))
            return false;
        window = std::make_unique<TfrmPurIn>(*data, rights);
        window->FMode = QStringLiteral("M");
        window->show();
        // Processing events lets the window finish showing before anything is typed.
        QCoreApplication::processEvents();
        return true;
    }
    // Types a value into the header or into the bill's first line.
    void type(bool inHeader, const QString &field, const QString &text)
    {
        // Detail edits always go to the first line. Edit is called only from Browse, so a set that
        // is already being edited keeps its state. Post ends the edit in the window's data; the
        // save itself is the aSave action.
        DataSet *set = inHeader ? window->HeaderSet() : window->DetailSet();
        if (!inHeader)
            set->First();
        if (set->State() == DataSetState::Browse)
            set->Edit();
        set->FieldByName(field)->SetText(text);
        set->Post();
    }
    QString typed(bool inHeader, const QString &field)
    {
        // Reads what the window holds, not what the server stored.
        DataSet *set = inHeader ? window->HeaderSet() : window->DetailSet();
        if (!inHeader)
            set->First();
        return set->FieldByName(field)->AsString();
    }
    ~User()
    {
        if (window)
            window->FormClose();
    }
};

} // namespace

class tst_SameBill : public QObject
{
    Q_OBJECT

private:
    // One server is shared by every data row; each row works on a bill of its own.
    ServerFixture m_server;
    // Installed as the message service in initTestCase, so every message shown to a user is
    // recorded as text.
    RecordingMessageService m_messages;

    // Returns the second output line, the first being column names, or "<error>" when the query
    // fails or returns no row, so a comparison against it fails visibly.
    QString value(const QString &statement)
    {
        const ServerFixture::Run run = m_server.sql(statement);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run.exitCode == 0 && lines.size() > 1 ? lines.at(1) : QStringLiteral("<error>");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
    }
    void cleanupTestCase()
    {
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }

    void secondSaveIsRefusedAndKeepsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("inHeader");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("stored");
        // Each row's stored column is a query with %1 for the bill's ID, reading back what the
        // server kept.
        QTest::newRow("a line's quantity")
            << false << QStringLiteral("SL") << QStringLiteral("7") << QStringLiteral("9")
            << QStringLiteral("select SL from CGSH where HH = 1 and ZBID = %1");
        QTest::newRow("the header's remark")
            << true << QStringLiteral("BZ") << QStringLiteral("甲改的") << QStringLiteral("乙改的")
            << QStringLiteral("select BZ from CGSHZB where ID = %1");
    }
    void secondSaveIsRefusedAndKeepsWhatWasTyped()
    {
        QFETCH(bool, inHeader);
        QFETCH(QString, field);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, stored);
        // The static counter gives each data row a fresh ID and number. The number is "CS"
        // followed by the ID, matching consistent()'s rule that a receipt's ID is its number
        // without the first two characters.
        static qint64 id = 2026110000;
        ++id;
        const QString number = QStringLiteral("CS%1").arg(id);
        QCOMPARE(m_server
                     .sql(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, FPLX, "
                                         "uFlag, NZK, YWY, JE, SFKFSID, ZHID) values (%1, '%2', "
                                         "#2026-11-02#, 1, 1, 1, 0, 1, '王芳', 31, 0, 0)")
                              .arg(id)
                              .arg(number))
                     .exitCode,
                 0);
        QCOMPARE(m_server
                     .sql(QStringLiteral("insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ, NZK, "
                                         "NSL, DJBH) values ('R%1', %1, 1, 1, 5, 6.2, 1, 0, '%2')")
                              .arg(id)
                              .arg(number))
                     .exitCode,
                 0);

        // Both users open the bill before either types, so both windows start from the same saved
        // version.
        User one, other;
        QVERIFY(one.logIn(m_server.port()));
        QVERIFY(other.logIn(m_server.port()));
        QVERIFY(one.open(id));
        QVERIFY(other.open(id));
        // Clears whatever was recorded while logging in and opening, so only the saves' messages
        // are checked.
        m_messages.clear();

        one.type(inHeader, field, first);
        one.window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        // After a save that went through, the window has nothing left to save.
        QCOMPARE(one.window->FCanSave(), false);

        other.type(inHeader, field, second);
        other.window->aSave->trigger();
        QVERIFY2(m_messages.texts().contains(QStringLiteral("记录不存在或已被其他用户修改")),
                 qPrintable(m_messages.texts().join(QLatin1Char('|'))));
        // Still on screen, still to be saved.
        QCOMPARE(other.typed(inHeader, field), second);
        QCOMPARE(other.window->FCanSave(), true);
        QCOMPARE(value(stored.arg(id)), first);
        // Exactly one line remains, so the refused save wrote nothing, not even part of its bill.
        QCOMPARE(value(QStringLiteral("select count(*) from CGSH where ZBID = %1").arg(id)),
                 QStringLiteral("1"));
        const ServerFixture::Run check = ServerFixture::run({QStringLiteral("check"),
                                                             QStringLiteral("--data"),
                                                             m_server.dataDir(),
                                                             QStringLiteral("--account"),
                                                             QStringLiteral("001")});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        QCOMPARE(ModalService::unexpected(), QStringList());
        // Set before one and other go out of scope, where their windows are closed while the
        // second window still has unsaved changes.
        m_messages.answers = {MessageService::Button::No};
    }
};

// A full QApplication is needed here because the test shows bill windows.
QTEST_MAIN(tst_SameBill)
#include "tst_samebill.moc"
