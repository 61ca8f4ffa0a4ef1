/*
 * Builds the program's main multi-document window from a static menu table and a TMainSession
 * handed in by the caller. The constructor lays out the work area and the bottom tab strip and
 * gives both to the session's opener. It sizes child windows from the available screen, builds the
 * status bar and menus, applies the menu rights and finally creates the navigation window as a
 * fixed child. Each menu action keeps a copy of its table entry; triggering it runs a built-in
 * command for the "act…" names or asks the opener to open the entry's window class. The opener is
 * shared by the menus, the navigation window and the window commands, and the navigation window is
 * allowed to close only on exit or destruction.
 */
#include "client/app/MainWindow.h"

#include "client/app/AboutBox.h"
#include "client/app/MDIClient.h"
#include "client/app/ShowMDIWindowObj.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/ui/ModalService.h"
#include "client/ui/ProductDisplay.h"
#include "client/workspace/WindowFactory.h"
#include "common/ProductInfo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Entry = TfrmMain::MenuEntry;

// Turns the C-string table fields into a MenuEntry: names, window classes and modes as Latin-1,
// captions as UTF-8 so the Chinese text survives. The empty defaults leave windowClass empty,
// which openEntry treats as nothing to open.
Entry item(const char *name,
           const char *caption,
           const char *windowClass = "",
           const char *mode = "",
           const char *windowCaption = "",
           bool visible = true)
{
    Entry e;
    e.name = QLatin1String(name);
    e.caption = QString::fromUtf8(caption);
    e.windowClass = QLatin1String(windowClass);
    e.mode = QLatin1String(mode);
    e.windowCaption = QString::fromUtf8(windowCaption);
    e.visible = visible;
    return e;
}

// The action is still created by addEntries, so rights code can find it by its name; only its
// visibility is off.
Entry hidden(const char *name, const char *caption, const char *windowClass)
{
    return item(name, caption, windowClass, "", "", false);
}

// The name "-" is the marker that addEntries turns into a menu separator; it carries no caption or
// window class.
Entry separator()
{
    return item("-", "");
}

// addEntries recognises a submenu by its non-empty children, not by its name, so a submenu entry
// never opens a window itself.
Entry submenu(const char *name, const char *caption, QVector<Entry> children)
{
    Entry e = item(name, caption);
    e.children = std::move(children);
    return e;
}

