#pragma once

#include <QObject>

class QWidget;

// Tells when a window becomes the active one and when it stops being it,
// alike for a window of its own and for one in the main window's work area,
// where the frame around it, not the window, is what the system activates.
class ActivationWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ActivationWatcher(QWidget *window);

Q_SIGNALS:
    void activated();
    void deactivated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchFrame();

    QWidget *m_window;
    bool m_watchingFrame = false;
};
