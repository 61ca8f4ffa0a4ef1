#pragma once

#include "client/bills/StockKind.h"

// The warehouse transfer "仓库调拨单" (CKDBZB / CKDB, rights under mnuCkdb,
// numbers "DB"): items out of the source warehouse (DCCID) into the
// destination (DRCID). Its kind is "ckdb" when created and "CKDB" from the
// transfer list; the two are told apart case-sensitively: only "CKDB" marks
// a new bill's DBTYPE, and only "ckdb" hides the toolbar's "其他". Every
// transfer is stored and posted with a code: "CKDB" when it has none.
class TfrmStockdb : public TfrmStockKind
{
    Q_OBJECT
public:
    TfrmStockdb(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    static QString LineStatement(qint64 headerId);

    void SetBillKind(const QString &kind) override;

    DBLookupCombo *cmbDCC = nullptr; // 调出仓
    DBLookupCombo *cmbDRC = nullptr; // 调入仓
    DBButtonEdit *edtJSR = nullptr;  // 经手人
    DBEdit *edtBZ = nullptr;         // 备  注

    void FormShow() override;
    void ZbOnNewRecord(DataSet &dataSet) override;
    // After the generic checks: the two warehouses must differ; a bill
    // without a transfer code is stored with "CKDB".
    void ZbBeforePost(DataSet &dataSet) override;

protected:
    QString LineQuery(qint64 headerId) const override { return LineStatement(headerId); }
};
