#pragma once

#include "client/bills/ComDj.h"

class DBButtonEdit;
class DBComboBox;
class DBEdit;
class DBLookupCombo;
class DBNumberEdit;

// The purchase receipt "采购入库单" (CGSHZB / CGSH, rights and layout under
// mnuCgsh, numbers "CS"): the supplier, warehouse, salesman, invoice and
// payment fields above the received lines.
class TfrmPurIn : public TfrmComDj
{
    Q_OBJECT
public:
    TfrmPurIn(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    // The lines of the receipt whose header ID is given, with their items'
    // code, name, unit, size, costing method and category.
    static QString LineStatement(qint64 headerId);

    // --- the header panel
    DBButtonEdit *edtGYSMC = nullptr;  // 供 应 商
    DBLookupCombo *cmbCK = nullptr;    // 进货仓
    DBButtonEdit *edtYWY = nullptr;    // 业务员
    DBComboBox *cmbFPLX = nullptr;     // 发票类型
    DBEdit *edtPH = nullptr;           // 发票号码
    DBNumberEdit *edtFKQX = nullptr;   // 付款期限
    DBNumberEdit *edtXFJE = nullptr;   // 现付金额
    DBLookupCombo *cmbSFKFS = nullptr; // 结算方式
    DBLookupCombo *cmbZH = nullptr;    // 付款账户
    DBNumberEdit *edtNZK = nullptr;    // 折扣
    DBEdit *edtBZ = nullptr;           // 摘要
    DBNumberEdit *edtYFJE = nullptr;   // 已结算金额 (hidden)

    // The pickers of the supplier and the salesman.
    void PickSupplier();
    void PickSalesman();

    void FormShow() override;
    // "选择单据": the open lines of the supplier's audited purchase orders.
    void aReferExecute() override;

protected:
    QString LineQuery(qint64 headerId) const override;

private:
    void buildHeaderPanel();
    void buildColumns();
};
