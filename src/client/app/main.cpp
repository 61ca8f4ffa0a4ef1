// The desktop client: start-up, account set and login, then the main window.
#include "client/app/Global.h"
#include "client/app/MainWindowFactory.h"
#include "client/app/ShowMDIWindowObj.h"
#include "client/app/Startup.h"
#include "client/app/WindowRegistration.h"
#include "client/data/ClientLog.h"
#include "client/ui/ClientApplication.h"
#include "client/ui/WidgetMessageService.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    ClientApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qingsong"));
    // Without an explicit family fontconfig picks the Japanese shapes of the CJK fonts.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);
    WidgetMessageService messages;
    MessageService::install(&messages);

    TGlobal &global = TGlobal::instance();
    const QString programFolder = TGlobal::programFolderFromArguments(QApplication::arguments());
    global.setProgramFolder(programFolder);
    ClientLog::Install(programFolder);
    global.setShowMDIWindowFactory([] { return std::make_shared<TShowMDIWindowObj>(); });
    RegisterAllWindows(global);

    const int code = RunStartup(app, programFolder, CreateMainWindow);
    MessageService::install(nullptr);
    ClientLog::Uninstall();
    return code;
}
