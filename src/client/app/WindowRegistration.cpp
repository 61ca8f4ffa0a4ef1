/*
 * Fills the WindowFactory with the window creators of each subsystem, then adds the shell's own
 * TfrmStart so the About box can build it on demand.
 */
#include "client/app/WindowRegistration.h"

#include "client/app/SplashWindow.h"
#include "client/bills/BillWindows.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/pos/PosWindows.h"
#include "client/reports/ReportWindows.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

void RegisterAllWindows(TWorkspace &workspace)
{
    RegisterMasterDataWindows(workspace);
    RegisterBillWindows(workspace);
    RegisterPosWindows(workspace);
    RegisterReportWindows(workspace);
    // The About box shows the splash window.
    WindowFactory::Register(QStringLiteral("TfrmStart"), [&workspace] {
        // The creator captures workspace by reference, so the workspace must outlive every later
        // call; the program folder is read when the window is made.
        return new TfrmStart(true, workspace.ProgramFolder());
    });
}
