// ShowModalForm: the hourglass while the window is made, then the window
// modally (a dialog as it is, any other window hosted in a dialog of its
// caption), freed afterwards, and the result the caller reads.
#include "client/ui/ModalForm.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTest>

namespace {

// What the test learns of a window after it is gone.
struct Seen
{
    bool waitCursorWhileMade = false;
    bool cursorRestoredWhileShown = false;
    int closeEvents = 0;
    QString hostTitle;
    QPointer<QWidget> window;
};

// A window that is no dialog and reports a pick as the list and tree windows do.
class PickWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Selected MEMBER Selected)
public:
    explicit PickWindow(Seen &seen)
        : m_seen(seen)
    {
        setObjectName(QStringLiteral("frmPick"));
        setWindowTitle(QStringLiteral("地区资料"));
    }
    bool Selected = false;

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        setWindowTitle(QStringLiteral("折扣等级")); // a caption set on show, as Hint does
    }
    void closeEvent(QCloseEvent *event) override
    {
        ++m_seen.closeEvents;
        QWidget::closeEvent(event);
    }

private:
    Seen &m_seen;
};

bool waitCursorShown()
{
    return QApplication::overrideCursor()
           && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

} // namespace

class tst_ModalForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        ModalService::reset();
        ModalService::setScripted(true);
    }
    void cleanup()
    {
        QCOMPARE(ModalService::pending(), 0);
        QCOMPARE(ModalService::unexpected(), QStringList());
        QVERIFY(!QApplication::overrideCursor());
    }

    void showsFreesAndAnswers_data()
    {
        QTest::addColumn<QString>("window"); // dialog, window, none
        QTest::addColumn<QString>("answer"); // what the user does
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("closeEvents");
        QTest::newRow("dialog accepted") << "dialog"
                                         << "accept" << true << 0;
        QTest::newRow("dialog cancelled") << "dialog"
                                          << "reject" << false << 0;
        QTest::newRow("window left with a pick") << "window"
                                                 << "pick" << true << 1;
        QTest::newRow("window left without a pick") << "window"
                                                    << "close" << false << 1;
        // The dialog around the window closed by its own box: the window
        // still hears that it closes, so it lets go of what it holds.
        QTest::newRow("host closed around the window") << "window"
                                                       << "reject" << false << 1;
        QTest::newRow("no window made") << "none"
                                        << "" << false << 0;
    }
    void showsFreesAndAnswers()
    {
        QFETCH(QString, window);
        QFETCH(QString, answer);
        QFETCH(bool, result);
        QFETCH(int, closeEvents);
        QWidget owner;
        Seen seen;
        if (window != u"none") {
            ModalService::script([&](QDialog *dialog) {
                seen.cursorRestoredWhileShown = !QApplication::overrideCursor();
                seen.hostTitle = dialog->windowTitle();
                if (dialog->parentWidget() != &owner)
                    return -1;
                if (answer == u"accept")
                    dialog->accept();
                else if (answer == u"reject")
                    dialog->reject();
                else {
                    auto *pick = dialog->findChild<PickWindow *>();
                    if (!pick)
                        return -1;
                    pick->Selected = answer == u"pick";
                    pick->close(); // as 选中退出 and 返回 do
                }
                return dialog->result();
            });
        }
        const bool shown = ShowModalForm(
            [&]() -> QWidget * {
                seen.waitCursorWhileMade = waitCursorShown();
                QWidget *made = nullptr;
                if (window == u"dialog") {
                    made = new QDialog;
                    made->setObjectName(QStringLiteral("frmDialog"));
                } else if (window == u"window") {
                    made = new PickWindow(seen);
                }
                seen.window = made;
                return made;
            },
            &owner);
        QCOMPARE(shown, result);
        QVERIFY(seen.waitCursorWhileMade);
        QCOMPARE(seen.closeEvents, closeEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(seen.window.isNull());
        if (window == u"none") {
            QCOMPARE(ModalService::shown(), QStringList());
            return;
        }
        QVERIFY(seen.cursorRestoredWhileShown);
        QCOMPARE(ModalService::shown(),
                 QStringList{window == u"dialog" ? QStringLiteral("frmDialog")
                                                 : QStringLiteral("frmPick")});
        if (window == u"window")
            QCOMPARE(seen.hostTitle, QStringLiteral("折扣等级"));
    }
};

QTEST_MAIN(tst_ModalForm)
#include "tst_modalform.moc"
