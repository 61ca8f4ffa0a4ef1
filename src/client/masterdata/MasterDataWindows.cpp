#include "client/masterdata/MasterDataWindows.h"

#include "client/app/Global.h"
#include "client/app/ShowMDIWindowObj.h"
#include "client/masterdata/AreaTree.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/StockCode.h"

void RegisterMasterDataWindows()
{
    TfrmStockCode::RegisterWindow();
    TfrmEemployee::RegisterWindow();
    WindowFactory::Register(QStringLiteral("TfrmDq"), []() -> QWidget * {
        TData *data = TGlobal::instance().Data();
        return data ? new TfrmDq(*data) : nullptr;
    });
}
