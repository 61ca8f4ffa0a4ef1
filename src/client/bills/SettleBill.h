#pragma once

#include "client/bills/ComDj.h"

class DBButtonEdit;
class DBEdit;
class DBLookupCombo;
class DBNumberEdit;

// The collection and payment bills: the partner, the settlement method and
// account, and the amounts of one settlement above the settled bills, one
// line each. Lines come only from the settlement reference ("选择单据");
// the settled amount is spread over them in line order by "收款"/"付款" and
// at the start of every save. Auditing posts nothing to the stock ledger.
class TfrmSettleBill : public TfrmComDj
{
    Q_OBJECT
public:
    // collection: "销售收款单" (customers, XSSKZB/XSSK); otherwise "采购付款单"
    // (suppliers, CGFKZB/CGFK).
    TfrmSettleBill(TData &data,
                   TSystemFunctionRight &rights,
                   bool collection,
                   QWidget *parent = nullptr);

    bool Collection() const { return m_collection; }

    // --- the header panel
    DBButtonEdit *edtPartner = nullptr; // 客户 / 供应商
    DBLookupCombo *cmbSFKFS = nullptr;  // 结算方式
    DBLookupCombo *cmbZH = nullptr;     // 收款账户 / 付款账户
    DBNumberEdit *edtYFJE = nullptr;    // 结算金额
    DBNumberEdit *edtFKJE = nullptr;    // 实收金额 / 实付金额
    DBNumberEdit *edtZKJE = nullptr;    // 折扣额
    DBEdit *edtPH = nullptr;            // 摘要
    DBNumberEdit *edtZK = nullptr;      // 折扣率% (hidden)

    // --- the actions of these bills
    QAction *aSettle = nullptr;     // 收款 / 付款 (Ctrl+L)
    QAction *aViewSource = nullptr; // 查看销售单(&H) / 查看购进单(&H) (Ctrl+H)
    QAction *aCustomer = nullptr;   // 客户资料(&K) (Ctrl+K), collections only

    // Spreads the "结算金额" edit's amount over the lines in line order.
    void Distribute();
    // Opens the current line's settled bill through the bill opener.
    void ViewSourceBill();
    // The customer card of the header's customer.
    void ShowCustomer();
    // The partner picker of the header panel.
    void PickPartner();
    // What leaving one of the amount edits does to the others.
    void AmountEdited(DBNumberEdit *edit);

    void FormShow() override;
    void ZbOnNewRecord(DataSet &dataSet) override;
    void sZbDataChange(Field *field) override;
    void aNewExecute() override;
    void aReferExecute() override;
    bool SaveBill() override;

protected:
    QString LineQuery(qint64 headerId) const override;

private:
    void buildHeaderPanel();
    void buildColumns();
    void buildActions();
    void dropBlankLines();
    bool refuseSave(const QString &message, const QString &caption, QWidget *focus);

    bool m_collection;
};

// "销售收款单": collections from customers against their deliveries and returns.
class TfrmXssk : public TfrmSettleBill
{
    Q_OBJECT
public:
    TfrmXssk(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr)
        : TfrmSettleBill(data, rights, true, parent)
    {}
};

// "采购付款单": payments to suppliers against their receipts and returns.
class TfrmCgfk : public TfrmSettleBill
{
    Q_OBJECT
public:
    TfrmCgfk(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr)
        : TfrmSettleBill(data, rights, false, parent)
    {}
};
