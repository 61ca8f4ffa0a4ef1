#include "client/pos/PosWindows.h"

#include "client/pos/JiaoBan.h"
#include "client/pos/LsOut.h"
#include "client/pos/LskdWork.h"
#include "client/pos/Vip.h"
#include "client/pos/VipLevel.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

namespace {

// A window made over the data module and the rights of the user.
template<typename Window>
void registerWithRights(TWorkspace &workspace, const QString &windowClass)
{
    WindowFactory::Register(windowClass, [&workspace]() -> QWidget * {
        TData *data = workspace.Data();
        TSystemFunctionRight *rights = workspace.SystemFunctionRight();
        return data && rights ? new Window(*data, *rights) : nullptr;
    });
}

} // namespace

void RegisterPosWindows(TWorkspace &workspace)
{
    // The till (POS销售, tile mnuXXKD) and its list of sales (POS单查询).
    registerWithRights<TfrmLsOut>(workspace, QStringLiteral("TfrmLsOut"));
    registerWithRights<TfrmLskdWork>(workspace, QStringLiteral("TfrmLskdWork"));
    // The member list (menu VIP会员资料, tile mnuVIP) and the member levels,
    // which the customer editor opens too.
    registerWithRights<TfrmVip>(workspace, QStringLiteral("TfrmVip"));
    registerWithRights<TfrmVipLevel>(workspace, QStringLiteral("TfrmVipLevel"));
    // 交班管理 runs modally; the main window confirms a handover ended with OK.
    WindowFactory::Register(
        QStringLiteral("TFrmJiaoBan"),
        [&workspace]() -> QWidget * {
            TData *data = workspace.Data();
            return data ? new TFrmJiaoBan(*data, workspace.UserName) : nullptr;
        },
        WindowFactory::Kind::Modal);
}
