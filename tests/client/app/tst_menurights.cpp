// The rights of the user's groups applied to the shell's widgets: menu
// entries and navigation tiles named mnu… are enabled by the rights, the
// usable entries are recorded in the model, and exit, window and help
// entries, titles and hidden entries are left as they are.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/app/MenuRights.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A main window with the shell's kinds of entries and a navigation window
// with three tiles.
struct Shell
{
    // Owns the menu bar and, once setCentralWidget runs, the navigation widget too. Shell lives on
    // the stack, so every widget goes when a test function returns.
    QMainWindow main;
    // Created without a parent and handed to main by setCentralWidget further down, which takes
    // ownership of it.
    QWidget *navigation = nullptr;
    QLabel *title = nullptr;
    // Top-level menus in the order they were added, so the test can check that each menu's own
    // action stays enabled whatever rights apply to its entries.
    QVector<QMenu *> menus;

    // Builds five menus: File1, Base1, Purchase1, Window1 and Help1. Only entries named mnu… are
    // subject to rights. Exit1, Cascade1 and About1 stand for the kinds of entries that rights
    // must leave alone.
    Shell()
    {
        main.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        // Each menu is recorded twice: by object name, for the menu() lookup, and in menus, for
        // the loop over all top-level menus.
        auto addMenu = [&](const QString &name, const QString &caption) {
            QMenu *menu = main.menuBar()->addMenu(caption);
            menu->setObjectName(name);
            menus.append(menu);
            return menu;
        };
        // Object names, not captions, are what the rights rows and findChild match on, so captions
        // are free text.
        auto addAction = [](QMenu *menu, const QString &name, const QString &caption) {
            QAction *action = menu->addAction(caption);
            action->setObjectName(name);
            return action;
        };
        QMenu *file = addMenu(QStringLiteral("File1"), QStringLiteral("文件"));
        addAction(file, QStringLiteral("mnuUser"), QStringLiteral("用户管理"));
        addAction(file, QStringLiteral("mnuPassword"), QStringLiteral("更换密码"));
        addAction(file, QStringLiteral("mnuPopedom"), QStringLiteral("权限设置"));
        addAction(file, QStringLiteral("Exit1"), QStringLiteral("退出系统"));
        QMenu *base = addMenu(QStringLiteral("Base1"), QStringLiteral("基本资料"));
        addAction(base, QStringLiteral("mnuHplb"), QStringLiteral("货品类别"));
        addAction(base, QStringLiteral("mnuHp"), QStringLiteral("货品资料"));
        // mnuZh starts hidden, so the test can check that applying rights never makes it visible
        // again.
        addAction(base, QStringLiteral("mnuZh"), QStringLiteral("帐户资料"))->setVisible(false);
        QMenu *purchase = addMenu(QStringLiteral("Purchase1"), QStringLiteral("采购管理"));
        addAction(purchase, QStringLiteral("mnuCgsh"), QStringLiteral("采购进货单"));
        QMenu *window = addMenu(QStringLiteral("Window1"), QStringLiteral("窗口"));
        addAction(window, QStringLiteral("Cascade1"), QStringLiteral("层叠"));
        QMenu *help = addMenu(QStringLiteral("Help1"), QStringLiteral("帮助"));
        addAction(help, QStringLiteral("About1"), QStringLiteral("关于"));

        navigation = new QWidget;
        navigation->setObjectName(QStringLiteral("frmMDIClient"));
        auto *layout = new QVBoxLayout(navigation);
        title = new QLabel(QStringLiteral("业务导航"));
        title->setObjectName(QStringLiteral("lblTitle"));
        layout->addWidget(title);
        // Tiles reuse the object names of menu entries, so one right governs both. mnuCgsh's tile
        // caption differs from its menu caption, which shows that matching goes by name only.
        for (const auto &[name, caption] :
             {std::pair{"mnuCgsh", "采购入库"}, {"mnuHp", "货品资料"}, {"mnuHplb", "货品类别"}}) {
            auto *tile = new QToolButton;
            tile->setObjectName(QLatin1String(name));
            tile->setText(QString::fromUtf8(caption));
            layout->addWidget(tile);
        }
        main.setCentralWidget(navigation);
    }
    // findChild searches recursively, so actions inside any menu are found from main. It returns
    // null for an unknown name, and callers assume the name exists in Shell.
    QAction *action(const QString &name) const { return main.findChild<QAction *>(name); }
    QMenu *menu(const QString &name) const { return main.findChild<QMenu *>(name); }
};

} // namespace

