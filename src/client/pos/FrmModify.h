#pragma once

#include "client/pos/CheckoutDialog.h"

#include <QString>

class DataSet;
class QLineEdit;

// The line-change dialog "修改" of the till (F5, a double-click on a line):
// the item's code and name from the current line of the bill, and its
// quantity, price and discount factor to change. Leaving any of the three
// works out the amount (quantity × price × discount, an empty box counting as
// 0), shown for the cashier to read; the caller takes the three values on OK.
class TFrmModify : public TCheckoutDialog
{
    Q_OBJECT
public:
    // lines: the bill's lines (the till's Lskd), on the line to change.
    explicit TFrmModify(DataSet *lines, QWidget *parent = nullptr);

    QLineEdit *edtBH = nullptr; // 货品编号, read-only
    QLineEdit *edtPM = nullptr; // 货品名称, read-only
    QLineEdit *edtSL = nullptr;
    QLineEdit *edtDJ = nullptr;
    QLineEdit *edtZK = nullptr;
    QLineEdit *edtJE = nullptr; // read-only

    // Fills the four boxes with texts the caller chose.
    void SetValues(const QString &quantity,
                   const QString &price,
                   const QString &discount,
                   const QString &amount);
    // Fills them from the current line: SL, DJ, NZK and cJE.
    void FillFromLine();

    // The values as numbers; valid once the dialog closed with OK.
    double Quantity() const;
    double Price() const;
    double Discount() const;

protected:
    bool CheckOK() override;
    void showEvent(QShowEvent *event) override;

private:
    void workOutAmount();

    DataSet *m_lines;
};
