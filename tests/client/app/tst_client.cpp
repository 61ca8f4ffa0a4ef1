// The whole client against a real server: start-up through the three
// dialogs, the main window of the logged-in user with the rights of his
// group, windows opened from the navigation, and the close confirmation.
#include "ServerFixture.h"
#include "client/app/Global.h"
#include "client/app/LoginDialog.h"
#include "client/app/MainWindowFactory.h"
#include "client/app/ShowMDIWindowObj.h"
#include "client/app/Startup.h"
#include "client/app/WindowRegistration.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ComJbzl.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Presses the push button with the given object name and returns the dialog's result, which is
// what a ModalService script hands back as the modal outcome; the button must exist, because
// findChild's result is used without a check.
int click(QDialog *dialog, const char *button)
{
    dialog->findChild<QPushButton *>(QLatin1String(button))->click();
    return dialog->result();
}

} // namespace

// Runs one server, one message recorder and one scripted ModalService for all rows of
// wholeStartUp; initTestCase sets them up once and also adds the restricted group and user that
// the third row logs in as.
class tst_Client : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase; its port goes into every SysConfig.ini that runAs writes and
    // into the server line expected in the About box.
    ServerFixture m_server;
    // Installed for the whole run and cleared for each row; it records every message the client
    // shows and answers from its answers queue.
    RecordingMessageService m_messages;

    // The main window exists only while RunStartup's event loop runs, so lookAndClose writes what
    // it sees here and wholeStartUp compares it after the loop returns; flags start false, so a
    // missing action or widget reads as not seen.
    struct Seen
    {
        bool purchaseEntry = false;
        bool purchaseTile = false;
        bool exitEntry = false;
        QString title;
        int windows = 0;
        bool warehouseList = false;
        bool itemListFromTile = false;
        bool itemListFromMenu = false;
        QStringList about; // what the About box says
    };

    QStringList m_openedUrls; // what the client asked a browser to show

    // Logs in as code/password and looks at the main window before closing it.
    int runAs(const QString &code, const QString &password, Seen &seen, bool firstRun = false)
    {
        // A fresh folder serves as the client's home and is removed when runAs returns, so rows
        // share no files.
        QTemporaryDir home;
        // A row with firstRun leaves out the System folder, which is what that row's data calls a
        // first run.
        if (!firstRun)
            QDir(home.path()).mkdir(QStringLiteral("System"));
        QFile config(home.filePath(QStringLiteral("SysConfig.ini")));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n")
                         .arg(m_server.port())
                         .toUtf8());
        config.close();
        // Scripts are queued in the order start-up shows its three dialogs: server address,
        // account set, then login.
        ModalService::script([](QDialog *d) { return click(d, "btnOK"); }); // server address
        ModalService::script([](QDialog *d) { return click(d, "btnOK"); }); // account set
        // The cast to TfrmLogin requires the third modal dialog to be the login form; the script
        // fills in the user code and password, then presses OK.
        ModalService::script([code, password](QDialog *d) {                 // login
            auto *login = static_cast<TfrmLogin *>(d);
            login->cbCode->setEditText(code);
            login->edtPassword->setText(password);
            return click(d, "btnOK");
        });
        // Looks at the main window once the message loop runs it, and closes it.
        auto lookAndClose = [&seen](QMainWindow *main) {
            // Runs inside the event loop on the live window; each lookup goes by object name and
            // leaves its flag false when nothing of that name is found.
            seen.title = main->windowTitle();
            if (auto *entry = main->findChild<QAction *>(QStringLiteral("mnuCgsh")))
                seen.purchaseEntry = entry->isEnabled();
            // The same name mnuCgsh is used for a menu action and for a navigation tile; asking
            // for a QWidget finds the tile, because a QAction is not a widget.
            if (auto *tile = main->findChild<QWidget *>(QStringLiteral("mnuCgsh")))
                seen.purchaseTile = tile->isEnabled();
            if (auto *exit = main->findChild<QAction *>(QStringLiteral("actExit")))
                seen.exitEntry = exit->isEnabled();
            // The opener comes from the factory that initTestCase gives to TGlobal.
            TShowMDIWindowObj *opener = TGlobal::instance().ShowMDIWindow();
            opener->OpenWindow(QStringLiteral("TfrmKcpd"), QStringLiteral("盘点单"));
            // The second call with the same class must reuse the first window, so together with
            // the navigation window the count should be 2.
            opener->OpenWindow(QStringLiteral("TfrmKcpd"), QStringLiteral("盘点单"));
            seen.windows = opener->ChildWindowCount();
            // The cast to TfrmComJbzl shows that TfrmStockCode opens a real list window; a null
            // returned by OpenWindow also yields false.
            seen.warehouseList = qobject_cast<TfrmComJbzl *>(
                                     opener->OpenWindow(QStringLiteral("TfrmStockCode"),
                                                        QStringLiteral("仓库资料")))
                                 != nullptr;
            // The item list opens from its tile and, once closed, from the menu.
            if (auto *tile = main->findChild<QToolButton *>(QStringLiteral("mnuHp")))
                tile->click();
            // FindWindow looks up the object name frmHp, not the class name TfrmHp.
            QWidget *items = opener->FindWindow(QStringLiteral("frmHp"));
            seen.itemListFromTile = qobject_cast<TfrmComJbzl *>(items) != nullptr;
            // Closing the MDI frame that holds the list means the menu entry below has to open the
            // list again instead of finding it.
            if (items)
                items->parentWidget()->close();
            if (auto *entry = main->findChild<QAction *>(QStringLiteral("mnuHp")))
                entry->trigger();
            seen.itemListFromMenu = qobject_cast<TfrmComJbzl *>(
                                        opener->FindWindow(QStringLiteral("frmHp")))
                                    != nullptr;
            // Queued just before About is triggered, so the next modal dialog is the About box; a
            // missing label is skipped, which shortens the list and fails the comparison in
            // wholeStartUp.
            ModalService::script([&seen](QDialog *d) {
                for (const char *name : {"lblProduct", "lblVersion", "lblServer", "lblAccountSet"})
                    if (auto *label = d->findChild<QLabel *>(QLatin1String(name)))
                        seen.about << label->text();
                d->accept();
                return int(QDialog::Accepted);
            });
            if (auto *about = main->findChild<QAction *>(QStringLiteral("actAbout")))
                about->trigger();
            main->close(); // asks "确实要退出系统吗？"; the queue answers Yes
            // If the close was refused and the window stays, the event loop is ended with -2
            // instead of waiting; wholeStartUp expects exit code 0.
            if (main->isVisible())
                QCoreApplication::exit(-2);
        };
        // Lets RunStartup build the main window as usual; the zero-delay timer defers the look
        // until the event loop is running and the window has been shown.
        auto createMainWindow = [&lookAndClose]() -> QWidget * {
            QWidget *main = CreateMainWindow();
            if (auto *window = qobject_cast<QMainWindow *>(main))
                QTimer::singleShot(0, window, [window, &lookAndClose] { lookAndClose(window); });
            return main;
        };
        return RunStartup(*qApp, home.path(), createMainWindow);
    }

