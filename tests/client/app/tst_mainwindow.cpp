// The main window: its menus, the exit question, the window opener with its
// limit and tab strip, the window commands and the navigation window.
#include "client/app/MDIClient.h"
#include "client/app/MainWindow.h"
#include "client/app/ShowMDIWindowObj.h"
#include "client/data/MessageService.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using Button = MessageService::Button;

namespace {

// Returns the tab captions in strip order, for comparison with whole expected lists.
QStringList tabTexts(QTabBar *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Closed MDI frames are deleted later; delivering DeferredDelete events and then processing events
// lets destruction, and any tab removal that follows it, happen before the test looks.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A business window of some later subsystem.
class TfrmSample : public QWidget
{
public:
    // Only the caption is set; windowsWithOneCaptionShareATab registers two classes with this
    // class, so both windows get this same caption.
    TfrmSample() { setWindowTitle(QStringLiteral("样本列表")); }
};

} // namespace

// Each test gets a new main window in init and loses it in cleanup; the message recorder and
// scripted ModalService are installed once for the whole case.
class TestMainWindow : public QObject
{
    Q_OBJECT

    RecordingMessageService m_messages;
    // Created in init before m_main and passed to it as a raw pointer in the session; cleanup
    // resets m_main first, so the main window never outlives its opener.
    std::unique_ptr<TShowMDIWindowObj> m_opener;
    std::unique_ptr<TfrmMain> m_main;
    // An empty folder, created once, that each main window receives as its program folder.
    QTemporaryDir m_folder;

    TShowMDIWindowObj *opener() { return m_opener.get(); }
    QMdiArea *area() { return m_main->mdiArea(); }
    // TabControlEx1 is the object name of the tab strip that lists open windows.
    QTabBar *tabs() { return m_main->findChild<QTabBar *>(QStringLiteral("TabControlEx1")); }
    QAction *action(const QString &name) { return m_main->findChild<QAction *>(name); }
    // Counts only MDI frames that are not hidden; the navigation window counts, so a fresh main
    // window gives 1.
    int openWindows()
    {
        int count = 0;
        for (QMdiSubWindow *w : area()->subWindowList())
            count += w->isHidden() ? 0 : 1;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sets one application font before any window is built, so text-dependent sizes don't
        // follow the machine's default font.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
    }

    // Gives every test a clean recorder with no queued answers, an empty script queue and a new
    // opener and main window.
    void init()
    {
        m_messages.clear();
        m_messages.answers.clear();
        ModalService::reset();
        m_opener = std::make_unique<TShowMDIWindowObj>();
        TMainSession session;
        session.opener = m_opener.get();
        session.accountNo = QStringLiteral("001");
        session.accountName = QStringLiteral("演示帐套");
        session.userName = QStringLiteral("系统管理员");
        // The fixed account, user and date are what statusPanels expects to read back.
        session.today = QStringLiteral("2025-03-07");
        session.programFolder = m_folder.path();
        m_main = std::make_unique<TfrmMain>(session);
        m_main->show();
        // Waits until the window is exposed, so visibility, geometry and mouse clicks behave as
        // they do on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        // m_main can be null if init failed early; the navigation window refuses to close (see
        // navigationWindowStays) until AllowClose, so it is called before destruction.
        if (m_main && m_main->navigationWindow())
            m_main->navigationWindow()->AllowClose();
        // The main window goes before the opener it points to, and deferred deletes are flushed so
        // nothing carries over into the next test.
        m_main.reset();
        m_opener.reset();
        flushDeletes();
    }

    void topMenus()
    {
        QStringList captions, visible;
        for (QAction *a : m_main->menuBar()->actions()) {
            captions << a->text();
            if (a->isVisible())
                visible << a->text();
        }
        // All nine top menus exist in this order, 现金管理 among them, although the next check
        // requires it to be hidden.
        QCOMPARE(captions,
                 QStringList({"文件",
                              "基本资料",
                              "采购管理",
                              "销售管理",
                              "库存管理",
                              "现金管理",
                              "窗口",
                              "工具",
                              "帮助"}));
        QVERIFY(!visible.contains(QStringLiteral("现金管理")));
    }

