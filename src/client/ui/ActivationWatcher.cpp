/*
 * Reports when one widget becomes active and when it stops being active, through two signals. A
 * window of its own is followed through its ActivationChange events. A window shown inside a
 * QMdiSubWindow is followed through the frame's windowStateChanged signal instead, which is hooked
 * once, on the first Show inside the frame. The watcher is parented to the window, so it is
 * deleted with it.
 */
#include "client/ui/ActivationWatcher.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

ActivationWatcher::ActivationWatcher(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool ActivationWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // Checked on each event, so the choice between the two ways follows the window's parent at
        // that moment.
        const bool inFrame = qobject_cast<QMdiSubWindow *>(m_window->parentWidget()) != nullptr;
        if (event->type() == QEvent::Show && inFrame)
            watchFrame();
        else if (event->type() == QEvent::ActivationChange && !inFrame) {
            if (m_window->isActiveWindow())
                Q_EMIT activated();
            else
                Q_EMIT deactivated();
        }
    }
    return QObject::eventFilter(watched, event);
}

// The frame is known once the window is shown in it.
void ActivationWatcher::watchFrame()
{
    if (m_watchingFrame)
        return;
    m_watchingFrame = true;
    // The cast is sound because watchFrame is only reached after the inFrame test passed.
    auto *frame = static_cast<QMdiSubWindow *>(m_window->parentWidget());
    connect(frame,
            &QMdiSubWindow::windowStateChanged,
            this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                const bool was = oldState.testFlag(Qt::WindowActive);
                const bool is = newState.testFlag(Qt::WindowActive);
                if (is && !was)
                    Q_EMIT activated();
                else if (was && !is)
                    Q_EMIT deactivated();
            });
    // A frame that is already active when first shown sends no state change, so activated is sent
    // here once.
    if (frame->windowState().testFlag(Qt::WindowActive))
        Q_EMIT activated();
}
