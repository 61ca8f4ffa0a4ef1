#include "client/masterdata/MasterDataWindows.h"

#include "client/masterdata/AreaTree.h"
#include "client/masterdata/ComEdit.h"
#include "client/masterdata/CustomerCard.h"
#include "client/masterdata/Customers.h"
#include "client/masterdata/DepartTree.h"
#include "client/masterdata/Dictionary.h"
#include "client/masterdata/EmployeeEdit.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/ItemCondition.h"
#include "client/masterdata/ItemTypeTree.h"
#include "client/masterdata/Items.h"
#include "client/masterdata/Mnemonic.h"
#include "client/masterdata/StockCode.h"
#include "client/masterdata/Suppliers.h"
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

void RegisterMasterDataWindows(TWorkspace &workspace)
{
    registerWithRights<TfrmStockCode>(workspace, QStringLiteral("TfrmStockCode"));
    registerWithRights<TfrmEemployee>(workspace, QStringLiteral("TfrmEemployee"));
    registerWithRights<TfrmHp>(workspace, QStringLiteral("TfrmHp"));
    registerWithRights<TItemTypeFrm>(workspace, QStringLiteral("TItemTypeFrm"));
    registerWithRights<TfrmCust>(workspace, QStringLiteral("TfrmCust"));
    registerWithRights<TfrmVendCust>(workspace, QStringLiteral("TfrmVendCust"));
    registerWithRights<TDepartFrm>(workspace, QStringLiteral("TDepartFrm"));
    WindowFactory::Register(QStringLiteral("TfrmDq"), [&workspace]() -> QWidget * {
        TData *data = workspace.Data();
        return data ? new TfrmDq(*data) : nullptr;
    });
    // The customer card of the bills: the opener sets "CustomerID" first.
    WindowFactory::Register(
        QStringLiteral("TfrmKhXx"),
        [&workspace]() -> QWidget * {
            TData *data = workspace.Data();
            return data ? new TfrmKhXx(*data) : nullptr;
        },
        WindowFactory::Kind::Modal);
    // The item list's "货品信息：" box takes the condition of the item
    // condition dialog, the one dialog of the run the reports use too.
    TfrmHp::SetItemFilterDialog([](TfrmHp *, QString *condition) {
        TdlgFilter_New *dialog = TdlgFilter_New::Instance();
        if (!dialog->Execute())
            return false;
        *condition = dialog->ConditionText;
        return true;
    });
    TfrmEmployeeEdit::SetMnemonicRule([](const QString &name) { return Mnemonic(name); });
    // The editors' dictionary boxes (客户来源, 信用等级, …) list their
    // entries, the box "EMPLOYEE" the employees the user may see.
    TfrmComEdit::SetComboBoxFiller([&workspace](DBComboBox *combo) {
        TData *data = workspace.Data();
        TSystemFunctionRight *rights = workspace.SystemFunctionRight();
        if (data && rights)
            FillEditorComboBox(*data, *rights, combo);
    });
}