    // Each row gives the parent menu's object name, the entry's name (an action or a submenu), its
    // exact caption including any trailing spaces, and whether it is shown.
    void menuEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("visible");
        const struct
        {
            const char *menu, *name, *caption;
            bool visible;
        } rows[] = {
            {"MenuFile", "MenuQclr", "期初录入    ", true},
            {"MenuQclr", "mnuSpkccsh", "商品库存初始化录入", true},
            {"MenuFile", "MenuExcel", "Excel数据导入", true},
            {"MenuExcel", "mnuDrHp", "导入货品资料", true},
            {"MenuFile", "mnuBackup", "备份数据", true},
            {"MenuFile", "mnuRestore", "恢复数据", true},
            {"MenuFile", "mnuUser", "用户管理", true},
            {"MenuFile", "mnuPassword", "更换密码", true},
            {"MenuFile", "mnuPopedom", "权限设置", true},
            {"MenuFile", "mnuAcount", "帐套管理", true},
            {"MenuFile", "mnuSystemSet", "系统设置", true},
            {"MenuFile", "actExit", "退出系统", true},
            {"MenuBase", "mnuBm", "部门资料", true},
            {"MenuBase", "mnuYg", "人员资料", true},
            {"MenuBase", "mnuCk", "仓库资料", true},
            {"MenuBase", "mnuGys", "供应商资料", true},
            {"MenuBase", "mnuVIP", "VIP会员资料", true},
            {"MenuBase", "mnuHplb", "货品类别", true},
            {"MenuBase", "mnuHp", "货品资料", true},
            {"MenuBase", "mnuPub_Project", "设置...", true},
            {"MenuBase", "mnuSrzclb", "收入支出类别", false},
            {"MenuBase", "mnuSfkfs", "收付款方式", false},
            {"MenuBase", "mnuZh", "帐户资料", false},
            {"MenuPur", "mnuCgsh", "采购进货单", true},
            {"MenuPur", "mnuBbHpCgHz", "货品采购汇总表", true},
            {"MenuPur", "mnuBbHpCgMx", "货品采购明细表", true},
            {"MenuPur", "mnu_CG_Static_Month", "月采购分析表", true},
            {"MenuSale", "mnuXXKD", "POS销售", true},
            {"MenuSale", "mnuJiaoBan", "交班管理", true},
            {"MenuSale", "mnuLskd", "POS单查询", true},
            {"MenuSale", "mnuBbHpXsMlHz", "销售毛利汇总表", true},
            {"MenuSale", "mnuBbHpXsMlMx", "销售毛利明细表", true},
            {"MenuSale", "mnuBbVIPMX", "会员消费明细表", true},
            {"MenuStock", "mnuKcpd", "盘点单", true},
            {"MenuStock", "mnuCkdb", "仓库调拨", true},
            {"MenuStock", "mnuKctz", "库存调整", true},
            {"MenuStock", "mnuBbCkkcHz", "库存帐表", true},
            {"MenuStock", "mnuBbCkkcMx", "仓库明细帐", true},
            {"MenuStock", "mnuBbCkbj", "库存报警明细表", true},
            {"MenuWindow", "actCascade", "层叠", true},
            {"MenuWindow", "actTile", "平铺", true},
            {"MenuWindow", "actMinimizeAll", "全部最小", true},
            {"MenuWindow", "actCloseAll", "全部关闭", true},
            {"MenuTools", "mnuWnl", "万年历", true},
            {"MenuTools", "mnuXtrz", "系统日志", false},
            {"MenuHelp", "actHelp", "系统帮助", true},
            {"MenuHelp", "actHomePage", "访问主页", true},
            {"MenuHelp", "actAbout", "关于", true},
        };
        // The row tag is the entry name, so a failure names the entry that failed.
        for (const auto &row : rows)
            QTest::newRow(row.name) << QString::fromUtf8(row.menu) << QString::fromUtf8(row.name)
                                    << QString::fromUtf8(row.caption) << row.visible;
    }

