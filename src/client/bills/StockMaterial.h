#pragma once

#include "client/bills/StockKind.h"

// The bills that take items out of or bring them into one warehouse for
// production: the requisition "领料单" (LLZB / LL, numbers "LL"), the material
// return "退料单" (TLZB / TL, "TL") and the product receipt "产品进仓单"
// (CPJCZB / CPJC, "CP").

class TfrmStockLl : public TfrmStockKind
{
    Q_OBJECT
public:
    TfrmStockLl(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    static QString LineStatement(qint64 headerId);

    DBLookupCombo *cmbCK = nullptr; // 领用仓
    DBButtonEdit *edtJSR = nullptr; // 领用人
    DBEdit *edtBZ = nullptr;        // 备注

    void FormShow() override;
    void ZbOnNewRecord(DataSet &dataSet) override;

protected:
    QString LineQuery(qint64 headerId) const override { return LineStatement(headerId); }
    // The receiver with the department: YGID, JSR, BMID and aBMMC.
    void ApplyEmployee(DataSet &header, const TfrmEemployee &picker) override;
};

class TfrmStockTl : public TfrmStockKind
{
    Q_OBJECT
public:
    TfrmStockTl(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    static QString LineStatement(qint64 headerId);

    DBLookupCombo *cmbCK = nullptr; // 退料仓
    DBButtonEdit *edtJSR = nullptr; // 退料人
    DBEdit *edtBZ = nullptr;        // 备注

    void FormShow() override;
    // "选择单据": the lines of audited requisitions.
    void aReferExecute() override;

protected:
    QString LineQuery(qint64 headerId) const override { return LineStatement(headerId); }
    // The returner's name only.
    void ApplyEmployee(DataSet &header, const TfrmEemployee &picker) override;
    // An employee code typed as the returner becomes the employee's name.
    void sZbDataChange(Field *field) override;

private:
    bool m_namingReturner = false;
};

class TfrmProductIn : public TfrmStockKind
{
    Q_OBJECT
public:
    TfrmProductIn(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);
    static QString LineStatement(qint64 headerId);

    DBLookupCombo *cmbCK = nullptr; // 货品仓
    DBButtonEdit *edtJSR = nullptr; // 经手人
    DBEdit *edtBZ = nullptr;        // 备注
    DBEdit *edtPH = nullptr;        // 批号

    void FormShow() override;
    void ZbOnNewRecord(DataSet &dataSet) override;

protected:
    QString LineQuery(qint64 headerId) const override { return LineStatement(headerId); }
    // YGID and JSR as picked.
    void ApplyEmployee(DataSet &header, const TfrmEemployee &picker) override;
};