public Q_SLOTS:
    // Receives http and https requests, registered by name in initTestCase, and records them
    // instead of opening a browser.
    void openUrl(const QUrl &url) { m_openedUrls << url.toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("QINGSONG_NO_SPLASH", "1");
        QString error;
        // Every row needs the server, so a failed start stops the whole test case with the
        // fixture's error text.
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // In scripted mode, modal dialogs run the queued scripts instead of waiting for a user.
        ModalService::setScripted(true);
        TGlobal::instance().setShowMDIWindowFactory(
            [] { return std::make_shared<TShowMDIWindowObj>(); });
        // Maps class names such as TfrmKcpd, TfrmStockCode and TfrmHp to windows so that
        // OpenWindow can create them.
        RegisterAllWindows(TGlobal::instance());
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https")})
            QDesktopServices::setUrlHandler(scheme, this, "openUrl");
        // A group of its own with the item list only, and a user in it.
        for (const QString &statement :
             {QStringLiteral(
                  "insert into AppUserGroup (ID, gName, bmid) values (50, '只看货品', 1)"),
              QStringLiteral("insert into Sys_GroupFuncRight select CompanyCode, 50, FuncNodeNo, "
                             "ObjectName, FuncItems, "
                             "GrantDate from Sys_GroupFuncRight where ObjectName = 'mnuHp' and "
                             "UserGroupNo = 1"),
              QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gID, gName) "
                             "values (60, 'look', '只读用户', '9', '(50)', '只看货品')")}) {
            // Each statement must exit with 0; group 50 copies only group 1's mnuHp right, so user
            // look gets the item list but not mnuCgsh, which is why that row expects purchase
            // false.
            const ServerFixture::Run r = m_server.sql(statement);
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
    }
    void cleanupTestCase()
    {
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https")})
            QDesktopServices::unsetUrlHandler(scheme);
        MessageService::install(nullptr);
        ModalService::setScripted(false);
    }

    void wholeStartUp_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("firstRun"); // no System folder yet
        // The first and last rows log in as sys and SYS with an empty password, so the user code
        // must match without regard to case.
        QTest::newRow("sys in lower case has everything")
            << QStringLiteral("sys") << QString() << true << false;
        QTest::newRow("a user of the demo group")
            << QStringLiteral("001") << QStringLiteral("123") << true << false;
        QTest::newRow("a user without the purchase right")
            << QStringLiteral("look") << QStringLiteral("9") << false << false;
        QTest::newRow("the first run on a machine")
            << QStringLiteral("SYS") << QString() << true << true;
    }
    void wholeStartUp()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(bool, purchase);
        QFETCH(bool, firstRun);
        m_openedUrls.clear();
        // All scripts, recorded messages and URLs are reset so that no row sees another row's
        // leftovers.
        ModalService::reset();
        m_messages.clear();
        // The single Yes answers the exit question asked when lookAndClose closes the main window.
        m_messages.answers = {MessageService::Button::Yes};
        Seen seen;
        const int exitCode = runAs(code, password, seen, firstRun);
        QCOMPARE(exitCode, 0);
        QVERIFY2(!seen.title.isEmpty(), "no main window was shown");
        // Both the menu entry and the tile must follow the group's purchase right.
        QCOMPARE(seen.purchaseEntry, purchase);
        QCOMPARE(seen.purchaseTile, purchase);
        QVERIFY(seen.exitEntry);
        QCOMPARE(seen.windows, 2); // the navigation window and one 盘点单: one instance per class
        QVERIFY(seen.warehouseList); // a real list window, not a placeholder
        QVERIFY(seen.itemListFromTile);
        QVERIFY(seen.itemListFromMenu);
        // The exit question must have been asked, which shows that the close went through the
        // confirmation.
        QVERIFY(m_messages.texts().contains(QStringLiteral("确实要退出系统吗？")));
        QCOMPARE(seen.about,
                 QStringList({QStringLiteral("青松进销存"),
                              QStringLiteral("1.0.0"),
                              QStringLiteral("127.0.0.1:%1").arg(m_server.port()),
                              QStringLiteral("001 演示帐套")}));
        QCOMPARE(m_openedUrls, QStringList()); // the product has no home page to show
    }
};

QTEST_MAIN(tst_Client)
#include "tst_client.moc"
