/*
 * Fills the settings that the save, audit and delete sequences use, reading each value once from
 * the permission object. The audit level count is clamped into 1 to 10, so 0 gives 1 and 12 gives
 * 10.
 */
#include "client/bills/BillSettings.h"

#include "client/security/SystemFunctionRight.h"

#include <algorithm>

TBillSettings TBillSettings::From(const TSystemFunctionRight &rights)
{
    TBillSettings settings;
    settings.AuditLevels = std::clamp(rights.AuditLevelCount(), 1, 10);
    settings.NoNegativeStock = rights.NoNegativeStock();
    settings.GapFreeBillNo = rights.GapFreeBillNo();
    settings.UserName = rights.UserName();
    return settings;
}
