// A window is told when it becomes the active one and when it stops being
// it, whether it has a window of its own or sits in the main window's work
// area, where the frame around it is what gets activated.
#include "client/ui/ActivationWatcher.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class tst_ActivationWatcher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownWindow()
    {
        QWidget window;
        QWidget other;
        ActivationWatcher *watcher = new ActivationWatcher(&window);
        QSignalSpy activated(watcher, &ActivationWatcher::activated);
        QSignalSpy deactivated(watcher, &ActivationWatcher::deactivated);
        other.show();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(activated.count(), 1);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(deactivated.count(), 1);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(activated.count(), 2);
    }

    void windowInTheWorkArea()
    {
        QMdiArea area;
        auto *window = new QWidget;
        auto *other = new QWidget;
        ActivationWatcher *watcher = new ActivationWatcher(window);
        QSignalSpy activated(watcher, &ActivationWatcher::activated);
        QSignalSpy deactivated(watcher, &ActivationWatcher::deactivated);
        QMdiSubWindow *otherFrame = area.addSubWindow(other);
        QMdiSubWindow *frame = area.addSubWindow(window);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        otherFrame->show();
        frame->show();
        area.setActiveSubWindow(frame);
        // Shown active: told once, not once for the show and once for the frame.
        QTRY_COMPARE(activated.count(), 1);
        area.setActiveSubWindow(otherFrame);
        QTRY_COMPARE(deactivated.count(), 1);
        area.setActiveSubWindow(frame);
        QTRY_COMPARE(activated.count(), 2);
        QCOMPARE(deactivated.count(), 1);
    }
};

QTEST_MAIN(tst_ActivationWatcher)
#include "tst_activationwatcher.moc"
