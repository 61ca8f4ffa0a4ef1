#include "client/pos/PosWindows.h"

#include "client/pos/JiaoBan.h"
#include "client/pos/MemberWindows.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

void RegisterPosWindows(TWorkspace &workspace)
{
    RegisterMemberWindows(workspace);
    // 交班管理 runs modally; the main window confirms a handover ended with OK.
    WindowFactory::Register(
        QStringLiteral("TFrmJiaoBan"),
        [&workspace]() -> QWidget * {
            TData *data = workspace.Data();
            return data ? new TFrmJiaoBan(*data, workspace.UserName) : nullptr;
        },
        WindowFactory::Kind::Modal);
}
