#pragma once

#include "client/ui/FrmRoot.h"

#include <QHash>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

// What the till's small dialogs share: Enter moves to the next control,
// "确定(&O)" closes with OK once the dialog's own checks pass, "取消(&C)"
// and Esc close with Cancel. A box whose number is worked on when it is left
// keeps the focus while its text is no number: the cashier is told which
// text is wrong and types it again (Esc still leaves the dialog).
class TCheckoutDialog : public TFrmRoot
{
    Q_OBJECT
public:
    explicit TCheckoutDialog(QWidget *parent = nullptr);

    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void done(int result) override;

public Q_SLOTS:
    // 确定(&O): closes with OK when CheckOK passes.
    virtual void btnOKClick();

protected:
    // The dialog's checks before it closes with OK; false keeps it open
    // (the cashier has been told why).
    virtual bool CheckOK() { return true; }

    // The row of 确定 and 取消, for the dialog to place.
    QHBoxLayout *ButtonRow() const { return m_buttonRow; }

    // work runs whenever the cashier leaves edit (Enter, Tab, a click
    // elsewhere); a DataError it throws is shown and the focus goes back.
    void OnLeave(QLineEdit *edit, std::function<void()> work);
    // Tells the cashier message and puts the focus back into edit, its text selected.
    void Refuse(QLineEdit *edit, const QString &message);
    // The text as a number; false (told, focus back) when it is none.
    bool CheckNumber(QLineEdit *edit);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHBoxLayout *m_buttonRow = nullptr;
    QHash<QObject *, std::function<void()>> m_onLeave;
    bool m_refusing = false;
    bool m_closing = false; // leaving a box as the dialog goes is no leaving
};
