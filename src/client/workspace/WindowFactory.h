#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Creates the window of one window class (or runs one command).
using WindowCreator = std::function<QWidget *()>;

// The windows the opener can create, by class name ("TfrmHp", "TFrmPdWork")
// or, for a command without a window of its own, by the entry's name
// ("mnuBackup"). The shell has every subsystem register its windows once at
// program start; a window that picks from another kind's window (a
// department for an employee) creates it here by name, so the subsystems
// never include one another.
class WindowFactory
{
public:
    enum class Kind {
        Child,   // a child window of the main window, one instance per class
        Modal,   // a dialog (QDialog): created, shown modally and freed
        Command, // the creator does the work itself and returns no window
    };

    // A second registration under a name replaces the first.
    static void Register(const QString &name, WindowCreator creator, Kind kind = Kind::Child);
    static void Unregister(const QString &name);
    static bool Contains(const QString &name);
    // Child for a name nobody registered.
    static Kind KindOf(const QString &name);
    // The new window; null when the name is not registered or names a command.
    static QWidget *Create(const QString &name);
    static QStringList Names();
};
