#pragma once

#include <QString>

class QWidget;

// What a business window asks of the main window to open another window:
// the shell's opener implements it, so a window opens its neighbours by
// window class without knowing the main window, its work area or its tabs.
class TWindowOpener
{
public:
    virtual ~TWindowOpener() = default;

    // Opens the window of windowClass: brings the open instance to the front
    // or creates one through the WindowFactory (a registered dialog runs
    // modally and a command runs). A non-empty mode is handed to the window
    // as its property "Mode". Returns the child window, or null (none could
    // be opened, a dialog or a command).
    virtual QWidget *OpenWindow(const QString &windowClass,
                                const QString &caption = QString(),
                                const QString &mode = QString())
        = 0;
    // Whether the window the last OpenWindow asked for was open already.
    virtual bool AlreadyOpen() const = 0;
    // The result of the dialog the last OpenWindow ran modally (0 when none).
    virtual int LastModalResult() const = 0;
    // The open child window with this component name ("frmHp"), or null.
    virtual QWidget *FindWindow(const QString &componentName) const = 0;
};
