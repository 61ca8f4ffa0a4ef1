#pragma once

#include "client/bills/ComDcrq.h"

#include <QStringList>

class QShortcut;
class QToolButton;
class TfrmComDj;

// A bill list ("…单总表"): the bills of one type over a date range and a
// status, and the door to that type's bill window. The bill window works on
// the list's own header dataset and current row; 打开 opens it for change,
// 查看 read-only. Enter on a row is 打开 while that is enabled, otherwise 查看.
// Ctrl+D deletes the whole bill (lines and header in one server
// transaction) where the list names its tables.
class TfrmComDczb : public TfrmComDcrq
{
    Q_OBJECT
public:
    TfrmComDczb(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    QAction *aView = nullptr; // 查看(&V)
    QToolButton *btnView = nullptr;
    QShortcut *DeleteKey = nullptr;
    // The tables the delete removes from; only lists that delete name them.
    QString ZbTableName;
    QString MxTableName;

    void SetButton() override;
    void aDelExecute() override;
    void aViewExecute();

protected:
    void FormCreate() override;
    void FormShow() override;
    // Opens the bill window of the list's type in the mode: "A"/"I" a new
    // bill, "M" the current bill for change, "V" read-only.
    void LoadEditForm(const QString &mode) override;
    void RowActivated() override;
    void SetEnterKeys() override;
    // The bill window of the list's type, not yet shown; null when none can
    // be made. The stock count and transfer lists give it their kind.
    virtual TfrmComDj *CreateBillWindow() = 0;
    // A window made by its class name through the window registry (the bill
    // kinds register themselves there); null when no such window exists.
    TfrmComDj *CreateRegisteredBillWindow(const QString &windowClass);
    // Runs the statements that remove the current bill in one server
    // transaction, then drops its row from the list without a change record.
    void DeleteCurrentBill(const QStringList &statements);
};

// The bill list with a footer row under its grid; its date panel is always shown.
class TfrmComDclbzb : public TfrmComDczb
{
    Q_OBJECT
public:
    TfrmComDclbzb(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

protected:
    void FormCreate() override;
};
