#pragma once

#include "client/bills/StockKind.h"

// The stock count "盘点单" and, in the kind "KCTZ", the stock adjustment
// "库存调整单" (KCPDZB / KCPD, rights under mnuKcpd, numbers "PD"). The count
// shows the book quantity of each line beside the counted one and posts the
// difference; the adjustment posts the line quantity.
class TFrmpd : public TfrmStockKind
{
    Q_OBJECT
public:
    TFrmpd(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    static QString LineStatement(qint64 headerId);

    // "KCPD" (the count) or "KCTZ" (the adjustment): the caption, the
    // warehouse label and the book-quantity column follow it.
    void SetBillKind(const QString &kind) override;

    DBLookupCombo *cmbCK = nullptr; // 盘点仓 / 仓  库
    DBButtonEdit *edtJSR = nullptr; // 经手人
    DBEdit *edtBZ = nullptr;        // 备注

    void FormShow() override;
    void ZbOnNewRecord(DataSet &dataSet) override;

protected:
    QString LineQuery(qint64 headerId) const override { return LineStatement(headerId); }
};
