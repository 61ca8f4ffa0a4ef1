#pragma once

#include "client/ui/FrmRoot.h"

#include <QDateTime>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TData;

// 交班管理: ends a cashier's shift. Shows the shift's period (from where the
// last handover ended to the server's time now), the balance carried over,
// the retail takings of the period and their total; the cashier types the
// money handed up and handed down, and OK records the handover as one row of
// Pos_work, whose end the next handover starts from.
class TFrmJiaoBan : public TFrmRoot
{
    Q_OBJECT
public:
    TFrmJiaoBan(TData &data, const QString &userName, QWidget *parent = nullptr);

    // The first shift of an account set starts here.
    static QString FirstShiftStart() { return QStringLiteral("2011-01-01 09:00:00"); }
    // The text form of the shift's start and end: the form the server gives a
    // date-time as text (CStr), so that the period test of the takings
    // compares like with like.
    static QString ShiftTimeText(const QDateTime &value);

    // Fills the figures (runs once, when the dialog is first shown).
    void FormShow();
    void btnOKClick();

    QTabWidget *PageControl1 = nullptr;
    QLabel *lblBeginTime = nullptr;
    QLabel *lblEndTime = nullptr;
    QLabel *lblLastPrice = nullptr; // 前班余结
    QLabel *lblIncome = nullptr;    // 现金收入
    QLabel *lblTotal = nullptr;     // 营业款总额
    QLabel *lblHandOver = nullptr;  // 交接总额
    QLineEdit *edtAccept = nullptr; // 上交营业款
    QLineEdit *edtSend = nullptr;   // 下放营业款
    QLabel *lblWorker = nullptr;    // 交班员工
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    bool figureTyped(QLineEdit *edit, const QString &caption);
    QString insertStatement() const;

    TData &m_data;
    QString m_userName;
    bool m_shown = false;
};
