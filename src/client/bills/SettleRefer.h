#pragma once

#include "client/bills/ReferBase.h"

// The settlement reference "销售收款"/"采购付款": the partner's fully audited
// deliveries and returns (receipts and returns for a payment) with something
// still outstanding. "确定" appends one line per ticked bill to the
// collection or payment being edited, with the bill's total and what was
// settled on it before, and puts the total still outstanding into the
// header's settled and paid amounts.
class TReferSkFkFrm : public TReferBaseFrm
{
    Q_OBJECT
public:
    // collection: a collection's customers; otherwise a payment's suppliers.
    TReferSkFkFrm(TData &data,
                  TSystemFunctionRight &rights,
                  bool collection,
                  QWidget *parent = nullptr);

    bool Collection() const { return m_collection; }
    // The partner's name shown in the filter edit and its id list "(3)".
    void SetPartner(const QString &name, const QString &ids);
    // The column of the settled amount: "YSJE1" (collection) or "YFJE".
    QString SettledColumn() const;

    QString BuildHeaderQuery() override;
    QString BuildLineQuery() override;
    bool TransferLines() override;

protected:
    QString HandlerColumn() const override { return QStringLiteral("M.YWY as JSR"); }
    void FormShow() override;

private:
    bool m_collection;
    int m_auditLevel;
};
