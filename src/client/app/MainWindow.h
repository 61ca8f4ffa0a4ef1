#pragma once

#include <QMainWindow>
#include <QString>
#include <QVector>

#include <functional>

class QLabel;
class QMdiArea;
class QMenu;
class QTabBar;
class TData;
class TfrmMDIClient;
class TShowMDIWindowObj;

// What the main window is given by the start-up: the logged-in session and
// the rights of the user. The rights functions come from the permission
// object (LoadRights) and MenuRights (ApplyMainMenuRights,
// ApplyNavigationRights); each may be empty, and then every entry stays
// enabled.
struct TMainSession
{
    TData *data = nullptr;               // disconnected when the program ends
    TShowMDIWindowObj *opener = nullptr; // required
    QString accountNo;                   // the About box shows it with the name
    QString accountName;                 // "帐套：…"
    QString userName;                    // "操作员：…"
    QString programFolder;               // help.chm lies here
    QString today;                       // "yyyy-mm-dd"; the local date when empty
    // Loads the user's rights and sets the command text of the warehouse and
    // department datasets; runs before the menus are built.
    std::function<void()> loadRights;
    std::function<void(QWidget *)> applyMainMenuRights;
    std::function<void(QWidget *)> applyNavigationRights;
};

// The main window: a maximised multi-document frame with the main menu, the
// work area with its background picture, the tab strip of the open windows
// along the bottom and the status bar. It creates the navigation window.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // One entry of a menu (an action, or a submenu when children are given).
    struct MenuEntry
    {
        QString name; // object name; "mnu…" names are subject to rights
        QString caption;
        QString windowClass; // what it opens through the opener
        QString mode;
        QString windowCaption; // the window's caption when it differs from the entry's
        bool visible = true;
        QVector<MenuEntry> children;
    };
    struct Menu
    {
        QString name;
        QString caption;
        bool visible = true;
        QVector<MenuEntry> entries;
    };
    static const QVector<Menu> &MainMenu();

    // The fourth panel of the status bar.
    static QString NoticeText();

    explicit TfrmMain(const TMainSession &session, QWidget *parent = nullptr);
    ~TfrmMain() override;

    TfrmMDIClient *navigationWindow() const { return m_navigation; }
    QMdiArea *mdiArea() const { return m_area; }
    QTabBar *tabControl() const { return m_tabs; }
    TShowMDIWindowObj *opener() const { return m_session.opener; }
    QLabel *statusPanel(int index) const;

    // The window commands of the "窗口" menu; each leaves the navigation window alone.
    void CascadeWindows();
    void TileWindows();
    void MinimizeAllWindows();
    void CloseAllWindows();

    // "系统帮助" (says so when the help file is not installed), "访问主页"
    // (the product has no home page yet, and says so), "关于". The About box
    // shows the window registered as "TfrmStart" in the WindowFactory (the
    // splash window), or the built-in splash picture, above the product, its
    // version, the server and the account set; a click closes it.
    void ShowHelp();
    void VisitHomePage();
    void ShowAbout();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void addEntries(QMenu *menu, const QVector<MenuEntry> &entries);
    void openEntry(const MenuEntry &entry);
    void fillWindowMenu();
    void buildStatusBar();
    void createNavigationWindow();

    TMainSession m_session;
    QMdiArea *m_area = nullptr;
    QTabBar *m_tabs = nullptr;
    QMenu *m_windowMenu = nullptr;
    TfrmMDIClient *m_navigation = nullptr;
    QVector<QLabel *> m_panels;
};
