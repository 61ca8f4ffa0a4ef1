/*
 * Tests the single wait box that ShowWaitBox raises and HideWaitBox removes, with
 * TFrmMsgdlg::Instance naming the box currently shown or null when there is none. Showing again
 * while a box is up changes only its label text. Hiding it, or closing it some other way, makes
 * Instance null, so the next ShowWaitBox builds a new box. WaitBoxScope shows a box for the length
 * of a block. Because the tests run without an event loop, they flush deferred deletes by hand
 * before checking that a box was destroyed.
 */
#include "client/ui/WaitBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

class tst_WaitBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function. Hiding the box and then flushing deferred deletes means the
    // next test starts with no box and no pending deletion, which oneBoxCarriesTheLatestText
    // checks first.
    void cleanup()
    {
        HideWaitBox();
        // No event loop runs between test functions, so posted DeferredDelete events are delivered
        // here or not at all.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void oneBoxCarriesTheLatestText()
    {
        QVERIFY(!TFrmMsgdlg::Instance());
        ShowWaitBox(QStringLiteral("正在更新，请稍候..."));
        TFrmMsgdlg *box = TFrmMsgdlg::Instance();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->size(), QSize(312, 65));
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box->findChild<QLabel *>(QStringLiteral("lblInfo"))->text(),
                 QStringLiteral("正在更新，请稍候..."));

        // A second call while a box is shown reuses it: Instance returns the same pointer and only
        // the label text changes.
        ShowWaitBox(QStringLiteral("正在更新，请稍候...（100/200）"));
        QCOMPARE(TFrmMsgdlg::Instance(), box);
        QCOMPARE(box->lblInfo->text(), QStringLiteral("正在更新，请稍候...（100/200）"));
    }

    void hidingForgetsTheBox()
    {
        HideWaitBox(); // none shown: nothing happens
        QVERIFY(!TFrmMsgdlg::Instance());

        ShowWaitBox(QStringLiteral("正在查询，请稍候..."));
        // A QPointer turns null once its widget is destroyed, so after the flush it shows the box
        // was really deleted and not just forgotten by Instance.
        QPointer<TFrmMsgdlg> box = TFrmMsgdlg::Instance();
        HideWaitBox();
        QVERIFY(!TFrmMsgdlg::Instance());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());

        // Closed by other means, the box is forgotten as well; the next one is new.
        ShowWaitBox(QStringLiteral("a"));
        box = TFrmMsgdlg::Instance();
        // Closing the box directly, without HideWaitBox, must also clear Instance once deferred
        // deletes have run.
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TFrmMsgdlg::Instance());
        ShowWaitBox(QStringLiteral("b"));
        QVERIFY(TFrmMsgdlg::Instance());
        QCOMPARE(TFrmMsgdlg::Instance()->lblInfo->text(), QStringLiteral("b"));
    }

    void centredOnTheMainWindow()
    {
        QMainWindow main;
        main.setGeometry(100, 100, 800, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ShowWaitBox(QStringLiteral("正在查询，请稍候..."));
        const QPoint centre = TFrmMsgdlg::Instance()->geometry().center();
        // The box is compared with the main window's frame geometry, which includes the window
        // decorations; one pixel of slack allows for integer rounding of the centre.
        QVERIFY(qAbs(centre.x() - main.frameGeometry().center().x()) <= 1);
        QVERIFY(qAbs(centre.y() - main.frameGeometry().center().y()) <= 1);
    }

    void screenshot()
    {
        // The shot is written only when this environment variable names a folder, so ordinary runs
        // leave no files behind.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        ShowWaitBox(QStringLiteral("正在更新，请稍候...（100/201）"));
        QVERIFY(QTest::qWaitForWindowExposed(TFrmMsgdlg::Instance()));
        QVERIFY(TFrmMsgdlg::Instance()->grab().save(
            QDir(folder).filePath(QStringLiteral("wait-box.png"))));
    }

    void aFailedStepStillRemovesTheBox()
    {
        try {
            // The scope shows the box as it is built. The throw checks that unwinding the stack
            // still removes the box.
            WaitBoxScope wait(QStringLiteral("正在更新，请稍候..."));
            QVERIFY(TFrmMsgdlg::Instance());
            throw std::runtime_error("step failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!TFrmMsgdlg::Instance());
    }
};

QTEST_MAIN(tst_WaitBox)
#include "tst_waitbox.moc"
