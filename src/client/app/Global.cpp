/*
 * Provides the single TGlobal instance, its window-opener factory and the program folder found
 * from the command line.
 */
#include "client/app/Global.h"

#include "client/app/ShowMDIWindowObj.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TGlobal &TGlobal::instance()
{
    static TGlobal global;
    return global;
}

TShowMDIWindowObj *TGlobal::ShowMDIWindow()
{
    // Null when someone installed an opener of another kind.
    return dynamic_cast<TShowMDIWindowObj *>(Opener());
}

void TGlobal::setShowMDIWindowFactory(WindowOpenerFactory factory)
{
    if (!factory) {
        setOpenerFactory({});
        return;
    }
    setOpenerFactory(
        [factory = std::move(factory)]() -> std::shared_ptr<TWindowOpener> { return factory(); });
}

// Skips argument 0 and takes the first --home value, given as the next argument or after "--home="
// (7 characters); a trailing --home is ignored, and without any the running program's folder is
// used.
QString TGlobal::programFolderFromArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--home" && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (argument.startsWith(u"--home="))
            return QDir(argument.mid(7)).absolutePath();
    }
    const QString program = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : (arguments.isEmpty() ? QString() : arguments.first());
    return QFileInfo(program).absolutePath();
}

void TGlobal::clearLogin()
{
    TWorkspace::clearLogin();
    TerminationRequested = false;
}
