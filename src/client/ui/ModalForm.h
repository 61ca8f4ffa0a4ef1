#pragma once

#include <QDialog>

#include <functional>

class QWidget;

// The dialog a window that is no dialog of its own runs in modally: it takes
// the window's name and caption, holds the window as its only content at the
// given size, and hands the window back to its old parent when it goes.
class WindowHostDialog : public QDialog
{
public:
    WindowHostDialog(QWidget *window, QSize size);
    ~WindowHostDialog() override;

private:
    QWidget *m_window;
    QWidget *m_oldParent;
};

// Makes a window, shows it modally and frees it: what the small "new" buttons
// beside the look-up boxes of the editors do to let the user add an area, a
// unit or a category on the spot. The hourglass shows while the window is
// made; then a dialog runs as it is, and any other window runs in a dialog
// captioned as the window, which ends when the window closes itself. True when
// it closed with OK: a dialog accepted, or a window left with a pick (its
// property "Selected" true). False, and nothing shown, when create gives no
// window.
bool ShowModalForm(const std::function<QWidget *()> &create, QWidget *owner = nullptr);
