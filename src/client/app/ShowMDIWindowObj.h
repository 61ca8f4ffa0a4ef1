#pragma once

#include "client/workspace/WindowOpener.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QObject;
class QTabBar;
class QToolButton;
class QWidget;

// The window opener: keeps one instance per window class among the main
// window's child windows, at most MaxChildWindows of them (the navigation
// window counts), and the tab strip of the open windows in step with them.
class TShowMDIWindowObj : public TWindowOpener
{
public:
    static constexpr int MaxChildWindows = 31;
    static constexpr int TabHeight = 23;
    static QString NavigationCaption();  // "业务导航", the first tab
    static QString TooManyWindowsText(); // "打开太多的窗体，请关掉不必要的窗体！"

    TShowMDIWindowObj();
    ~TShowMDIWindowObj() override;
    TShowMDIWindowObj(const TShowMDIWindowObj &) = delete;
    TShowMDIWindowObj &operator=(const TShowMDIWindowObj &) = delete;

    // The main window hands over its work area and the tab strip (whose first
    // tab is the navigation tab); the opener adds the close button.
    void Attach(QMdiArea *area, QTabBar *tabs);
    QMdiArea *MdiArea() const;
    QTabBar *TabControl() const;
    QToolButton *TabCloseButton() const;

    // Position and size of a new child window (computed by the main window).
    void SetChildGeometry(const QRect &geometry);
    QRect ChildGeometry() const;

    // Opens the window of windowClass: brings the open instance to the front
    // or creates one (a child window; a registered dialog runs modally and a
    // command runs; a class nobody registered opens a plain window captioned
    // as the entry). A non-empty mode is handed to the window as its property
    // "Mode". Returns the child window, or null (limit reached, a dialog or a
    // command).
    QWidget *OpenWindow(const QString &windowClass,
                        const QString &caption = QString(),
                        const QString &mode = QString()) override;
    bool AlreadyOpen() const override { return m_alreadyOpen; }
    int LastModalResult() const override { return m_lastModalResult; }

    // Makes window a child window of the work area with the given frame
    // flags and keeps its tab; used for the navigation window and by OpenWindow.
    QMdiSubWindow *AddChildWindow(QWidget *window, Qt::WindowFlags flags);

    // Mode 1: adds the tab for caption (or selects it); mode -1: removes it.
    void SyncTab(int mode, const QString &caption);

    QWidget *FindWindow(const QString &componentName) const override;
    // The open child window frame whose caption is caption, or null.
    QMdiSubWindow *FindWindowByCaption(const QString &caption) const;
    int ChildWindowCount() const;
    QStringList CreatedClasses() const { return m_createdClasses; }

    // The component name of a window class: the class name without its
    // first letter ("TfrmLsOut" -> "frmLsOut"); an entry's name stays as it is.
    static QString ComponentName(const QString &windowClass);

private:
    friend class TabSyncFilter;
    void tabClicked(int index);
    void closeActiveTab();
    void placeCloseButton();
    void windowShown(QMdiSubWindow *window);
    void windowGone(QMdiSubWindow *window);
    void windowRetitled(QMdiSubWindow *window);
    void removeTabUnlessShared(const QString &caption, const QMdiSubWindow *leaving);
    QWidget *createChild(const QString &windowClass, const QString &caption);
    QWidget *openWindow(const QString &windowClass, const QString &caption, const QString &mode);

    QPointer<QMdiArea> m_area;
    QPointer<QTabBar> m_tabs;
    QPointer<QToolButton> m_closeButton;
    std::unique_ptr<QObject> m_filter; // context of every connection; gone with the opener
    QHash<const QMdiSubWindow *, QString> m_captions; // caption each window has its tab under
    QRect m_childGeometry;
    QStringList m_createdClasses;
    bool m_alreadyOpen = false;
    int m_lastModalResult = 0;
};
