#pragma once

#include "client/reports/RptModal.h"

class QComboBox;

// The money reports over the account flow and the income and expense
// lines. Besides the business type they offer "结算帐户：" (CombZH), which
// narrows them to one account.
class TFrmRptCashBase : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRptCashBase(TWorkspace &workspace, QWidget *parent = nullptr);

protected:
    void FormCreate() override;
    // The ID of the account chosen in CombZH; 0 for all, -1 for a name of none.
    int ChosenAccount();
    // The ID of the income and expense category chosen in CombLB; 0 for all
    // or for a name that names none.
    int ChosenCategory();
    // A combo of fixed entries that starts at no choice.
    QComboBox *AddFixedCombo(const QString &label, const QString &name, const QStringList &items);
    // Fills the combo with "所有" and the first column of sql, once.
    void FillCombo(const QString &name, const QString &sql);

private:
    int idByName(const QString &comboName, const QString &sql, int unknown);
};

// 现金银行总帐: per account the opening amount, the receipts and payments
// of the period and the closing amount.
class TFrmRptXjyhHZ : public TFrmRptCashBase
{
    Q_OBJECT
public:
    explicit TFrmRptXjyhHZ(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
    void GridDoubleClicked(int row) override;
};

// 现金银行明细帐: the money flows of the period, account by account; a
// double-click opens the bill.
class TFrmRptSzLsz : public TFrmRptCashBase
{
    Q_OBJECT
public:
    explicit TFrmRptSzLsz(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
};

// 费用开支及其它收入汇总表: the expense and income lines per category; a
// double-click opens the category's lines in 费用开支及其它收入明细表.
class TFrmRptSzHZ : public TFrmRptCashBase
{
    Q_OBJECT
public:
    explicit TFrmRptSzHZ(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
    void GridDoubleClicked(int row) override;
};

// 费用开支及其它收入明细表: the expense and income lines; a double-click
// opens the bill.
class TFrmRptSzMx : public TFrmRptCashBase
{
    Q_OBJECT
public:
    explicit TFrmRptSzMx(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
};