    void menuEntries()
    {
        QFETCH(QString, menu);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, visible);
        auto *parent = m_main->findChild<QMenu *>(menu);
        QVERIFY(parent);
        QAction *entry = nullptr;
        // A submenu shows up in its parent as an action whose menu() carries the name, so both are
        // matched; if several match, the last one wins.
        for (QAction *a : parent->actions())
            if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name))
                entry = a;
        QVERIFY2(entry, qPrintable(name));
        QCOMPARE(entry->text(), caption);
        QCOMPARE(entry->isVisible(), visible);
        // Hidden entries are not required to be enabled.
        if (visible)
            QVERIFY(entry->isEnabled());
    }

    void statusPanels()
    {
        // Panels 0 to 2 show account name, operator and date from the session after fixed
        // prefixes, and their pixel widths must match exactly.
        QCOMPARE(m_main->statusPanel(0)->text(), QStringLiteral("帐套：演示帐套"));
        QCOMPARE(m_main->statusPanel(1)->text(), QStringLiteral("操作员：系统管理员"));
        QCOMPARE(m_main->statusPanel(2)->text(), QStringLiteral("时间：2025-03-07"));
        QCOMPARE(m_main->statusPanel(0)->width(), 180);
        QCOMPARE(m_main->statusPanel(1)->width(), 120);
        QCOMPARE(m_main->statusPanel(2)->width(), 110);
        QCOMPARE(m_main->windowTitle(), QStringLiteral("青松进销存 1.0.0"));
    }

    void closeConfirmation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::newRow("no") << int(Button::No) << true;
        QTest::newRow("yes") << int(Button::Yes) << false;
    }

    void closeConfirmation()
    {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        // The recorder answers the exit question with this row's button: No keeps the window
        // visible, Yes hides it.
        m_messages.answers << Button(answer);
        action(QStringLiteral("actExit"))->trigger();
        // Exactly one question is asked, with this text, caption and icon and with Yes before No.
        QCOMPARE(m_messages.messages.size(), 1);
        const auto &asked = m_messages.messages.first();
        QCOMPARE(asked.text, QStringLiteral("确实要退出系统吗？"));
        QCOMPARE(asked.caption, QStringLiteral("退出系统"));
        QCOMPARE(asked.icon, MessageService::Icon::Question);
        QCOMPARE(asked.buttons, QVector<Button>({Button::Yes, Button::No}));
        QCOMPARE(m_main->isVisible(), stays);
        // The navigation window can still be reached after either answer.
        QCOMPARE(m_main->navigationWindow() != nullptr, true);
    }

    void navigationWindowStays()
    {
        // The navigation window is the first MDI frame of a fresh main window.
        QMdiSubWindow *frame = area()->subWindowList().value(0);
        QVERIFY(frame);
        QCOMPARE(frame->windowTitle(), QStringLiteral("业务导航"));
        // Its frame offers neither a close button nor minimize and maximize buttons.
        QVERIFY(!(frame->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(frame->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // A close request is refused: the frame stays shown and its tab stays the only one.
        frame->close();
        QVERIFY(!frame->isHidden());
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航"}));
    }

    void windowLimitAndCloseAll()
    {
        // Thirty business windows plus the navigation window make 31 frames, which the opener
        // accepts without any message.
        for (int i = 1; i <= 30; ++i)
            QVERIFY(opener()->OpenWindow(QStringLiteral("TfrmWindow%1").arg(i),
                                         QStringLiteral("窗口%1").arg(i)));
        QCOMPARE(openWindows(), 31);
        QCOMPARE(tabs()->count(), 31);
        QVERIFY(m_messages.messages.isEmpty());

        // A 32nd frame is refused: OpenWindow returns null, one warning with the caption 提示 is
        // shown, and the count stays at 31.
        QVERIFY(!opener()->OpenWindow(QStringLiteral("TfrmWindow31"), QStringLiteral("窗口31")));
        QCOMPARE(m_messages.texts(), QStringList({"打开太多的窗体，请关掉不必要的窗体！"}));
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("提示"));
        QCOMPARE(openWindows(), 31);
        // An open one still comes to the front.
        QVERIFY(opener()->OpenWindow(QStringLiteral("TfrmWindow7"), QStringLiteral("窗口7")));
        QVERIFY(opener()->AlreadyOpen());
        // Captions of business-window tabs carry three trailing spaces; the navigation tab has
        // none.
        QCOMPARE(tabs()->tabText(tabs()->currentIndex()), QStringLiteral("窗口7   "));

        // Close all leaves only the navigation frame; the closed frames are deleted later, hence
        // flushDeletes before counting.
        action(QStringLiteral("actCloseAll"))->trigger();
        flushDeletes();
        QCOMPARE(area()->subWindowList().size(), 1);
        QCOMPARE(area()->subWindowList().first()->windowTitle(), QStringLiteral("业务导航"));
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航"}));
        // With only the navigation tab left, the shared tab close button is hidden.
        QVERIFY(opener()->TabCloseButton()->isHidden());
    }

    void oneInstancePerClass()
    {
        // The window opened for class TfrmHp carries the object name frmHp, which FindWindow and
        // the tab strip use.
        QWidget *first = opener()->OpenWindow(QStringLiteral("TfrmHp"), QStringLiteral("货品资料"));
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("frmHp"));
        // A new window, so AlreadyOpen is false.
        QVERIFY(!opener()->AlreadyOpen());
        // mnuCk adds the warehouse list; mnuHp then finds frmHp open and activates it, so three
        // frames remain, tabs stay in opening order and tab 1 becomes current.
        action(QStringLiteral("mnuCk"))->trigger();
        action(QStringLiteral("mnuHp"))->trigger();
        QVERIFY(opener()->AlreadyOpen());
        QCOMPARE(openWindows(), 3);
        QCOMPARE(area()->activeSubWindow()->widget(), first);
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航", "货品资料   ", "仓库资料   "}));
        QCOMPARE(tabs()->currentIndex(), 1);
    }

    void stocktakeAndAdjustmentShareOneWindow()
    {
        // Stocktake and adjustment both use the window named FrmPdWork; the Mode property tells
        // them apart.
        action(QStringLiteral("mnuKcpd"))->trigger();
        QWidget *list = opener()->FindWindow(QStringLiteral("FrmPdWork"));
        QVERIFY(list);
        QCOMPARE(list->property("Mode").toString(), QStringLiteral("KCPD"));
        // The second entry reuses the same object, switching its Mode from KCPD to KCTZ and its
        // caption, so the one tab shows the new caption.
        action(QStringLiteral("mnuKctz"))->trigger();
        QCOMPARE(openWindows(), 2);
        QCOMPARE(opener()->FindWindow(QStringLiteral("FrmPdWork")), list);
        QCOMPARE(list->property("Mode").toString(), QStringLiteral("KCTZ"));
        QCOMPARE(list->windowTitle(), QStringLiteral("库存调整"));
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航", "库存调整   "}));
    }

    void tabStripFollowsWindows()
    {
        QWidget *items = opener()->OpenWindow(QStringLiteral("TfrmHp"), QStringLiteral("货品资料"));
        opener()->OpenWindow(QStringLiteral("TfrmStockCode"), QStringLiteral("仓库资料"));
        // A single close button sits on the right side of the active tab; after two opens that is
        // tab 2.
        QToolButton *close = opener()->TabCloseButton();
        QCOMPARE(close->toolTip(), QStringLiteral("关闭"));
        QCOMPARE(close->size(), QSize(16, 16));
        QCOMPARE(tabs()->tabButton(2, QTabBar::RightSide), close);

        // Clicking a tab brings its window to the front.
        const QRect first = tabs()->tabRect(1);
        // Clicks a quarter of the tab's width left of its centre, away from the right side where
        // the close button goes.
        QTest::mouseClick(tabs(), Qt::LeftButton, {}, first.center() - QPoint(first.width() / 4, 0));
        QCOMPARE(area()->activeSubWindow()->widget(), items);
        // Activating tab 1 moves the close button there.
        QCOMPARE(tabs()->tabButton(1, QTabBar::RightSide), close);

        // The close button closes the active tab's window.
        close->click();
        flushDeletes();
        QVERIFY(!opener()->FindWindow(QStringLiteral("frmHp")));
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航", "仓库资料   "}));

        // A window closed some other way takes its tab along; a caption change moves it.
        QWidget *stores = opener()->FindWindow(QStringLiteral("frmStockCode"));
        // A caption change is carried to the tab at once, keeping the three trailing spaces.
        stores->setWindowTitle(QStringLiteral("仓库资料（停用）"));
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航", "仓库资料（停用）   "}));
        // Deleting the widget directly, without closing its frame, still removes its tab once
        // deferred deletes are flushed.
        delete stores;
        flushDeletes();
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航"}));
        QCOMPARE(openWindows(), 1);
    }

    // Two classes whose windows share one caption get one tab, which stays until the last window
    // with that caption has closed.
    void windowsWithOneCaptionShareATab()
    {
        WindowFactory::Register(QStringLiteral("TfrmSampleA"), [] { return new TfrmSample; });
        WindowFactory::Register(QStringLiteral("TfrmSampleB"), [] { return new TfrmSample; });
        // No caption is passed, so the tab takes the window's own title.
        QWidget *a = opener()->OpenWindow(QStringLiteral("TfrmSampleA"));
        QWidget *b = opener()->OpenWindow(QStringLiteral("TfrmSampleB"));
        QVERIFY(a && b && a != b);
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航", "样本列表   "}));
        a->parentWidget()->close();
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航", "样本列表   "}));
        b->parentWidget()->close();
        QCOMPARE(tabTexts(tabs()), QStringList({"业务导航"}));
        // Registrations in WindowFactory are global and are removed so that later tests don't see
        // them.
        WindowFactory::Unregister(QStringLiteral("TfrmSampleA"));
        WindowFactory::Unregister(QStringLiteral("TfrmSampleB"));
    }

    void windowCommands()
    {
        opener()->OpenWindow(QStringLiteral("TfrmHp"), QStringLiteral("货品资料"));
        opener()->OpenWindow(QStringLiteral("TfrmStockCode"), QStringLiteral("仓库资料"));
        QMdiSubWindow *navigation = area()->subWindowList().first();
        // Minimize all skips the navigation frame and minimizes every other frame.
        action(QStringLiteral("actMinimizeAll"))->trigger();
        for (QMdiSubWindow *w : area()->subWindowList())
            QCOMPARE(w->isMinimized(), w != navigation);
        // Cascade restores every frame and places them diagonally: x equals y and x strictly
        // increases in list order, with business frames taking ChildGeometry's width.
        action(QStringLiteral("actCascade"))->trigger();
        int step = -1;
        for (QMdiSubWindow *w : area()->subWindowList()) {
            QVERIFY(!w->isMinimized());
            QVERIFY(w->pos().x() > step && w->pos().y() == w->pos().x());
            step = w->pos().x();
            if (w != navigation)
                QCOMPARE(w->width(), opener()->ChildGeometry().width());
        }

        // The window menu lists the open windows.
        auto *menu = m_main->findChild<QMenu *>(QStringLiteral("MenuWindow"));
        // Emitting aboutToShow by hand makes the menu rebuild its window list without popping it
        // up.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QStringList listed;
        // Window entries are marked by the windowEntry property and numbered &1, &2, &3 in
        // subwindow order, the navigation window first.
        for (QAction *a : menu->actions())
            if (a->property("windowEntry").toBool() && !a->isSeparator())
                listed << a->text();
        QCOMPARE(listed, QStringList({"&1 业务导航", "&2 货品资料", "&3 仓库资料"}));
    }

    void registeredWindowsAndDialogs()
    {
        // A factory registered for TfrmSysUser decides what mnuUser opens; CreatedClasses shows
        // that the opener built exactly that class.
        WindowFactory::Register(QStringLiteral("TfrmSysUser"), [] { return new TfrmSample; });
        action(QStringLiteral("mnuUser"))->trigger();
        QWidget *users = opener()->FindWindow(QStringLiteral("frmSysUser"));
        QVERIFY(dynamic_cast<TfrmSample *>(users));
        QCOMPARE(opener()->CreatedClasses(), QStringList({"TfrmSysUser"}));
        WindowFactory::Unregister(QStringLiteral("TfrmSysUser"));

        // The shift handover runs modally; a handover ended with OK is confirmed.
        WindowFactory::Register(
            QStringLiteral("TFrmJiaoBan"),
            [] {
                auto *dialog = new QDialog;
                dialog->setObjectName(QStringLiteral("FrmJiaoBan"));
                return dialog;
            },
            WindowFactory::Kind::Modal);
        ModalService::script([](QDialog *d) {
            d->reject();
            return int(QDialog::Rejected);
        });
        action(QStringLiteral("mnuJiaoBan"))->trigger();
        QVERIFY(m_messages.messages.isEmpty());
        ModalService::script([](QDialog *d) {
            d->accept();
            return int(QDialog::Accepted);
        });
        action(QStringLiteral("mnuJiaoBan"))->trigger();
        QCOMPARE(m_messages.texts(), QStringList({"当班成功！"}));
        QCOMPARE(ModalService::shown(), QStringList({"FrmJiaoBan", "FrmJiaoBan"}));
        QCOMPARE(openWindows(), 2);
        WindowFactory::Unregister(QStringLiteral("TFrmJiaoBan"));

        // A command opens no window.
        int runs = 0;
        // A Command registration runs its factory once for each trigger; with a null result no
        // window appears and the frame count stays 2.
        WindowFactory::Register(
            QStringLiteral("mnuBackup"),
            [&runs]() -> QWidget * {
                ++runs;
                return nullptr;
            },
            WindowFactory::Kind::Command);
        action(QStringLiteral("mnuBackup"))->trigger();
        QCOMPARE(runs, 1);
        QCOMPARE(openWindows(), 2);
        WindowFactory::Unregister(QStringLiteral("mnuBackup"));
    }

    void helpAndAbout()
    {
        // Without the help file the user is told that it is not installed.
        action(QStringLiteral("actHelp"))->trigger();
        // With an empty program folder, exactly one information message names help.chm as not
        // installed.
        QCOMPARE(m_messages.messages.size(), 1);
        QVERIFY2(m_messages.messages.first().text.startsWith(QStringLiteral("系统帮助没有安装")),
                 qPrintable(m_messages.messages.first().text));
        QVERIFY(m_messages.messages.first().text.contains(QStringLiteral("help.chm")));
        QCOMPARE(m_messages.messages.first().icon, MessageService::Icon::Information);

        // There is no home page to visit yet: no browser, a plain answer.
        m_messages.clear();
        // The home-page entry answers with a message; m_openedUrls in tst_client shows that no
        // browser is asked either.
        action(QStringLiteral("actHomePage"))->trigger();
        QCOMPARE(m_messages.texts(), QStringList(QStringLiteral("青松进销存还没有自己的主页。")));

        // Without a splash window the box shows the built-in picture and the facts.
        QStringList facts;
        // Records each label's text, or an empty string when the label is missing or hidden, so
        // facts always holds four entries in a fixed order.
        ModalService::script([&facts](QDialog *d) {
            for (const char *name : {"lblProduct", "lblVersion", "lblServer", "lblAccountSet"}) {
                auto *label = d->findChild<QLabel *>(QLatin1String(name));
                facts << (label && label->isVisibleTo(d) ? label->text() : QString());
            }
            d->accept();
            return int(QDialog::Accepted);
        });
        action(QStringLiteral("actAbout"))->trigger();
        QCOMPARE(ModalService::shown(), QStringList({"AboutBox"}));
        // With no server connection the server line reads 没有连接; in tst_client it shows host:port.
        QCOMPARE(facts, QStringList({"青松进销存", "1.0.0", "没有连接", "001 演示帐套"}));

        // With the splash window registered, the box shows it and a click on it closes the box.
        WindowFactory::Register(QStringLiteral("TfrmStart"), [] {
            // Registering TfrmStart makes the About box embed that widget in place of its built-in
            // picture.
            auto *splash = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
            splash->setObjectName(QStringLiteral("frmStart"));
            splash->setFixedSize(480, 300);
            return splash;
        });
        int result = -1;
        ModalService::script([&result](QDialog *d) {
            auto *splash = d->findChild<QWidget *>(QStringLiteral("frmStart"));
            // -1 is returned when the splash is missing, hidden or resized, or the dialog is
            // narrower than 480 or not taller than 300; result then stays -1 and the final compare
            // fails.
            if (!splash || !splash->isVisibleTo(d) || splash->size() != QSize(480, 300)
                || d->width() < 480 || d->height() <= 300)
                return -1;
            // A click on the embedded splash must accept the About box.
            QTest::mouseClick(splash, Qt::LeftButton);
            result = d->result();
            return result;
        });
        action(QStringLiteral("actAbout"))->trigger();
        QCOMPARE(result, int(QDialog::Accepted));
        WindowFactory::Unregister(QStringLiteral("TfrmStart"));
    }

    void rightsAreAppliedByName()
    {
        // The permission object finds entries and tiles by their names.
        TShowMDIWindowObj opener;
        TMainSession session;
        session.opener = &opener;
        QStringList order;
        // Constructing TfrmMain calls loadRights, then the menu hook with the main window, then
        // the tile hook with the navigation window; each hook disables mnuCgsh by object name.
        session.loadRights = [&order] { order << QStringLiteral("load"); };
        session.applyMainMenuRights = [&order](QWidget *w) {
            order << QStringLiteral("menu");
            w->findChild<QAction *>(QStringLiteral("mnuCgsh"))->setEnabled(false);
        };
        session.applyNavigationRights = [&order](QWidget *w) {
            order << QStringLiteral("tiles");
            w->findChild<QToolButton *>(QStringLiteral("mnuCgsh"))->setEnabled(false);
        };
        TfrmMain main(session);
        QCOMPARE(order, QStringList({"load", "menu", "tiles"}));
        QVERIFY(!main.findChild<QAction *>(QStringLiteral("mnuCgsh"))->isEnabled());
        QVERIFY(!main.navigationWindow()->tile(QStringLiteral("mnuCgsh"))->isEnabled());
        // Entries that no hook touches, such as actExit, stay enabled.
        QVERIFY(main.findChild<QAction *>(QStringLiteral("actExit"))->isEnabled());
        // Lets the local main window's navigation window close when the main window is destroyed
        // at scope end.
        main.navigationWindow()->AllowClose();
    }

    void sections()
    {
        TfrmMDIClient *nav = m_main->navigationWindow();
        QCOMPARE(nav->windowTitle(), QStringLiteral("业务导航"));
        // Expected object name, base caption and visibility of each section button; the last two
        // are hidden.
        const struct
        {
            const char *name, *caption;
            bool visible;
        } buttons[] = {{"FlatBBase", "基本资料", true},
                       {"FlatBPur", "采购管理", true},
                       {"FlatBSale", "库存管理", true},
                       {"FlatBInvend", "销售管理", true},
                       {"FlatBSystem", "系统管理", true},
                       {"FlatBAbout", "联系信息", true},
                       {"FlatBCw", "现金管理", false},
                       {"FlatBVIP", "会员管理", false}};
        // A selected button shows its caption plus three spaces, is 107 wide, checked and styled
        // #ffffff; the others are 83 wide with #eff4ff; the highlight frame wraps the selected
        // one, so a button at (10,20) sized 107x30 gives a frame at (6,16) sized 113x37.
        auto check = [&](const QString &selected) {
            for (const auto &b : buttons) {
                QPushButton *button = nav->sectionButton(QLatin1String(b.name));
                QVERIFY(button);
                QCOMPARE(button->isVisibleTo(nav), b.visible);
                const bool on = selected == QLatin1String(b.name);
                QCOMPARE(button->text(),
                         QString::fromUtf8(b.caption) + (on ? QStringLiteral("   ") : QString()));
                QCOMPARE(button->width(), on ? 107 : 83);
                QCOMPARE(button->isChecked(), on);
                QVERIFY(button->styleSheet().contains(on ? QStringLiteral("#ffffff")
                                                         : QStringLiteral("#eff4ff")));
                if (on) {
                    const QRect g = button->geometry();
                    QCOMPARE(nav->highlightFrame()->geometry(),
                             QRect(g.left() - 4, g.top() - 4, g.width() + 6, g.height() + 7));
                }
            }
        };
        // FlatBInvend is the section selected when the main window opens, and its tile mnuXXKD is
        // visible.
        check(QStringLiteral("FlatBInvend"));
        QVERIFY(nav->tile(QStringLiteral("mnuXXKD"))->isVisible());
        // Selecting FlatBBase shows its tiles and hides the previous section's tiles.
        QTest::mouseClick(nav->sectionButton(QStringLiteral("FlatBBase")), Qt::LeftButton);
        check(QStringLiteral("FlatBBase"));
        QVERIFY(nav->tile(QStringLiteral("mnuHp"))->isVisible());
        QVERIFY(!nav->tile(QStringLiteral("mnuXXKD"))->isVisible());
        // The title panel is the page control's rectangle moved up 4, made 2 wider and 4 taller.
        const QRect page = nav->pageControl()->geometry();
        QCOMPARE(nav->titlePanel()->geometry(),
                 QRect(page.left(), page.top() - 4, page.width() + 2, page.height() + 4));
    }

    // Each row gives the section, tile name and caption, the object name of the window it opens,
    // that window's caption (which may differ from the tile's, as for mnu_CG_Static_Month) and the
    // expected Mode, empty where none.
    void tiles_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("windowCaption");
        QTest::addColumn<QString>("mode");
        const struct
        {
            const char *section, *name, *caption, *component, *windowCaption, *mode;
        } rows[] = {
            {"FlatBBase", "mnuGys", "供应商资料", "frmVendCust", "供应商资料", ""},
            {"FlatBBase", "mnuHplb", "货品类别", "ItemTypeFrm", "货品类别", ""},
            {"FlatBBase", "mnuHp", "货品资料", "frmHp", "货品资料", ""},
            {"FlatBBase", "mnuBm", "部门资料", "DepartFrm", "部门资料", ""},
            {"FlatBBase", "mnuCk", "仓库资料", "frmStockCode", "仓库资料", ""},
            {"FlatBBase", "mnuYg", "员工资料", "frmEemployee", "员工资料", ""},
            {"FlatBPur", "mnuCgsh", "采购入库", "frmPurInWork", "采购入库", ""},
            {"FlatBPur", "mnuBbHpCgHz", "货品采购汇总表", "FrmRptCGHZ", "货品采购汇总表", ""},
            {"FlatBPur", "mnuBbHpCgMx", "货品采购明细表", "FrmRptCGMX", "货品采购明细表", ""},
            {"FlatBPur",
             "mnu_CG_Static_Month",
             "货品月采购分析表",
             "Frm_Static_Month",
             "年采购量分析",
             ""},
            {"FlatBSale", "mnuKcpd", "库存盘点", "FrmPdWork", "库存盘点", "KCPD"},
            {"FlatBSale", "mnuKctz", "库存调整", "FrmPdWork", "库存调整", "KCTZ"},
            {"FlatBSale", "mnuCkdb", "仓库调拨", "frmStockdbWork", "仓库调拨", "CKDB"},
            {"FlatBSale", "mnuBbCkkcHz", "库存帐表", "FrmRPTCkkcHz", "库存帐表", ""},
            {"FlatBSale", "mnuBbCkkcMx", "仓库明细帐", "FrmRPTCkMx", "仓库明细帐", ""},
            {"FlatBSale", "mnuBbCkbj", "库存报警明细表", "FrmRPTCkkcBj", "库存报警明细表", ""},
            {"FlatBInvend", "mnuXXKD", "POS销售", "frmLsOut", "POS销售", ""},
            {"FlatBInvend", "mnuBbHpXsMlHz", "销售毛利汇总表", "FrmRptXSMLHZ", "销售毛利汇总表", ""},
            {"FlatBInvend", "mnuBbHpXsMlMx", "销售毛利明细表", "FrmRptXSMLMX", "销售毛利明细表", ""},
            {"FlatBInvend", "mnuBbVIPMX", "会员销售明细表", "FrmRptXSVIPMX", "会员销售明细表", ""},
            {"FlatBSystem", "mnuUser", "用户管理", "frmSysUser", "用户管理", ""},
            {"FlatBSystem", "mnuPassword", "更换密码", "frmSysPassword", "更换密码", ""},
            {"FlatBSystem", "mnuBackup", "备份数据", "mnuBackup", "备份数据", ""},
            {"FlatBSystem", "mnuRestore", "恢复数据", "mnuRestore", "恢复数据", ""},
            {"FlatBSystem", "mnuPopedom", "权限设置", "frmPopedom", "权限设置", ""},
            {"FlatBSystem", "mnuAcount", "帐套管理", "frmZTManager", "帐套管理", ""},
            {"FlatBSystem", "mnuSystemSet", "系统设置", "SystemSetFrm", "系统设置", ""},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.section) << QString::fromUtf8(r.name)
                                  << QString::fromUtf8(r.caption) << QString::fromUtf8(r.component)
                                  << QString::fromUtf8(r.windowCaption)
                                  << QString::fromUtf8(r.mode);
    }

    void tiles()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, component);
        QFETCH(QString, windowCaption);
        QFETCH(QString, mode);
        TfrmMDIClient *nav = m_main->navigationWindow();
        // The tile's section is selected first, because only the tiles of the selected section are
        // visible.
        nav->SelectSection(section);
        QToolButton *tile = nav->tile(name);
        QVERIFY(tile);
        QCOMPARE(tile->text(), caption);
        QVERIFY(tile->isVisible());
        QVERIFY(!tile->icon().isNull());
        QTest::mouseClick(tile, Qt::LeftButton);
        QWidget *window = opener()->FindWindow(component);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), windowCaption);
        // A window without a Mode property gives an invalid QVariant whose text is empty, matching
        // the rows with no mode.
        QCOMPARE(window->property("Mode").toString(), mode);
        // The current tab follows the opened window's caption plus three spaces.
        QCOMPARE(tabs()->tabText(tabs()->currentIndex()), windowCaption + QStringLiteral("   "));
    }

    void hiddenTiles()
    {
        TfrmMDIClient *nav = m_main->navigationWindow();
        nav->SelectSection(QStringLiteral("FlatBBase"));
        // These three tiles exist in the base section but are never shown.
        for (const char *name : {"mnuZh", "mnuSrzclb", "mnuSfkfs"}) {
            QVERIFY(nav->tile(QLatin1String(name)));
            QVERIFY(!nav->tile(QLatin1String(name))->isVisibleTo(nav));
        }
        // The VIP tile's caption differs from its menu entry, VIP会员资料.
        QCOMPARE(nav->tile(QStringLiteral("mnuVIP"))->text(), QStringLiteral("会员资料"));
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        // Runs only when QINGSONG_UI_SHOTS names a folder, and writes the main window, the
        // cascaded windows and the About box there as PNG files.
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        // Leaves any maximized state so the resize takes effect; QTRY_COMPARE waits until the
        // window manager applies it.
        m_main->setWindowState(Qt::WindowNoState);
        m_main->resize(1280, 800);
        QTRY_COMPARE(m_main->size(), QSize(1280, 800));
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QVERIFY(m_main->grab().save(QDir(folder).filePath(QStringLiteral("main.png"))));
        opener()->OpenWindow(QStringLiteral("TfrmHp"), QStringLiteral("货品资料"));
        opener()->OpenWindow(QStringLiteral("TfrmStockCode"), QStringLiteral("仓库资料"));
        action(QStringLiteral("actCascade"))->trigger();
        QVERIFY(m_main->grab().save(QDir(folder).filePath(QStringLiteral("main-windows.png"))));
        bool saved = false;
        // The About box can be grabbed only while its modal run is in progress, so the script
        // saves it and then accepts it.
        ModalService::script([&saved, folder](QDialog *d) {
            saved = d->grab().save(QDir(folder).filePath(QStringLiteral("about.png")));
            d->accept();
            return int(QDialog::Accepted);
        });
        action(QStringLiteral("actAbout"))->trigger();
        QVERIFY(saved);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