// The calm picture of the work area when there is no client.jpg: a pale sky,
// far hills and a pine.
QPixmap drawBackground(const QSize &size)
{
    // Every pixel is covered by the sky fill below, so the pixmap needs no clearing first.
    QPixmap pixmap(size);
    const qreal w = size.width(), h = size.height();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(214, 230, 244));
    sky.setColorAt(0.65, QColor(236, 243, 247));
    sky.setColorAt(1, QColor(226, 238, 226));
    p.fillRect(pixmap.rect(), sky);

    // The glow is centred at 16% of the width and 20% of the height, with a radius of 22% of the
    // height, and fades to fully transparent at its edge. For a 600 px high area that is a centre
    // at (0.16w, 120) and a radius of 132.
    QRadialGradient sun(QPointF(w * 0.16, h * 0.2), h * 0.22);
    sun.setColorAt(0, QColor(255, 250, 232, 200));
    sun.setColorAt(1, QColor(255, 250, 232, 0));
    p.fillRect(pixmap.rect(), sun);

    // Each layer is a filled outline that runs from the bottom-left corner along the sum of two
    // sines and back down at the right. base is the mean height; the sine weights 0.6 and 0.4 keep
    // the swing within one amplitude of base.
    auto hills = [&](qreal base, qreal amplitude, qreal phase, const QColor &color) {
        QPainterPath path;
        path.moveTo(0, h);
        // Sampling every 8 px keeps the path short; the last sample can stop short of w, and the
        // closing lineTo(w, h) covers the gap.
        for (int x = 0; x <= int(w); x += 8) {
            const qreal y = base
                            - amplitude
                                  * (0.6 * std::sin(x / w * 5.2 + phase)
                                     + 0.4 * std::sin(x / w * 11.0 + phase * 2));
            path.lineTo(x, y);
        }
        path.lineTo(w, h);
        path.closeSubpath();
        p.fillPath(path, color);
    };
    // Drawn back to front: each later layer sits lower (70%, 80%, 90% of the height), is darker
    // and covers the layers behind it.
    hills(h * 0.70, h * 0.06, 0.8, QColor(190, 211, 214));
    hills(h * 0.80, h * 0.05, 2.1, QColor(170, 200, 184));
    hills(h * 0.90, h * 0.03, 4.0, QColor(150, 188, 160));

    // A pine on the right: a trunk and three tiers.
    const qreal cx = w * 0.86, ground = h * 0.93, tall = h * 0.42;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 78, 60));
    // The trunk is 6% of the tree's height wide and the bottom 20% of it tall. For h = 600, tall
    // is 252, so the trunk is about 15 by 50 px.
    p.drawRect(QRectF(cx - tall * 0.03, ground - tall * 0.2, tall * 0.06, tall * 0.2));
    p.setBrush(QColor(62, 122, 92));
    // Tier 0 is the highest and narrowest; each later tier starts lower, ends lower and is wider,
    // and is painted over the one above it. With tall = 252, tier 0 spans 252 to 131 px above the
    // ground with a half-width of 43, and tier 2 spans 131 to 50 px with a half-width of 78, its
    // base meeting the top of the trunk.
    for (int tier = 0; tier < 3; ++tier) {
        const qreal top = ground - tall * (1.0 - tier * 0.24);
        const qreal bottom = ground - tall * (0.52 - tier * 0.16);
        const qreal half = tall * (0.17 + tier * 0.07);
        QPainterPath cone;
        cone.moveTo(cx, top);
        cone.lineTo(cx + half, bottom);
        cone.lineTo(cx - half, bottom);
        cone.closeSubpath();
        p.drawPath(cone);
    }

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // The text is 5% of the height but never under 18 px. A 600 px area gets 30 px text; a 300 px
    // area gets 18.
    font.setPixelSize(int(std::max<qreal>(18, h * 0.05)));
    p.setFont(font);
    p.setPen(QColor(80, 120, 110, 120));
    // The display name sits in the bottom 7% band, right-aligned so that it ends at 96% of the
    // width, in a half-transparent colour.
    p.drawText(QRectF(0, h * 0.93, w * 0.96, h * 0.07),
               Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8(ProductInfo::DisplayName));
    return pixmap;
}

// The work area: client.jpg from the current directory, stretched over the
// whole area, or the drawn picture.
class TWorkArea : public QMdiArea
{
public:
    // client.jpg is looked up once, at construction, in the process's current directory rather
    // than the program folder; a file that appears later is not picked up.
    TWorkArea()
    {
        setObjectName(QStringLiteral("ClientArea"));
        const QString file = QDir::current().filePath(QStringLiteral("client.jpg"));
        // If loading fails, m_picture stays null and paintEvent falls back to the drawn picture.
        if (QFileInfo::exists(file))
            m_picture.load(file);
    }

protected:
    // Paints the viewport itself and takes the place of the area's default background.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        const QRect area = viewport()->rect();
        if (!m_picture.isNull()) {
            // The photo is stretched to the viewport rectangle without keeping its aspect ratio.
            painter.drawPixmap(area, m_picture);
            return;
        }
        // drawBackground paints the whole scene on each call, so the result is cached and redrawn
        // only when the viewport changes size.
        if (m_drawn.size() != area.size())
            m_drawn = drawBackground(area.size());
        painter.drawPixmap(0, 0, m_drawn);
    }

private:
    // Null when client.jpg is absent or unreadable.
    QPixmap m_picture;
    // The cached drawn picture, sized to the last painted viewport.
    QPixmap m_drawn;
};

} // namespace

// The welcome text of the fourth status panel, the one that stretches.
QString TfrmMain::NoticeText()
{
    return QStringLiteral("欢迎使用青松进销存");
}

