#include "client/masterdata/MasterDataWindows.h"

#include "client/app/Global.h"
#include "client/app/ShowMDIWindowObj.h"
#include "client/masterdata/AreaTree.h"
#include "client/masterdata/ComEdit.h"
#include "client/masterdata/Customers.h"
#include "client/masterdata/DepartTree.h"
#include "client/masterdata/Dictionary.h"
#include "client/masterdata/EmployeeEdit.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/ItemTypeTree.h"
#include "client/masterdata/Items.h"
#include "client/masterdata/Mnemonic.h"
#include "client/masterdata/StockCode.h"
#include "client/masterdata/Suppliers.h"

void RegisterMasterDataWindows()
{
    TfrmStockCode::RegisterWindow();
    TfrmEemployee::RegisterWindow();
    TfrmHp::RegisterWindow();
    TItemTypeFrm::RegisterWindow();
    TfrmCust::RegisterWindow();
    TfrmVendCust::RegisterWindow();
    TDepartFrm::RegisterWindow();
    TfrmEmployeeEdit::SetMnemonicRule([](const QString &name) { return Mnemonic(name); });
    // The editors' dictionary boxes (客户来源, 信用等级, …) list their entries.
    TfrmComEdit::SetComboBoxFiller([](DBComboBox *combo) {
        if (TData *data = TGlobal::instance().Data())
            FillFromDictionary(*data, combo);
    });
    WindowFactory::Register(QStringLiteral("TfrmDq"), []() -> QWidget * {
        TData *data = TGlobal::instance().Data();
        return data ? new TfrmDq(*data) : nullptr;
    });
}
