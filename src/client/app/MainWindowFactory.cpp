/*
 * Fills a TMainSession from the TGlobal singleton and returns a new main window. The rights
 * callbacks are lambdas over the TSystemFunctionRight pointer and the global object; they run
 * later, when the TfrmMain constructor calls them.
 */
#include "client/app/MainWindowFactory.h"

#include "client/app/Global.h"
#include "client/app/MainWindow.h"
#include "client/app/MenuRights.h"
#include "client/data/DataModule.h"
#include "client/security/SystemFunctionRight.h"

QWidget *CreateMainWindow()
{
    TGlobal &global = TGlobal::instance();
    TSystemFunctionRight *rights = global.SystemFunctionRight();
    TMainSession session;
    session.data = global.Data();
    session.opener = global.ShowMDIWindow();
    session.accountNo = global.AccountNo;
    session.accountName = global.AccountName;
    session.userName = global.UserName;
    session.programFolder = global.ProgramFolder();
    // Loads the rights from the data module, then points the "Ck" and "Bm" datasets at the rights'
    // warehouse and department SQL. It dereferences rights and global.Data() when it runs, so both
    // must be non-null by then.
    session.loadRights = [&global, rights] {
        rights->LoadRights(*global.Data());
        global.Data()->dataSet(QStringLiteral("Ck"))->SetCommandText(rights->WarehouseSQL());
        global.Data()->dataSet(QStringLiteral("Bm"))->SetCommandText(rights->DeptSQL());
    };
    session.applyMainMenuRights = [rights](QWidget *window) {
        MenuRights::ApplyMainMenuRights(*rights, window);
    };
    session.applyNavigationRights = [rights](QWidget *window) {
        MenuRights::ApplyNavigationRights(*rights, window);
    };
    // Created without a parent, so the caller owns it.
    return new TfrmMain(session);
}
