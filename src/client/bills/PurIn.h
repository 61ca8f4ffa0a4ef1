#pragma once

#include "client/bills/TradeBill.h"

// The purchase receipt "采购入库单" (CGSHZB / CGSH, rights and layout under
// mnuCgsh, numbers "CS"): the supplier, warehouse, salesman, invoice and
// payment fields above the received lines.
class TfrmPurIn : public TfrmTradeBill
{
    Q_OBJECT
public:
    TfrmPurIn(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    // The lines of the receipt whose header ID is given, with their items'
    // code, name, unit, size, costing method and category.
    static QString LineStatement(qint64 headerId);

    DBButtonEdit *edtGYSMC = nullptr; // 供 应 商
    DBNumberEdit *edtXFJE = nullptr;  // 现付金额
    DBEdit *edtFKQX = nullptr;        // 付款期限
};
