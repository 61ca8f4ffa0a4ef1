#pragma once

#include "client/bills/StockKind.h"

// The other stock change "其它库存变动" (QTKCBDZB / QTKCBD, rights under
// mnuQtkcbd, numbers "QB"): items in or out of one warehouse for a change
// type of the user's list; the type's flag RKL says which way (CRLX 2 in,
// 1 out) and reaches every line.
class TfrmQtkcbd : public TfrmStockKind
{
    Q_OBJECT
public:
    TfrmQtkcbd(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    static QString LineStatement(qint64 headerId);

    DBLookupCombo *cmbQTKCBDLX = nullptr; // 库存变动类型
    DBEdit *edtCRLX = nullptr;            // 出入仓库类型 (read-only)
    DBLookupCombo *cmbCK = nullptr;       // 变动仓库
    DBEdit *edtXGXX = nullptr;            // 备注

    void FormShow() override;
    // Refuses a bill without a change type before the save starts.
    void aSaveExecute() override;

protected:
    QString LineQuery(qint64 headerId) const override { return LineStatement(headerId); }
    // The chosen change type names itself and sets the direction.
    void sZbDataChange(Field *field) override;
};
