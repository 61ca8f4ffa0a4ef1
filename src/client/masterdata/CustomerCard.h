#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TData;

// The customer card "客户资料" that bill windows show for the customer of a
// bill: full name, address, telephone, tax number, bank and account, read
// from the server when it is shown. Registered with the window factory as
// "TfrmKhXx" (a dialog); the opener sets the customer's ID in the property
// "CustomerID" before showing it. "关闭" (the default button) or Esc closes it.
class TfrmKhXx : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(qlonglong CustomerID MEMBER CustomerID)
public:
    explicit TfrmKhXx(TData &data, QWidget *parent = nullptr);

    qlonglong CustomerID = 0;

    // The captions and, beside each, the customer's value (read-only, so it
    // can be copied).
    QLabel *lblQC = nullptr, *lblDZ = nullptr, *lblDH = nullptr, *lblNSH = nullptr,
           *lblKHYH = nullptr, *lblYHZH = nullptr;
    QLineEdit *edtQC = nullptr, *edtDZ = nullptr, *edtDH = nullptr, *edtNSH = nullptr,
              *edtKHYH = nullptr, *edtYHZH = nullptr;
    QPushButton *btnClose = nullptr;

    // Reads the customer CustomerID into the boxes; empty boxes when there is
    // no such customer.
    void ReadCustomer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TData &m_data;
};