class tst_MenuRights : public QObject
{
    Q_OBJECT
private:
    // Local server that the data module connects to. It is started once in initTestCase and shared
    // by every test row.
    ServerFixture m_server;
    QTemporaryDir m_home;
    // Created only after the server is up. It is reset in cleanupTestCase before the message
    // service is uninstalled.
    std::unique_ptr<TData> m_data;
    // Installed as the MessageService, so messages are recorded rather than shown.
    RecordingMessageService m_messages;

    // Logs in as user ID 99 with password 123 and the given code and group list, such as "(1)" or
    // "(11)". Settings and then rights are read from m_data, so the rights reflect the rows
    // inserted in initTestCase.
    void login(TSystemFunctionRight &rights, const QString &code, const QString &groups)
    {
        rights.SetUser(QStringLiteral("99"),
                       code,
                       QStringLiteral("测试员"),
                       QStringLiteral("123"),
                       groups);
        rights.LoadSettings(*m_data);
        rights.LoadRights(*m_data);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // Connection settings live under the temporary home, so no real configuration is touched.
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // Group 11: the item list and the password, no purchasing, no categories.
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into AppUserGroup (ID, gName, bmid) values (11, '货品组', 1)")));
        // Gives group 11 exactly two rights rows: mnuHp under node 0207 and mnuPassword under node
        // 0106. Purchasing, categories and administration stay out.
        for (const auto &[node, objectName] :
             {std::pair{"0207", "mnuHp"}, std::pair{"0106", "mnuPassword"}})
            QVERIFY(m_data->ExecSQL(
                QStringLiteral("insert into Sys_GroupFuncRight values('VX',11,'%1','%2','', "
                               "'2024-05-01')")
                    .arg(QLatin1String(node), QLatin1String(objectName))));
    }
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }

    // Each row names a user code, its group list, the entries expected enabled and the entries
    // expected disabled.
    void menusAndTiles_data()
    {
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        // Group 1 from the demo data allows purchasing, items, categories and the password change,
        // but not user or rights administration.
        QTest::newRow("demo group 业务组")
            << "001"
            << "(1)" << QStringList{"mnuCgsh", "mnuHp", "mnuHplb", "mnuPassword"}
            << QStringList{"mnuUser", "mnuPopedom"};
        // Group 11 shows that mnuHp and mnuHplb are decided separately: having one gives nothing
        // for the other.
        QTest::newRow("without mnuCgsh; mnuHp but not mnuHplb")
            << "002"
            << "(11)" << QStringList{"mnuHp", "mnuPassword"}
            << QStringList{"mnuCgsh", "mnuHplb", "mnuUser", "mnuPopedom"};
        // An empty group list yields no usable entry at all.
        QTest::newRow("no groups at all")
            << "004"
            << "" << QStringList{}
            << QStringList{"mnuCgsh", "mnuHp", "mnuHplb", "mnuPassword", "mnuUser"};
        // The code "sys" in lower case is still taken as the system user, which enables every
        // entry without any group.
        QTest::newRow("sys in lower case")
            << "sys"
            << ""
            << QStringList{"mnuCgsh", "mnuHp", "mnuHplb", "mnuPassword", "mnuUser", "mnuPopedom"}
            << QStringList{};
    }
    void menusAndTiles()
    {
        QFETCH(QString, userCode);
        QFETCH(QString, groups);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);

        // A fresh Shell and rights object for each row, so no enabled state or recorded menus
        // carry over between rows.
        Shell shell;
        TSystemFunctionRight rights;
        login(rights, userCode, groups);
        // Both calls read the same rights object. The main menu also fills the usable-menu record
        // that MenuUsable checks.
        MenuRights::ApplyMainMenuRights(rights, &shell.main);
        MenuRights::ApplyNavigationRights(rights, shell.navigation);

        for (const QString &name : enabled) {
            // Both the widget state and the record kept in rights must agree.
            QVERIFY2(shell.action(name)->isEnabled(), qPrintable(name));
            QVERIFY2(rights.MenuUsable(name), qPrintable(name));
            // Only mnuCgsh, mnuHp and mnuHplb have tiles. For other names findChild returns null
            // and the tile checks are skipped.
            if (QToolButton *tile = shell.navigation->findChild<QToolButton *>(name)) {
                QVERIFY2(tile->isEnabled(), qPrintable(name));
                // An enabled tile shows black text in the active palette.
                QCOMPARE(tile->palette().color(QPalette::Active, QPalette::ButtonText),
                         QColor(Qt::black));
            }
        }
        for (const QString &name : disabled) {
            QVERIFY2(!shell.action(name)->isEnabled(), qPrintable(name));
            QVERIFY2(!rights.MenuUsable(name), qPrintable(name));
            if (QToolButton *tile = shell.navigation->findChild<QToolButton *>(name)) {
                QVERIFY2(!tile->isEnabled(), qPrintable(name));
                // A disabled tile must not show black text in the disabled palette, so it looks
                // greyed out.
                QVERIFY2(tile->palette().color(QPalette::Disabled, QPalette::ButtonText)
                             != QColor(Qt::black),
                         qPrintable(name));
            }
        }
        // Exit, the window menu and help are never subject to rights; hidden stays hidden.
        for (const char *name : {"Exit1", "Cascade1", "About1"})
            QVERIFY2(shell.action(QLatin1String(name))->isEnabled(), name);
        // A top-level menu stays enabled even when every entry in it is disabled, as Purchase1 is
        // for group 11.
        for (QMenu *menu : std::as_const(shell.menus))
            QVERIFY(menu->menuAction()->isEnabled());
        QVERIFY(!shell.action(QStringLiteral("mnuZh"))->isVisible());
        // The hidden mnuZh counts as usable only for the system user. For every other row
        // MenuUsable gives false, matching IsSys.
        QCOMPARE(rights.MenuUsable(QStringLiteral("mnuZh")), rights.IsSys());
        // The title label is not an mnu… widget, so it keeps its enabled state and black text.
        QVERIFY(shell.title->isEnabled());
        QCOMPARE(shell.title->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    // Null windows must be accepted. Applying to a null main window still clears the usable
    // record, so mnuHp recorded beforehand does not survive.
    void nothingToApplyTo()
    {
        TSystemFunctionRight rights;
        login(rights, QStringLiteral("001"), QStringLiteral("(1)"));
        rights.RecordUsableMenus({QStringLiteral("mnuHp")});
        MenuRights::ApplyMainMenuRights(rights, nullptr);
        QVERIFY(rights.UsableMenus().isEmpty());
        MenuRights::ApplyNavigationRights(rights, nullptr);
    }

    // Renders the shell as group 11 sees it, with the Purchase1 menu popped up over its only
    // entry, which is disabled.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        Shell shell;
        TSystemFunctionRight rights;
        login(rights, QStringLiteral("002"), QStringLiteral("(11)"));
        MenuRights::ApplyMainMenuRights(rights, &shell.main);
        MenuRights::ApplyNavigationRights(rights, shell.navigation);
        // A fixed size keeps the saved images the same from run to run.
        shell.main.resize(360, 220);
        shell.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.main));
        QMenu *purchase = shell.menu(QStringLiteral("Purchase1"));
        // The spy confirms that the popup really opened and emitted aboutToShow once before the
        // menu is grabbed.
        QSignalSpy shown(purchase, &QMenu::aboutToShow);
        purchase->popup(shell.main.mapToGlobal(QPoint(10, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(purchase));
        QCOMPARE(shown.count(), 1);
        QVERIFY(shell.main.grab().save(QDir(folder).filePath(QStringLiteral("rights-main.png"))));
        QVERIFY(purchase->grab().save(
            QDir(folder).filePath(QStringLiteral("rights-purchase-menu.png"))));
        // Closes the popup before the Shell goes out of scope.
        purchase->hide();
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(tst_MenuRights)
#include "tst_menurights.moc"
