#pragma once

#include "client/bills/ComDj.h"

#include <QDateTime>
#include <QElapsedTimer>

class DBLookupCombo;
class QLabel;
class QLineEdit;
class QPushButton;

// The till "收银台" (LSKDZB / LSKD, rights and layout under mnuLskd, numbers
// "PS"): a bill window driven from the keyboard. The cashier types or scans
// an item code and presses Enter; every Enter adds a line of quantity 1.
// F3 holds the sale, F4 recalls a held one, F5 changes the current line, F6
// discounts the whole bill, F7 and F8 delete a line or the bill, F9 takes the
// payment, saves, audits and posts the sale (with the member's points, in
// one server transaction) and starts the next one; F10 prints the last
// receipt again. Every key but F4 and F10 does nothing while the bill has no
// lines.
//
// A held sale is saved with BillType "1" and neither audited nor posted: it
// is neither paid nor out of the shop until F9 finishes it after a recall.
class TfrmLsOut : public TfrmComDj
{
    Q_OBJECT
public:
    TfrmLsOut(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    // Set by the retail bill list: the bill is only looked at.
    bool FView = false;

    // The header of the sale with this ID, with its member, customer and warehouse names.
    static QString HeaderStatement(qint64 id);
    // Its lines with their items' code, name, unit and size.
    static QString LineStatement(qint64 id);
    // The item whose code is exactly code.
    static QString ItemStatement(const QString &code);

    // --- the header strip
    QLabel *lblVIPName = nullptr;
    QPushButton *btnVIP = nullptr;
    DBLookupCombo *cmbCK = nullptr;
    // --- the bottom strip
    QFrame *PanelCode = nullptr;
    QLineEdit *edtCode = nullptr;
    QPushButton *btnCodeHelp = nullptr; // the code box's ellipsis: the item picker
    QPushButton *btnCash2 = nullptr;    // 收款F9
    QLabel *lblTotal = nullptr;
    // --- the right strip
    QFrame *PanelRight = nullptr;
    QPushButton *btnLock = nullptr, *btnHold = nullptr, *btnRecall = nullptr,
                *btnModifyLine = nullptr, *btnDiscount = nullptr, *btnDeleteLine = nullptr,
                *btnDeleteBill = nullptr, *btnCash = nullptr, *btnReprint = nullptr;

    // The discount factor new lines take: the company's default, or the member's.
    double CurrentDiscount() const { return m_discount; }
    QString TotalText() const;

    // Loads the sale with this ID; 0 empties the window.
    void LoadBill(qint64 id);
    // Adds one line of the item with this code (starting a sale when none is on screen).
    void AddItem(const QString &code);
    void ChooseVip();
    void HoldBill();     // F3
    void RecallBill();   // F4
    void ModifyLine();   // F5
    void DiscountBill(); // F6
    void DeleteLine();   // F7
    void DeleteBill();   // F8
    void TakePayment();  // F9
    // F10: the last receipt again, from print.text; also without a bill.
    void ReprintReceipt();
    void RefreshTotal();

    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
    void ZbOnNewRecord(DataSet &dataSet) override;
    void sMxDataChange(Field *field) override;

protected:
    QString LineQuery(qint64 headerId) const override;
    // The server's time the sale began at, moved on by this computer's clock
    // since: a scan asks the server nothing for its line's RECID.
    QDateTime LineStampTime() const override;

private:
    void buildStrips();
    void buildColumns();
    void openItemPicker();
    bool hasLines() const;
    // F3's save of a held sale (not audited) and the empty window after it.
    bool hold();
    void clearStoredSale();
    void backToCode();

    double m_discount = 1;
    QDateTime m_saleStart; // the server's date-time when the sale on screen began
    QElapsedTimer m_saleClock;
};
