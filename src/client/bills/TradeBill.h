#pragma once

#include "client/bills/ComDj.h"

class DBButtonEdit;
class DBComboBox;
class DBEdit;
class DBLookupCombo;
class DBNumberEdit;

// What the purchase and sales bills (receipt, purchase return, delivery,
// sales return) share on the generic bill window: the amount paid or
// received at once with its settlement method and account, the invoice kind
// and header discount where the kind has them, the partner and salesman
// pickers, the warehouse, and the money checks before a save. A kind gives
// its names in a TTradeSetup and lays out its header panel with Place.
class TfrmTradeBill : public TfrmComDj
{
    Q_OBJECT
public:
    enum class Partner { Supplier, Customer };
    struct TTradeSetup
    {
        QString HeaderSet, DetailSet;     // datasets of the shared data module
        QString HeaderTable, DetailTable; // CGSHZB / CGSH, …
        QString ObjectName;               // mnuCgsh, …
        QString MustFields, HelpFields;
        Partner PartnerKind = Partner::Supplier;
        QString PaidField;       // XFJE or XSJE
        QString SettledField;    // YFJE or YSJE (hidden)
        QString AccountMissing;  // "付款账户不能为空！" or "收款账户不能为空！"
        bool HasInvoice = false; // the invoice kind and the header discount
        // The settlement method is left alone by a new header (the sales
        // delivery keeps what the dataset gives it).
        bool KeepMethodOnNew = false;
        // Where the combos are enabled from the stored amount: after the
        // lines are loaded, or once after the generic show.
        bool CombosAfterShow = false;
        QString LineStatement; // the line query up to "where ZBID = "
        QString LineOrder;     // what follows the header's ID
    };

    TfrmTradeBill(TData &data,
                  TSystemFunctionRight &rights,
                  TTradeSetup setup,
                  QWidget *parent = nullptr);

    const TTradeSetup &Setup() const { return m_setup; }

    // The lines of the bill whose header ID is given.
    QString LineStatement(qint64 headerId) const;

    // --- the header controls (those the kind has; null otherwise)
    DBButtonEdit *edtPartner = nullptr; // 供 应 商 (aGYSMC) or 客户 (aKHMC)
    DBLookupCombo *cmbCK = nullptr;
    DBButtonEdit *edtYWY = nullptr;
    DBComboBox *cmbFPLX = nullptr;
    DBEdit *edtPH = nullptr;
    DBNumberEdit *edtPaid = nullptr; // 现付金额 / 现收金额
    DBLookupCombo *cmbSFKFS = nullptr;
    DBLookupCombo *cmbZH = nullptr;
    DBNumberEdit *edtNZK = nullptr;
    DBEdit *edtBZ = nullptr;
    DBNumberEdit *edtSettled = nullptr; // 已结算金额, hidden and disabled

    // The pickers of the partner and the salesman.
    virtual void PickPartner();
    void PickSalesman();
    // 选择单据: the kind's source bills of the header's partner.
    void aReferExecute() override;

    // The paid or received amount as typed: "," removed, 0 when empty or
    // not a number.
    double PaidAmount() const;
    // The method and account combos follow the paid amount's text.
    void EnableAccountCombos();
    // The invoice kind's tax rate: 0, 3 or 17 for the combo's three items.
    int InvoiceTaxRate() const;
    // The header discount edit left: two places into FDiscount and every line.
    void DiscountEditExit();
    // The invoice kind chosen by the user: its rate into every line.
    void InvoiceKindChanged();
    // Sets the discount into the header and every line.
    void ApplyDiscount(double discount);

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(DataSet &dataSet) override;
    void MxOnNewRecord(DataSet &dataSet) override;
    void sZbDataChange(Field *field) override;
    void aSaveExecute() override;

protected:
    QString LineQuery(qint64 headerId) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Adds a labelled control to the header panel (four to a row).
    void Place(const QString &caption, QWidget *control, const QString &name);
    // Creates the header controls the kinds share; the kind places them.
    DBButtonEdit *NewPartnerEdit();
    DBLookupCombo *NewWarehouse();
    DBButtonEdit *NewSalesman();
    DBComboBox *NewInvoiceKind();
    DBEdit *NewEdit(const char *field);
    DBNumberEdit *NewPaidAmount();
    DBLookupCombo *NewMethod();
    DBLookupCombo *NewAccount();
    DBNumberEdit *NewDiscount();
    void NewSettled();
    // The grid columns of the returns: code, name, size, unit, quantity,
    // price, tax rate and amount.
    void ReturnColumns();

private:
    bool filterNumberKey(QWidget *edit, QKeyEvent *event);

    TTradeSetup m_setup;
    int m_row = 0;
    int m_column = 0;
};