const QVector<TfrmMain::Menu> &TfrmMain::MainMenu()
{
    // Built once, on the first call, as a function-local static and shared by every main window.
    // buildMenus walks it in order, so this order is the order on the menu bar. The third field of
    // each menu is its visibility: the cash menu is built but hidden.
    static const QVector<Menu> menus = {
        {QStringLiteral("MenuFile"),
         QStringLiteral("文件"),
         true,
         {
             submenu("MenuQclr",
                     "期初录入    ",
                     {item("mnuSpkccsh", "商品库存初始化录入", "TFrmPdWork", "KCPD", "盘点单")}),
             submenu("MenuExcel",
                     "Excel数据导入",
                     {item("mnuDrHp", "导入货品资料", "TFrmTranExcel")}),
             separator(),
             item("mnuBackup", "备份数据", "mnuBackup"),
             item("mnuRestore", "恢复数据", "mnuRestore"),
             separator(),
             item("mnuUser", "用户管理", "TfrmSysUser"),
             item("mnuPassword", "更换密码", "TfrmSysPassword"),
             item("mnuPopedom", "权限设置", "TfrmPopedom"),
             item("mnuAcount", "帐套管理", "TfrmZTManager"),
             item("mnuSystemSet", "系统设置", "TSystemSetFrm"),
             separator(),
             item("actExit", "退出系统"),
         }},
        {QStringLiteral("MenuBase"),
         QStringLiteral("基本资料"),
         true,
         {
             item("mnuBm", "部门资料", "TDepartFrm"),
             item("mnuYg", "人员资料", "TfrmEemployee"),
             item("mnuCk", "仓库资料", "TfrmStockCode"),
             item("mnuGys", "供应商资料", "TfrmVendCust"),
             item("mnuVIP", "VIP会员资料", "TfrmVip"),
             separator(),
             item("mnuHplb", "货品类别", "TItemTypeFrm"),
             item("mnuHp", "货品资料", "TfrmHp"),
             separator(),
             item("mnuPub_Project", "设置...", "TPub_ProjectFrm"),
             hidden("mnuSrzclb", "收入支出类别", "TfrmArapZcLb"),
             hidden("mnuSfkfs", "收付款方式", "TfrmArapType"),
             hidden("mnuZh", "帐户资料", "TfrmArapZh"),
         }},
        {QStringLiteral("MenuPur"),
         QStringLiteral("采购管理"),
         true,
         {
             item("mnuCgsh", "采购进货单", "TfrmPurInWork"),
             separator(),
             item("mnuBbHpCgHz", "货品采购汇总表", "TFrmRptCGHZ"),
             item("mnuBbHpCgMx", "货品采购明细表", "TFrmRptCGMX"),
             item("mnu_CG_Static_Month", "月采购分析表", "TFrm_Static_Month", "", "年采购量分析"),
         }},
        {QStringLiteral("MenuSale"),
         QStringLiteral("销售管理"),
         true,
         {
             item("mnuXXKD", "POS销售", "TfrmLsOut"),
             item("mnuJiaoBan", "交班管理", "TFrmJiaoBan"),
             item("mnuLskd", "POS单查询", "TfrmLskdWork"),
             separator(),
             item("mnuBbHpXsMlHz", "销售毛利汇总表", "TFrmRptXSMLHZ"),
             item("mnuBbHpXsMlMx", "销售毛利明细表", "TFrmRptXSMLMX"),
             item("mnuBbVIPMX", "会员消费明细表", "TFrmRptXSVIPMX"),
         }},
        {QStringLiteral("MenuStock"),
         QStringLiteral("库存管理"),
         true,
         {
             item("mnuKcpd", "盘点单", "TFrmPdWork", "KCPD"),
             item("mnuCkdb", "仓库调拨", "TfrmStockdbWork", "CKDB"),
             item("mnuKctz", "库存调整", "TFrmPdWork", "KCTZ"),
             separator(),
             item("mnuBbCkkcHz", "库存帐表", "TFrmRPTCkkcHz"),
             item("mnuBbCkkcMx", "仓库明细帐", "TFrmRPTCkMx"),
             item("mnuBbCkbj", "库存报警明细表", "TFrmRPTCkkcBj"),
         }},
        {QStringLiteral("MenuCash"),
         QStringLiteral("现金管理"),
         false,
         {
             item("mnuFykz", "费用开支单", "TfrmArapFykzWork"),
             item("mnuQtsr", "其它收入单", "TfrmArapQtsrWork"),
             item("mnuYhckqk", "银行存取款单", "TfrmArapYhck"),
             separator(),
             item("mnuBbXjyhHz", "现金银行总帐表", "TFrmRptXjyhHZ"),
             item("mnuBbSzLsz", "收入支出流水帐表", "TFrmRptSzLsz"),
             item("mnuBbSzHz", "费用开支及其它收入汇总表", "TFrmRptSzHZ"),
             item("mnuBbSzMx", "费用开支及其它收入明细表", "TFrmRptSzMx"),
         }},
        {QStringLiteral("MenuWindow"),
         QStringLiteral("窗口"),
         true,
         {
             item("actCascade", "层叠"),
             item("actTile", "平铺"),
             item("actMinimizeAll", "全部最小"),
             item("actCloseAll", "全部关闭"),
         }},
        {QStringLiteral("MenuTools"),
         QStringLiteral("工具"),
         true,
         {
             item("mnuWnl", "万年历", "TCalendarExFrm"),
             hidden("mnuXtrz", "系统日志", "TfrmXtrz"),
         }},
        {QStringLiteral("MenuHelp"),
         QStringLiteral("帮助"),
         true,
         {
             item("actHelp", "系统帮助"),
             item("actHomePage", "访问主页"),
             separator(),
             item("actAbout", "关于"),
         }},
    };
    return menus;
}

