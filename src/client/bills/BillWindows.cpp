#include "client/bills/BillWindows.h"

#include "client/bills/BillLists.h"
#include "client/bills/PurIn.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

namespace {

template<typename Window>
void registerBill(TWorkspace &workspace, const QString &windowClass)
{
    WindowFactory::Register(windowClass, [&workspace]() -> QWidget * {
        TData *data = workspace.Data();
        TSystemFunctionRight *rights = workspace.SystemFunctionRight();
        return data && rights ? new Window(*data, *rights) : nullptr;
    });
}

} // namespace

void RegisterBillWindows(TWorkspace &workspace)
{
    registerBill<TfrmPurIn>(workspace, QStringLiteral("TfrmPurIn"));
    registerBill<TfrmPurInWork>(workspace, QStringLiteral("TfrmPurInWork"));
    registerBill<TFrmPdWork>(workspace, QStringLiteral("TFrmPdWork"));
    registerBill<TfrmStockdbWork>(workspace, QStringLiteral("TfrmStockdbWork"));
    registerBill<TfrmArapFykzWork>(workspace, QStringLiteral("TfrmArapFykzWork"));
    registerBill<TfrmArapQtsrWork>(workspace, QStringLiteral("TfrmArapQtsrWork"));
}
