// An open list window while its server goes away and comes back: a search
// without the server is told to the user and the window stays; once the
// server is back the same search lists the items again.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/Items.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// One server and one logged-in TData serve every row, so each row must leave the server running
// again before it ends, which the restart near the end of the row does.
class tst_ServerLoss : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase. Each row stops or kills it and then restarts it, so the rows
    // share its state in order.
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Installed as the message service, so the boxes the window shows are recorded here for the
    // test to count and read.
    RecordingMessageService m_messages;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // The window is built against these rights, so they are set once before any row runs.
        m_rights.SetUser(QStringLiteral("1"),
                         QStringLiteral("SYS"),
                         QStringLiteral("SYS"),
                         QString(),
                         QStringLiteral("(1)"));
    }
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }

    void searchGoesOnAfterTheServerCameBack_data()
    {
        // True kills the server outright and false stops it in order. With searchWhileGone false
        // the first search after the loss already runs on the restarted server.
        QTest::addColumn<bool>("killed"); // else stopped in order
        QTest::addColumn<bool>("searchWhileGone");
        QTest::newRow("killed, searched while gone") << true << true;
        QTest::newRow("stopped, searched while gone") << false << true;
        QTest::newRow("restarted between searches") << false << false;
    }
    void searchGoesOnAfterTheServerCameBack()
    {
        QFETCH(bool, killed);
        QFETCH(bool, searchWhileGone);
        // Cleared for each row because the recording service outlives the rows.
        m_messages.clear();
        TfrmHp list(*m_data, m_rights);
        list.resize(1000, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.RzBtnNo->setText(QString());
        QTest::keyClick(list.RzBtnNo, Qt::Key_Return);
        // Taken while the server is up; the last search must list this same count again.
        const int items = list.ListDataSet->RecordCount();
        QVERIFY(items > 0);

        QVERIFY(killed ? m_server.kill() : m_server.stop());
        if (searchWhileGone) {
            QTest::mouseClick(list.btnFind, Qt::LeftButton);
            // Exactly one message: the lost connection is reported once, as an error, and not
            // again by the window closing.
            QCOMPARE(m_messages.messages.size(), 1);
            QVERIFY2(m_messages.messages.first().text.contains(QStringLiteral("连接已断开")),
                     qPrintable(m_messages.messages.first().text));
            QCOMPARE(m_messages.messages.first().icon, MessageService::Icon::Error);
            QVERIFY(list.isVisible());
            QVERIFY(!list.aModify->isEnabled()); // nothing listed to open
            m_messages.clear();
        }

        QString error;
        QVERIFY2(m_server.restart(&error), qPrintable(error));
        QTest::mouseClick(list.btnFind, Qt::LeftButton);
        // No message at all: the search after the restart must reconnect without asking the user
        // anything.
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
        QCOMPARE(list.ListDataSet->RecordCount(), items);
        QVERIFY(list.aModify->isEnabled());
    }
};

QTEST_MAIN(tst_ServerLoss)
#include "tst_serverloss.moc"
