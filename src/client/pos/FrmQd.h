#pragma once

#include "client/pos/CheckoutDialog.h"

#include <QString>

class TData;
class TDBGridEh;
class QLabel;

// The recall dialog "取单" of the till (F4): every held sale of every
// cashier (BillType "1") in bill-number order, on the data module's scratch
// dataset Tmp. Enter or a double-click on a row, or 确定, picks it; with no
// held sale the dialog closes with Cancel and the till stays as it was.
class TFrmQd : public TCheckoutDialog
{
    Q_OBJECT
public:
    explicit TFrmQd(TData &data, QWidget *parent = nullptr);

    // The statement of the held sales.
    static QString HeldBillsStatement();

    QLabel *lblHint = nullptr;
    TDBGridEh *DBGrid1 = nullptr;

    // The ID of the picked sale, as text; empty until a pick.
    QString BillID() const { return m_billID; }

public Q_SLOTS:
    // Takes the current row's ID: OK with one, Cancel without.
    void Pick();
    void btnOKClick() override { Pick(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TData &m_data;
    QString m_billID;
    bool m_opened = false;
};
