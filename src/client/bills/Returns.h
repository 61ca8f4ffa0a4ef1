#pragma once

#include "client/bills/TradeBill.h"

class QAction;

// The purchase return "采购退货单" (CGTHZB / CGTH, mnuCgth, numbers "CT"):
// goods sent back to a supplier out of the return warehouse, referencing
// purchase receipts; no invoice kind and no discount.
class TfrmPurOut : public TfrmTradeBill
{
    Q_OBJECT
public:
    TfrmPurOut(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
};

// The sales return "销售退货单" (XSTHZB / XSTH, mnuXsth, numbers "XT"):
// goods a customer brings back, referencing sales deliveries, with the
// customer card "客户资料(&K)" (Ctrl+K).
class TfrmSalIn : public TfrmTradeBill
{
    Q_OBJECT
public:
    TfrmSalIn(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    QAction *aKhxx = nullptr; // 客户资料(&K)
    // Shows the customer card of the header's customer.
    void aKhxxExecute();
};
