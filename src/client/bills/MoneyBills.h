#pragma once

#include "client/bills/ComDj.h"

class DBButtonEdit;
class DBEdit;
class DBLookupCombo;

// What the other income and the expense bills share: lines of income or
// expense categories with a typed amount (no items, no prices, no stock),
// the settlement method and account, the handler typed as an employee code
// or picked, and a partner. They write no ledger rows; the account reports
// read their headers.
class TfrmMoneyBill : public TfrmComDj
{
    Q_OBJECT
public:
    struct TMoneySetup
    {
        QString HeaderSet, DetailSet, HeaderTable, DetailTable, ObjectName;
        bool Income = true; // 其它收入 (customer, income categories); else 费用开支
    };
    TfrmMoneyBill(TData &data,
                  TSystemFunctionRight &rights,
                  TMoneySetup setup,
                  QWidget *parent = nullptr);

    DBLookupCombo *cmbSFKFS = nullptr;
    DBLookupCombo *cmbZH = nullptr;
    DBButtonEdit *edtJSR = nullptr;
    DBButtonEdit *edtPartner = nullptr; // 客    户 (aKHMC) or 供 应 商 (aGYSMC)
    DBEdit *edtBZ = nullptr;

    // The statement that finds the category with this code.
    QString CategoryStatement(const QString &code) const;
    // The category picker over the current line, searching from text.
    void OpenCategoryPicker(const QString &searchText);
    // Fills the line from the category with this code; opens the picker when
    // there is none.
    void FillLineFromCategory(const QString &code);
    void PickPartner();
    void PickHandler();

    void FormShow() override;
    void sZbDataChange(Field *field) override;
    void sMxDataChange(Field *field) override;
    void DBGrid1EditButtonClick() override;
    void OpenItemPicker(const QString &searchText) override;
    bool FormKeyDown(QKeyEvent *event) override;

protected:
    QString LineQuery(qint64 headerId) const override;

private:
    TMoneySetup m_setup;
    bool m_filling = false;
};

// The other income "其它收入" (QTSRZB / QTSR, mnuQtsr, numbers "SR").
class TfrmQtsr : public TfrmMoneyBill
{
    Q_OBJECT
public:
    TfrmQtsr(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
};

// The expense "费用开支" (FYKZZB / FYKZ, mnuFykz, numbers "KZ").
class TfrmFykz : public TfrmMoneyBill
{
    Q_OBJECT
public:
    TfrmFykz(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
};
