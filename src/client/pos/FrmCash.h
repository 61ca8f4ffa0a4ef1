#pragma once

#include "client/pos/CheckoutDialog.h"

#include <QString>

class DataSet;
class QCheckBox;
class QLineEdit;

// The tender dialog "收银" of the till (F9): the amount due, the amount the
// customer hands over and the change, worked out when the cashier leaves
// 实收. The amount tendered may fall short (the change is then negative).
// With "打印小票" ticked, OK prints the receipt of the bill's lines before it
// closes; a receipt that fails to print is told by the printer and does not
// stop the sale. The switch is kept in SysConfig.ini ([xiaopiao] print) and
// written back however the dialog closes.
class TFrmCash : public TCheckoutDialog
{
    Q_OBJECT
public:
    // lines: the bill's lines (the till's Lskd); programFolder holds SysConfig.ini.
    TFrmCash(DataSet *lines, const QString &programFolder, QWidget *parent = nullptr);
    ~TFrmCash() override;

    QLineEdit *edtYS = nullptr; // 应收, read-only
    QLineEdit *edtSS = nullptr; // 实收
    QLineEdit *edtZL = nullptr; // 找零, read-only
    QCheckBox *cbPrint = nullptr;

    void SetAmountDue(const QString &text);
    void SetAmountTendered(const QString &text);
    QString AmountDue() const;
    QString AmountTendered() const;
    QString Change() const;
    bool PrintReceipt() const;

protected:
    bool CheckOK() override;
    void showEvent(QShowEvent *event) override;

private:
    void tenderedLeft();

    DataSet *m_lines;
    QString m_programFolder;
};
