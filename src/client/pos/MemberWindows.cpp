/*
 * Registers the member and member-level windows with the window factory under their class names.
 * Each creator reads the workspace's data and rights when a window is made, and returns null if
 * either is missing.
 */
#include "client/pos/MemberWindows.h"

#include "client/pos/Vip.h"
#include "client/pos/VipLevel.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

namespace {

template<typename Window>
void registerWithRights(TWorkspace &workspace, const QString &windowClass)
{
    // The workspace is captured by reference, so it must outlive every creator registered here.
    WindowFactory::Register(windowClass, [&workspace]() -> QWidget * {
        TData *data = workspace.Data();
        TSystemFunctionRight *rights = workspace.SystemFunctionRight();
        return data && rights ? new Window(*data, *rights) : nullptr;
    });
}

} // namespace

void RegisterMemberWindows(TWorkspace &workspace)
{
    registerWithRights<TfrmVip>(workspace, QStringLiteral("TfrmVip"));
    registerWithRights<TfrmVipLevel>(workspace, QStringLiteral("TfrmVipLevel"));
}