TfrmMain::TfrmMain(const TMainSession &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("frmMain"));

    // 1. The work area with its picture.
    auto *central = new QWidget(this);
    // With zero margins and spacing, the work area and the tab strip fill the central widget edge
    // to edge.
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The work area gets stretch factor 1, so it takes all the spare height while the tab strip
    // keeps its fixed height.
    m_area = new TWorkArea;
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_area, 1);

    // 2. Rights, then the tab strip with its first tab, handed to the opener.
    if (m_session.loadRights)
        m_session.loadRights();
    // The tabs sit along the bottom (south shape) and scroll rather than elide their captions when
    // many windows are open.
    m_tabs = new QTabBar(central);
    m_tabs->setObjectName(QStringLiteral("TabControlEx1"));
    m_tabs->setFixedHeight(TShowMDIWindowObj::TabHeight);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(true);
    // The first tab always carries the navigation caption and is added before the opener receives
    // the tab strip.
    m_tabs->addTab(TShowMDIWindowObj::NavigationCaption());
    layout->addWidget(m_tabs);
    setCentralWidget(central);
    // With no opener, the tab strip keeps just this one tab and neither the menus nor the
    // navigation window can open anything.
    if (m_session.opener)
        m_session.opener->Attach(m_area, m_tabs);

    // 3. Child-window geometry from the maximised size; caption.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int H = desktop.height(), W = desktop.width();
    // Integer division: with an available area of 1920×1040, the child size is 1920 − 240 = 1680
    // by 1040 − 148 = 892, centred at x = 960 − 840 = 120, y = 0.
    const int childHeight = H - H / 7;
    const int childWidth = W - W / 8;
    if (m_session.opener)
        m_session.opener->SetChildGeometry(
            QRect(W / 2 - childWidth / 2, 0, childWidth, childHeight));
    // Also the size to come back to, and the whole screen where no window
    // manager carries out the maximising (a bare X server).
    setGeometry(desktop);
    setWindowTitle(ProductDisplay::Title());
    // The maximised state is added after the geometry, so the screen-sized geometry is both the
    // restore size and the fallback.
    setWindowState(windowState() | Qt::WindowMaximized);

    // 5. Status bar, menus; 6. the main-menu rights.
    buildStatusBar();
    // Menus must exist before applyMainMenuRights runs, because the rights code finds the actions
    // and menus among the window's children by object name.
    buildMenus();
    if (m_session.applyMainMenuRights)
        m_session.applyMainMenuRights(this);

    // Done last, once the opener holds the work area and the child geometry.
    createNavigationWindow();
}

