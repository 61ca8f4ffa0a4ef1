/*
 * Registers each bill window class with the window factory under its class name, and installs the
 * opener that reports and settlement bills use to open a bill by kind name and ID. The factory
 * lambdas and the opener capture the workspace by reference, so the workspace must outlive them.
 * They read its data module and rights only when a window is made or a bill is opened, so each
 * window sees the workspace as it is at that moment.
 */
#include "client/bills/BillWindows.h"

#include "client/bills/BankVoucher.h"
#include "client/bills/BillLists.h"
#include "client/bills/BillOpener.h"
#include "client/bills/MoneyBills.h"
#include "client/bills/PurIn.h"
#include "client/bills/Returns.h"
#include "client/bills/SalOunt.h"
#include "client/bills/SettleBill.h"
#include "client/bills/StockChange.h"
#include "client/bills/StockCount.h"
#include "client/bills/StockMaterial.h"
#include "client/bills/StockTransfer.h"
#include "client/workspace/BillOpening.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

namespace {

template<typename Window>
void registerBill(TWorkspace &workspace, const QString &windowClass)
{
    WindowFactory::Register(windowClass, [&workspace]() -> QWidget * {
        TData *data = workspace.Data();
        TSystemFunctionRight *rights = workspace.SystemFunctionRight();
        // Without a data module or rights the factory gets nullptr instead of a window, and its
        // caller has to handle that.
        return data && rights ? new Window(*data, *rights) : nullptr;
    });
}

} // namespace

void RegisterBillWindows(TWorkspace &workspace)
{
    // Reports and settlement bills open a bill by its kind name and ID.
    BillOpening::SetOpener([&workspace](const QString &kindName, const QString &billId) {
        TData *data = workspace.Data();
        // Without a data module the opener reports false and BillOpener is never called.
        return data && BillOpener::Open(*data, kindName, billId);
    });
    // Each string must match the template's class, because bill lists look windows up by this name
    // through CreateRegisteredBillWindow.
    registerBill<TfrmPurIn>(workspace, QStringLiteral("TfrmPurIn"));
    registerBill<TFrmpd>(workspace, QStringLiteral("TFrmpd"));
    registerBill<TfrmXssk>(workspace, QStringLiteral("TfrmXssk"));
    registerBill<TfrmCgfk>(workspace, QStringLiteral("TfrmCgfk"));
    registerBill<TfrmStockdb>(workspace, QStringLiteral("TfrmStockdb"));
    registerBill<TfrmStockLl>(workspace, QStringLiteral("TfrmStockLl"));
    registerBill<TfrmStockTl>(workspace, QStringLiteral("TfrmStockTl"));
    registerBill<TfrmProductIn>(workspace, QStringLiteral("TfrmProductIn"));
    registerBill<TfrmQtkcbd>(workspace, QStringLiteral("TfrmQtkcbd"));
    registerBill<TfrmPurOut>(workspace, QStringLiteral("TfrmPurOut"));
    registerBill<TfrmSalOunt>(workspace, QStringLiteral("TfrmSalOunt"));
    registerBill<TfrmSalIn>(workspace, QStringLiteral("TfrmSalIn"));
    registerBill<TfrmQtsr>(workspace, QStringLiteral("TfrmQtsr"));
    registerBill<TfrmFykz>(workspace, QStringLiteral("TfrmFykz"));
    registerBill<TfrmPurInWork>(workspace, QStringLiteral("TfrmPurInWork"));
    registerBill<TFrmPdWork>(workspace, QStringLiteral("TFrmPdWork"));
    registerBill<TfrmStockdbWork>(workspace, QStringLiteral("TfrmStockdbWork"));
    registerBill<TfrmArapFykzWork>(workspace, QStringLiteral("TfrmArapFykzWork"));
    registerBill<TfrmArapQtsrWork>(workspace, QStringLiteral("TfrmArapQtsrWork"));
}
