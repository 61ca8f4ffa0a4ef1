/*
 * Opens the windows named by window classes in an MDI work area and keeps a tab strip in step with
 * the visible child windows. Registered commands run and registered dialogs run modally, without a
 * child window. Attach must come first: it creates the filter object that is installed on every
 * frame and serves as the context of every connection, so those connections end with it. The
 * filter turns each frame's show, hide and title-change events into windowShown, windowGone and
 * windowRetitled. These record the frame's caption in m_captions and call SyncTab to add, select
 * or remove that caption's tab. Tab clicks and the close button find their window by trimmed
 * caption text alone.
 */
#include "client/app/ShowMDIWindowObj.h"

#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/ui/FrmRoot.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The windowClass property is stored on each new frame. The entryWindow property marks a
// TEntryWindow so openWindow can cast it back.
const char *const PropertyWindowClass = "windowClass";
const char *const PropertyEntryWindow = "entryWindow";

// The window of an entry whose window class no subsystem has registered: a
// plain child window that carries the entry's caption.
class TEntryWindow : public TFrmVxBase
{
public:
    explicit TEntryWindow(const QString &caption)
    {
        // On reopening, openWindow checks this mark before its static_cast to TEntryWindow, to
        // give the window a new caption.
        setProperty(PropertyEntryWindow, true);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        auto *layout = new QVBoxLayout(this);
        m_title = new QLabel(this);
        m_title->setObjectName(QStringLiteral("lblCaption"));
        m_title->setAlignment(Qt::AlignCenter);
        QFont font = m_title->font();
        font.setPointSize(16);
        font.setBold(true);
        m_title->setFont(font);
        m_title->setStyleSheet(QStringLiteral("color: rgb(60, 90, 140);"));
        layout->addWidget(m_title);
        setCaption(caption);
    }

    // The frame follows its widget's title, so a new caption reaches windowRetitled through the
    // filter and moves the tab.
    void setCaption(const QString &caption)
    {
        setWindowTitle(caption);
        m_title->setText(caption);
    }

private:
    QLabel *m_title = nullptr;
};

QIcon closeIcon()
{
    // A grey cross on a transparent 16×16 pixmap, used as the icon of the tab close button.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.6));
    painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return QIcon(pixmap);
}

// The icon of a child window's frame: a small pine.
QIcon windowIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(46, 120, 80));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    painter.setBrush(Qt::white);
    const QPointF tree[] = {{8, 2.5}, {12.5, 11}, {3.5, 11}};
    painter.drawPolygon(tree, 3);
    painter.drawRect(QRectF(7, 11, 2, 3));
    return QIcon(pixmap);
}

} // namespace

