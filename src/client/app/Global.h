#pragma once

#include "client/workspace/Workspace.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TShowMDIWindowObj;

// The process-wide workspace of the shell: start-up fills its login values
// and data module, the main window's code sets its window opener, and the
// subsystems get it when the shell registers their windows.
class TGlobal : public TWorkspace
{
public:
    static TGlobal &instance();

    // The window opener of the main window, made through its factory (set
    // before the main window opens; null until then).
    TShowMDIWindowObj *ShowMDIWindow();
    using WindowOpenerFactory = std::function<std::shared_ptr<TShowMDIWindowObj>()>;
    void setShowMDIWindowFactory(WindowOpenerFactory factory);

    // "--home DIR" among the arguments, else the executable's folder.
    static QString programFolderFromArguments(const QStringList &arguments);

    // Set when a step of start-up asks the program to end (a downloaded
    // upgrade): start-up ends before its next dialog.
    bool TerminationRequested = false;

    void clearLogin() override;

private:
    TGlobal() = default;
};