TfrmMain::~TfrmMain()
{
    // The navigation window refuses to close until AllowClose; lifting that here lets it go when
    // the main window is destroyed without passing through closeEvent.
    if (m_navigation)
        m_navigation->AllowClose();
}

void TfrmMain::buildStatusBar()
{
    QString today = m_session.today;
    // When the session gives no date, the local date is used, formatted yyyy-MM-dd.
    if (today.isEmpty())
        today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList texts = {QStringLiteral("帐套：") + m_session.accountName,
                               QStringLiteral("操作员：") + m_session.userName,
                               QStringLiteral("时间：") + today,
                               NoticeText()};
    // The first three widths are fixed; the last is only a minimum, and that panel's stretch
    // factor of 1 gives it the rest of the bar.
    const int widths[] = {180, 120, 110, 50};
    for (int i = 0; i < texts.size(); ++i) {
        auto *panel = new QLabel(texts.at(i), this);
        // Panels are named StatusPanel0 to StatusPanel3 in order.
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setIndent(4);
        if (i < 3) {
            panel->setFixedWidth(widths[i]);
            statusBar()->addWidget(panel);
        } else {
            panel->setMinimumWidth(widths[i]);
            statusBar()->addWidget(panel, 1);
        }
        // Kept in creation order so statusPanel(index) can hand them out.
        m_panels << panel;
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
}

QLabel *TfrmMain::statusPanel(int index) const
{
    // value() returns nullptr for an index outside 0..3 instead of asserting.
    return m_panels.value(index);
}

void TfrmMain::buildMenus()
{
    // Each top menu and its menu action get object names (for example MenuWindow and
    // MenuWindowAction) so rights code can find them by name.
    for (const Menu &menu : MainMenu()) {
        QMenu *m = menuBar()->addMenu(menu.caption);
        m->setObjectName(menu.name);
        m->menuAction()->setObjectName(menu.name + QStringLiteral("Action"));
        m->menuAction()->setVisible(menu.visible);
        addEntries(m, menu.entries);
        if (menu.name == QLatin1String("MenuWindow")) {
            m_windowMenu = m;
            // Only the "窗口" menu gets the window list, rebuilt each time just before it opens, so
            // it always shows the current windows.
            connect(m, &QMenu::aboutToShow, this, &TfrmMain::fillWindowMenu);
        }
    }
}

void TfrmMain::addEntries(QMenu *menu, const QVector<MenuEntry> &entries)
{
    for (const MenuEntry &entry : entries) {
        // The separator marker is checked first, so "-" never becomes an action.
        if (entry.name == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        if (!entry.children.isEmpty()) {
            QMenu *sub = menu->addMenu(entry.caption);
            sub->setObjectName(entry.name);
            // The name goes on the QMenu, not on its action; MenuRights reaches such submenus
            // through menu->menuAction().
            sub->menuAction()->setVisible(entry.visible);
            addEntries(sub, entry.children);
            continue;
        }
        QAction *action = menu->addAction(entry.caption);
        action->setObjectName(entry.name);
        action->setVisible(entry.visible);
        // The lambda holds its own copy, so the action does not depend on the lifetime of the
        // vector it was built from.
        const MenuEntry copy = entry;
        connect(action, &QAction::triggered, this, [this, copy] { openEntry(copy); });
    }
}

void TfrmMain::openEntry(const MenuEntry &entry)
{
    // The fixed "act…" names map to built-in commands; anything else opens windowClass through the
    // opener. An entry with an empty window class and none of these names does nothing.
    const QString &name = entry.name;
    if (name == QLatin1String("actExit"))
        close();
    else if (name == QLatin1String("actCascade"))
        CascadeWindows();
    else if (name == QLatin1String("actTile"))
        TileWindows();
    else if (name == QLatin1String("actMinimizeAll"))
        MinimizeAllWindows();
    else if (name == QLatin1String("actCloseAll"))
        CloseAllWindows();
    else if (name == QLatin1String("actHelp"))
        ShowHelp();
    else if (name == QLatin1String("actHomePage"))
        VisitHomePage();
    else if (name == QLatin1String("actAbout"))
        ShowAbout();
    else if (m_session.opener && !entry.windowClass.isEmpty()) {
        // windowCaption overrides the entry caption. For example, mnu_CG_Static_Month opens
        // TFrm_Static_Month captioned "年采购量分析", and mnuSpkccsh opens TFrmPdWork in mode KCPD
        // captioned "盘点单".
        const QString caption = entry.windowCaption.isEmpty() ? entry.caption : entry.windowCaption;
        m_session.opener->OpenWindow(entry.windowClass, caption, entry.mode);
        // Only the shift hand-over window reports success, and only when the opener's last modal
        // result, read straight after this OpenWindow call, is Accepted.
        if (name == QLatin1String("mnuJiaoBan")
            && m_session.opener->LastModalResult() == QDialog::Accepted)
            MessageService::instance().show({QStringLiteral("当班成功！"),
                                             QStringLiteral("提示"),
                                             MessageService::Icon::Question,
                                             {MessageService::Button::Ok}});
    }
}

void TfrmMain::createNavigationWindow()
{
    // Without an opener there is no navigation window, and navigationWindow() stays null.
    if (!m_session.opener)
        return;
    m_navigation = new TfrmMDIClient(m_session.opener, m_session.applyNavigationRights);
    // CustomizeWindowHint with only WindowTitleHint gives the frame a title bar but no minimise,
    // maximise or close buttons.
    QMdiSubWindow *frame = m_session.opener->AddChildWindow(m_navigation,
                                                            Qt::SubWindow | Qt::CustomizeWindowHint
                                                                | Qt::WindowTitleHint);
    frame->setObjectName(QStringLiteral("MDIClientFrame"));
    // Placed 8 px in from the top-left corner of the work area.
    frame->move(8, 8);
    frame->show();
}

namespace {

QList<QMdiSubWindow *> otherWindows(QMdiArea *area)
{
    // Collects the visible subwindows except the navigation window, which is recognised only by
    // its title being NavigationCaption(); any other window with that same title is also left out.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : area->subWindowList())
        if (!window->isHidden() && window->windowTitle() != TShowMDIWindowObj::NavigationCaption())
            windows << window;
    return windows;
}

} // namespace

void TfrmMain::CascadeWindows()
{
    // Every window steps down and right by one title bar from the one
    // before; the business windows keep the standard child-window size.
    const QList<QMdiSubWindow *> others = otherWindows(m_area);
    // Restoring first lets minimised or maximised windows be moved and resized.
    for (QMdiSubWindow *window : others)
        window->showNormal();
    // With no opener the size is invalid, and the business windows keep their current size.
    const QSize size = m_session.opener ? m_session.opener->ChildGeometry().size() : QSize();
    const QRect area = m_area->viewport()->rect();
    int step = 0;
    // Each step is one title bar plus 4 px; for example, a 22 px title bar gives 26 px steps.
    const int offset = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    // Walks every visible subwindow in the area's list order, the navigation window included. It
    // is moved to its step but never resized.
    for (QMdiSubWindow *window : m_area->subWindowList()) {
        if (window->isHidden())
            continue;
        if (others.contains(window) && size.isValid())
            window->resize(size.boundedTo(area.size() - QSize(step, step)));
        window->move(step, step);
        // Raising in turn stacks each later window above the earlier ones, which gives the
        // cascade.
        window->raise();
        step += offset;
    }
}

void TfrmMain::TileWindows()
{
    for (QMdiSubWindow *window : otherWindows(m_area))
        window->showNormal();
    // Only the business windows are restored first; tileSubWindows then arranges every visible
    // subwindow, the navigation window included.
    m_area->tileSubWindows();
}

void TfrmMain::MinimizeAllWindows()
{
    // The work area lines minimised windows up along its bottom by itself.
    for (QMdiSubWindow *window : otherWindows(m_area))
        window->showMinimized();
}

void TfrmMain::CloseAllWindows()
{
    for (QMdiSubWindow *window : otherWindows(m_area))
        window->close();
}

void TfrmMain::fillWindowMenu()
{
    const QList<QAction *> actions = m_windowMenu->actions();
    // Window entries from the last opening, separator included, carry the "windowEntry" property
    // and are deleted. The fixed commands stay, and the list is never duplicated.
    for (QAction *action : actions)
        if (action->property("windowEntry").toBool())
            delete action;
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    bool first = true;
    int number = 1;
    for (QMdiSubWindow *window : windows) {
        if (window->isHidden())
            continue;
        if (first) {
            // The separator is added only when at least one visible window exists.
            m_windowMenu->addSeparator()->setProperty("windowEntry", true);
            first = false;
        }
        QAction *action = m_windowMenu->addAction(
            QStringLiteral("&%1 %2").arg(number++).arg(window->windowTitle()));
        action->setProperty("windowEntry", true);
        action->setCheckable(true);
        action->setChecked(window == m_area->activeSubWindow());
        QMdiSubWindow *target = window;
        // With target as the context object, the connection is dropped when that window is
        // destroyed.
        connect(action, &QAction::triggered, target, [this, target] {
            // A minimised window is restored before activation so that it actually appears.
            if (target->isMinimized())
                target->showNormal();
            m_area->setActiveSubWindow(target);
        });
    }
}

void TfrmMain::ShowHelp()
{
    // Uses the session's program folder, or the executable's directory when the session gives
    // none.
    const QString file = QDir(m_session.programFolder.isEmpty()
                                  ? QCoreApplication::applicationDirPath()
                                  : m_session.programFolder)
                             .filePath(QStringLiteral("help.chm"));
    if (!QFileInfo::exists(file)) {
        // When the file is missing, the message shows the full path in native separators and the
        // command stops.
        MessageService::instance().information(QStringLiteral(
                                                   "系统帮助没有安装：程序目录下没有帮助文件。\n")
                                                   + QDir::toNativeSeparators(file),
                                               QStringLiteral("系统帮助"));
        return;
    }
    // Opens the file with whatever handler the desktop has registered for it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TfrmMain::VisitHomePage()
{
    // Only informs; nothing is opened.
    MessageService::instance().information(QStringLiteral("%1还没有自己的主页。")
                                               .arg(QString::fromUtf8(ProductInfo::DisplayName)),
                                           QStringLiteral("访问主页"));
}

void TfrmMain::ShowAbout()
{
    // The picture is the window registered as TfrmStart when the factory has it, or nullptr
    // otherwise.
    QWidget *picture = WindowFactory::Contains(QStringLiteral("TfrmStart"))
                           ? WindowFactory::Create(QStringLiteral("TfrmStart"))
                           : nullptr;
    TAboutBox::Facts facts;
    // Server address (host:port) and connection state are filled in only when there is a data
    // module.
    if (m_session.data) {
        const SocketConnection &cn = m_session.data->cn;
        facts.server = QStringLiteral("%1:%2").arg(cn.Host()).arg(cn.Port());
        facts.connected = cn.Connected();
    }
    // trimmed() removes the joining space when either part is empty; with both empty the account
    // set is an empty string.
    facts.accountSet = (m_session.accountNo + QLatin1Char(' ') + m_session.accountName).trimmed();
    TAboutBox box(this, picture, facts);
    // The box lives on the stack, so it must stay modal until closed; it is destroyed when
    // ShowAbout returns.
    ModalService::showModal(&box);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    const auto answer = MessageService::instance().question(QStringLiteral("确实要退出系统吗？"),
                                                            QStringLiteral("退出系统"),
                                                            {MessageService::Button::Yes,
                                                             MessageService::Button::No},
                                                            MessageService::Button::Yes);
    // Any answer other than Yes, including dismissing the question, keeps the program running.
    if (answer != MessageService::Button::Yes) {
        event->ignore();
        return;
    }
    if (m_session.data)
        m_session.data->cn.Close();
    if (m_navigation)
        m_navigation->AllowClose();
    event->accept();
    // Ends the event loop with code 0 even if other top-level windows are still open.
    QCoreApplication::exit(0);
}