// Follows the child windows: a shown window gets its tab, a closed one loses
// it, a new caption moves it.
class TabSyncFilter : public QObject
{
public:
    explicit TabSyncFilter(TShowMDIWindowObj *opener)
        : m_opener(opener)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only QMdiSubWindow frames are handled. The event is always passed on to the base class,
        // so the filter itself never swallows it.
        auto *window = qobject_cast<QMdiSubWindow *>(watched);
        if (window) {
            switch (event->type()) {
            case QEvent::Show:
                m_opener->windowShown(window);
                break;
            case QEvent::Hide:
                // Hide also arrives when a frame is minimized. Only a frame that is really hidden
                // and not minimized counts as gone, so a minimized window keeps its tab.
                if (!window->isMinimized() && window->isHidden())
                    m_opener->windowGone(window);
                break;
            case QEvent::WindowTitleChange:
                m_opener->windowRetitled(window);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TShowMDIWindowObj *m_opener;
};

// --- TShowMDIWindowObj

QString TShowMDIWindowObj::NavigationCaption()
{
    return QStringLiteral("业务导航");
}

QString TShowMDIWindowObj::TooManyWindowsText()
{
    return QStringLiteral("打开太多的窗体，请关掉不必要的窗体！");
}

TShowMDIWindowObj::TShowMDIWindowObj() = default;

TShowMDIWindowObj::~TShowMDIWindowObj() = default;

QString TShowMDIWindowObj::ComponentName(const QString &windowClass)
{
    // A command registered under its entry's name ("mnuBackup") keeps it.
    return windowClass.startsWith(QLatin1Char('T')) ? windowClass.mid(1) : windowClass;
}

void TShowMDIWindowObj::Attach(QMdiArea *area, QTabBar *tabs)
{
    // Attaching again replaces the filter, which drops the connections made with the old one as
    // context, and forgets the recorded captions. With no tab strip, the filter still exists, so
    // frames still get it.
    m_filter = std::make_unique<TabSyncFilter>(this);
    m_area = area;
    m_tabs = tabs;
    m_captions.clear();
    if (!m_tabs)
        return;
    // The close button is a child of the tab strip and starts hidden. placeCloseButton later
    // places it on the current tab.
    m_closeButton = new QToolButton(m_tabs);
    m_closeButton->setObjectName(QStringLiteral("TabCloseButton"));
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setToolTip(QStringLiteral("关闭"));
    m_closeButton->setIcon(closeIcon());
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->hide();
    QObject::connect(m_closeButton, &QToolButton::clicked, m_filter.get(), [this] {
        closeActiveTab();
    });
    QObject::connect(m_tabs, &QTabBar::tabBarClicked, m_filter.get(), [this](int index) {
        tabClicked(index);
    });
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_filter.get(), [this] {
        placeCloseButton();
    });
    if (m_area) {
        QObject::connect(m_area,
                         &QMdiArea::subWindowActivated,
                         m_filter.get(),
                         [this](QMdiSubWindow *window) {
                             // Activating a hidden frame is ignored. The navigation window selects
                             // tab 0 rather than a tab of its own caption, and any other window
                             // adds or selects its caption's tab.
                             if (!window || window->isHidden())
                                 return;
                             if (window->windowTitle() == NavigationCaption())
                                 m_tabs->setCurrentIndex(0);
                             else
                                 SyncTab(1, window->windowTitle());
                         });
    }
}

QMdiArea *TShowMDIWindowObj::MdiArea() const
{
    return m_area;
}

QTabBar *TShowMDIWindowObj::TabControl() const
{
    return m_tabs;
}

QToolButton *TShowMDIWindowObj::TabCloseButton() const
{
    return m_closeButton;
}

void TShowMDIWindowObj::SetChildGeometry(const QRect &geometry)
{
    m_childGeometry = geometry;
}

QRect TShowMDIWindowObj::ChildGeometry() const
{
    return m_childGeometry;
}

int TShowMDIWindowObj::ChildWindowCount() const
{
    if (!m_area)
        return 0;
    // Only visible frames count, so a hidden frame does not use up one of the MaxChildWindows
    // places.
    int count = 0;
    for (const QMdiSubWindow *window : m_area->subWindowList())
        if (!window->isHidden())
            ++count;
    return count;
}

QWidget *TShowMDIWindowObj::FindWindow(const QString &componentName) const
{
    if (!m_area)
        return nullptr;
    // A window is matched by its inner widget's object name, which openWindow sets to
    // ComponentName(windowClass). The first visible match wins.
    for (QMdiSubWindow *window : m_area->subWindowList())
        if (!window->isHidden() && window->widget()
            && window->widget()->objectName() == componentName)
            return window->widget();
    return nullptr;
}

QMdiSubWindow *TShowMDIWindowObj::FindWindowByCaption(const QString &caption) const
{
    if (!m_area)
        return nullptr;
    for (QMdiSubWindow *window : m_area->subWindowList())
        if (!window->isHidden() && window->windowTitle() == caption)
            return window;
    return nullptr;
}

QWidget *TShowMDIWindowObj::OpenWindow(const QString &windowClass,
                                       const QString &caption,
                                       const QString &mode)
{
    // A window that cannot get its data from the server is told of, not fatal.
    QWidget *window = nullptr;
    ReportFailures([&] { window = openWindow(windowClass, caption, mode); });
    return window;
}

QWidget *TShowMDIWindowObj::openWindow(const QString &windowClass,
                                       const QString &caption,
                                       const QString &mode)
{
    // Both results are reset on every call, so AlreadyOpen and LastModalResult describe only the
    // latest call.
    m_alreadyOpen = false;
    m_lastModalResult = 0;
    const WindowFactory::Kind kind = WindowFactory::KindOf(windowClass);
    if (WindowFactory::Contains(windowClass) && kind == WindowFactory::Kind::Command) {
        // For a command, creating the registered class is the whole action; the returned object is
        // not kept.
        WindowFactory::Create(windowClass);
        return nullptr;
    }
    if (WindowFactory::Contains(windowClass) && kind == WindowFactory::Kind::Modal) {
        WaitCursor wait;
        QWidget *created = WindowFactory::Create(windowClass);
        // The wait cursor covers only creation and is restored before the dialog runs modally.
        wait.restore();
        auto *dialog = qobject_cast<QDialog *>(created);
        if (dialog) {
            if (!mode.isEmpty())
                dialog->setProperty("Mode", mode);
            // The dialog's result is kept for LastModalResult, and the dialog is deleted once the
            // modal run returns.
            m_lastModalResult = ModalService::showModal(dialog);
            delete dialog;
            return nullptr;
        }
        delete created; // not a dialog after all: it opens as a child window below
    }
    if (!m_area)
        return nullptr;

    const QString name = ComponentName(windowClass);
    QWidget *window = FindWindow(name);
    // An open visible instance is reused, and the limit is checked only for new ones. With 31
    // visible frames (the navigation window included), a 32nd window is refused with a message.
    if (window) {
        m_alreadyOpen = true;
    } else {
        if (ChildWindowCount() >= MaxChildWindows) {
            MessageService::instance().information(TooManyWindowsText(), QStringLiteral("提示"));
            return nullptr;
        }
        window = createChild(windowClass, caption);
        if (!window)
            return nullptr;
        window->setObjectName(name);
        // Each class is listed once, in the order it was first created.
        if (!m_createdClasses.contains(windowClass))
            m_createdClasses << windowClass;
        QMdiSubWindow *frame = AddChildWindow(window,
                                              Qt::SubWindow | Qt::WindowSystemMenuHint
                                                  | Qt::WindowMinMaxButtonsHint
                                                  | Qt::WindowCloseButtonHint
                                                  | Qt::WindowTitleHint);
        frame->setProperty(PropertyWindowClass, windowClass);
        // An invalid, default-constructed geometry leaves placement to the work area.
        if (m_childGeometry.isValid())
            frame->setGeometry(m_childGeometry);
    }

    // Reopening an entry window with a non-empty caption changes its caption, and through
    // windowRetitled its tab.
    if (window->property(PropertyEntryWindow).toBool() && !caption.isEmpty())
        static_cast<TEntryWindow *>(window)->setCaption(caption);
    if (!mode.isEmpty())
        window->setProperty("Mode", mode);

    // After addSubWindow, the widget's parent is its frame. A minimized frame is restored, and
    // activation then fires subWindowActivated, which selects the tab.
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (frame) {
        if (frame->isMinimized())
            frame->showNormal();
        else
            frame->show();
        m_area->setActiveSubWindow(frame);
        frame->raise();
    }
    return window;
}

QWidget *TShowMDIWindowObj::createChild(const QString &windowClass, const QString &caption)
{
    if (WindowFactory::Contains(windowClass)) {
        WaitCursor wait;
        return WindowFactory::Create(windowClass);
    }
    // An unregistered class becomes an entry window captioned with the given caption, or with the
    // class name when the caption is empty.
    return new TEntryWindow(caption.isEmpty() ? windowClass : caption);
}

QMdiSubWindow *TShowMDIWindowObj::AddChildWindow(QWidget *window, Qt::WindowFlags flags)
{
    QMdiSubWindow *frame = m_area->addSubWindow(window, flags);
    // Closing frees the frame. Its destroyed handler below then drops its caption and, unless the
    // caption is shared, its tab.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // A widget with no icon of its own reports the application icon, so only such widgets get the
    // drawn pine icon. Cache keys compare the two icons.
    if (window->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey())
        frame->setWindowIcon(windowIcon());
    frame->installEventFilter(m_filter.get());
    // A window that frees itself takes its frame along.
    QObject::connect(
        window,
        &QObject::destroyed,
        frame,
        [frame] {
            // The queued call runs from the event loop after the window is gone. Closing only a
            // visible frame lets its hide event remove the tab first.
            if (!frame->isHidden())
                frame->close();
            frame->deleteLater();
        },
        Qt::QueuedConnection);
    QObject::connect(frame, &QObject::destroyed, m_filter.get(), [this, frame] {
        // If windowGone already took the caption, take returns an empty string and the tab is not
        // removed twice.
        const QString caption = m_captions.take(frame);
        if (!caption.isEmpty())
            removeTabUnlessShared(caption, frame);
    });
    return frame;
}

void TShowMDIWindowObj::windowShown(QMdiSubWindow *window)
{
    const QString caption = window->windowTitle();
    // The navigation frame is recorded too, but it gets no tab of its own.
    m_captions.insert(window, caption);
    if (caption != NavigationCaption())
        SyncTab(1, caption);
}

void TShowMDIWindowObj::windowGone(QMdiSubWindow *window)
{
    const QString caption = m_captions.take(window);
    if (!caption.isEmpty())
        removeTabUnlessShared(caption, window);
}

void TShowMDIWindowObj::windowRetitled(QMdiSubWindow *window)
{
    if (!m_captions.contains(window))
        return; // not shown yet: its tab comes with the show
    const QString old = m_captions.value(window);
    const QString caption = window->windowTitle();
    if (old == caption)
        return;
    m_captions.insert(window, caption);
    // The old caption's tab goes only when no other frame still uses it; the new caption's tab is
    // then added and selected.
    removeTabUnlessShared(old, window);
    SyncTab(1, caption);
}

void TShowMDIWindowObj::removeTabUnlessShared(const QString &caption, const QMdiSubWindow *leaving)
{
    // The navigation tab is never removed this way.
    if (caption == NavigationCaption())
        return;
    // Two windows with one caption share a tab: it goes with the last of them.
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        if (it.key() != leaving && it.value() == caption)
            return;
    SyncTab(-1, caption);
}

void TShowMDIWindowObj::SyncTab(int mode, const QString &caption)
{
    if (!m_tabs)
        return;
    if (mode == 1) {
        // Tab text is the caption plus three spaces: "Stock" becomes "Stock   ". Mode 1 matches
        // that exact text against every tab, while mode -1 compares trimmed text, so either form
        // matches.
        const QString text = caption + QStringLiteral("   ");
        int index = -1;
        for (int i = 0; i < m_tabs->count() && index < 0; ++i)
            if (m_tabs->tabText(i) == text)
                index = i;
        if (index < 0)
            index = m_tabs->addTab(text);
        m_tabs->setCurrentIndex(index);
    } else if (mode == -1) {
        const QString wanted = caption.trimmed();
        // Removal starts at index 1, so the first tab is never removed, and only the first
        // matching tab goes.
        for (int i = 1; i < m_tabs->count(); ++i) {
            if (m_tabs->tabText(i).trimmed() != wanted)
                continue;
            if (m_closeButton) {
                // The strip frees the buttons of a removed tab; ours moves on.
                if (m_tabs->tabButton(i, QTabBar::RightSide) == m_closeButton)
                    m_tabs->setTabButton(i, QTabBar::RightSide, nullptr);
                m_closeButton->hide();
            }
            m_tabs->removeTab(i);
            break;
        }
    }
    // Every add, select or removal re-homes the close button.
    placeCloseButton();
}

void TShowMDIWindowObj::placeCloseButton()
{
    if (!m_tabs || !m_closeButton)
        return;
    const int current = m_tabs->currentIndex();
    // The button is first detached from any tab that is not current, so one button is never set on
    // two tabs. It is shown only on a current tab after the first one.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (i != current && m_tabs->tabButton(i, QTabBar::RightSide) == m_closeButton)
            m_tabs->setTabButton(i, QTabBar::RightSide, nullptr);
    if (current > 0) {
        if (m_tabs->tabButton(current, QTabBar::RightSide) != m_closeButton)
            m_tabs->setTabButton(current, QTabBar::RightSide, m_closeButton);
        m_closeButton->show();
    } else {
        m_closeButton->hide();
    }
}

void TShowMDIWindowObj::tabClicked(int index)
{
    if (!m_tabs || !m_area || index < 0)
        return;
    // With two windows sharing a caption, the first visible one in subWindowList order is brought
    // up.
    QMdiSubWindow *window = FindWindowByCaption(m_tabs->tabText(index).trimmed());
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    m_area->setActiveSubWindow(window);
}

void TShowMDIWindowObj::closeActiveTab()
{
    // The first tab has nothing to close. Closing a frame raises its hide event, and the filter
    // then removes the tab.
    if (!m_tabs || m_tabs->currentIndex() <= 0)
        return;
    if (QMdiSubWindow *window = FindWindowByCaption(
            m_tabs->tabText(m_tabs->currentIndex()).trimmed()))
        window->close();
}
