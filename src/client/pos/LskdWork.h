#pragma once

#include "client/bills/BillConfig.h"
#include "client/bills/ComDczb.h"
#include "client/security/SystemFunctionRight.h"

// The retail bill list "POS单总表" over the till's header dataset: every sale
// with its member, warehouse and cashier. A sale opens in the till looking
// only; "删除" takes a sale with its lines and its stock ledger rows in one
// server transaction, audited or not (the ledger rows going reverses the
// posting). "审核"/"反审" act on the current sale where the company audits
// in more than one level, so a sale F9 left half audited can be posted.
class TfrmLskdWork : public TfrmComDczb
{
    Q_OBJECT
public:
    TfrmLskdWork(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    // The list's statement with the condition (" and M.RQ >=…") in place.
    static QString ListStatement(const QString &condition);

    QAction *aAudit = nullptr;   // 审核
    QAction *aUnAudit = nullptr; // 反审

    void OpenDataSet() override;
    void aDelExecute() override;
    void SetButton() override;
    // One audit level up or back to a draft, for the current sale.
    void aAuditExecute();
    void aUnAuditExecute();

protected:
    void FormShow() override;
    TfrmComDj *CreateBillWindow() override;

private:
    TBillContext currentSale() const;

    WindowRights m_saleRights; // the till's rights (mnuLskd), read at show
};
