#pragma once

#include <QDialog>
#include <QWidget>

// Windows and dialogs of the system are filled in from the keyboard: Enter
// in a control moves the focus to the next control, as Tab does. Exceptions:
// multi-line edits keep Enter for new lines, grids and lists (and their cell
// editors) keep it for themselves, push and tool buttons are clicked by it,
// and Enter with Ctrl, Shift or Alt is left to the window.

// The dialog base: a QDialog whose Enter acts as Tab.
class TFrmRoot : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmRoot(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    bool enterAsTab() const;
    void setEnterAsTab(bool on);
};

// The common base form of the business windows: a QWidget (shown on its own
// or inside the main window's work area) whose Enter acts as Tab.
class TFrmVxBase : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmVxBase(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    bool enterAsTab() const;
    void setEnterAsTab(bool on);
};

// Switches Enter-as-Tab on or off for any widget and its children (the two
// bases above call it). The nearest switched ancestor of the focused control,
// or the control itself, decides; another window in between (a message box
// over the form) stops the search. A control with an Enter of its own (a
// barcode box, a search box that runs the search) is switched off by itself:
// switchEnterAsTab(edit, false), and gets returnPressed as usual.
void switchEnterAsTab(QWidget *form, bool on);
bool isEnterAsTab(const QWidget *form);

// Enter-as-Tab passes over a widget switched here, and over everything
// inside it (a form's command buttons, its tab bar), to the next control
// that takes input; Tab and the mouse still reach it.
void setEnterSkips(QWidget *widget, bool skip);
bool enterSkips(const QWidget *widget);

// The hourglass for the life of the object (or until restore()).
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Back to the cursor there was before; once only.
    void restore();

private:
    bool m_active = true;
};
