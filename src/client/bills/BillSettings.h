#pragma once

#include <QString>

class TSystemFunctionRight;

// The company settings and the user that the save, audit and delete
// sequences go by, read once from the permission object (tests give them
// directly).
struct TBillSettings
{
    int AuditLevels = 1;          // the company's number of audit levels, 1 to 10
    bool NoNegativeStock = false; // "出库不允许负库存"
    bool GapFreeBillNo = false;   // "单号连续"
    QString UserName;             // written into AuditName by an audit

    static TBillSettings From(const TSystemFunctionRight &rights);
};
