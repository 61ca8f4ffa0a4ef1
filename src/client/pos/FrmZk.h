#pragma once

#include "client/pos/CheckoutDialog.h"

#include <QString>

class QLabel;
class QLineEdit;

// The whole-bill discount dialog "整单折扣" of the till (F6): one factor
// (1.0 no discount, 0.9 ten per cent off). The box takes only digits, "."
// and backspace; any other character is refused with the beep. An empty
// factor is refused; the range 0-1 in the hint is advice, not a rule.
class TFrmZk : public TCheckoutDialog
{
    Q_OBJECT
public:
    explicit TFrmZk(QWidget *parent = nullptr);

    QLineEdit *edtZK = nullptr;
    QLabel *lblHint = nullptr;

    QString FactorText() const;
    // The factor as a number; valid once the dialog closed with OK.
    double Factor() const;

Q_SIGNALS:
    // A character the box does not take was typed (and the beep sounded).
    void keyRefused(QChar key);

protected:
    bool CheckOK() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
