#pragma once

#include "client/bills/TradeBill.h"

// The sales delivery "销售出库单" (XSKDZB / XSKD, mnuXskd, numbers "XS"):
// the customer with the discount of the customer's level, the warehouse,
// salesman, invoice and the amount received at once above the delivered
// lines.
class TfrmSalOunt : public TfrmTradeBill
{
    Q_OBJECT
public:
    TfrmSalOunt(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    // The report template being built (set by the template printer before
    // it shows a template); its "pplink" and "ppaddress" get the company's
    // telephone and address.
    QObject *ppReport = nullptr;

    void PickPartner() override;
    // The discount of the header's customer: the level's discount, the
    // company's default when the customer has none; two places.
    double CustomerDiscount();
    void SetReprotBuildParam() override;
};
