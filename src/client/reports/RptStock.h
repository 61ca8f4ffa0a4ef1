#pragma once

#include "client/reports/RptModal.h"

class QCheckBox;
class QPushButton;

// 库存总帐: per item the opening balance, the receipts and issues of the
// period and the closing balance. "计算成本价格" sets every requisition's
// total to its lines at their current prices. A double-click opens the
// item's 库存明细帐.
class TFrmRPTCkkcHz : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRPTCkkcHz(TWorkspace &workspace, QWidget *parent = nullptr);

    QPushButton *btnCalcCost = nullptr; // 计算成本价格

    void Run() override;
    void StyleCell(int row, const QString &field, CellStyle &style) override;
    void GridDoubleClicked(int row) override;
    // The requisition totals in one server transaction, then "重新计算成本成功！".
    void CalcCostExecute();
};

// 库存明细帐: per item its row, the opening balance "期初结存", the ledger
// rows of the period with the running balance, and "期末结存". A movement
// row opens its bill.
class TFrmRPTCkMx : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRPTCkMx(TWorkspace &workspace, QWidget *parent = nullptr);

    QCheckBox *chkMovedOnly = nullptr; // 只显示本期有入库出库的数据

    void Run() override;
    void StyleCell(int row, const QString &field, CellStyle &style) override;
    void GridDoubleClicked(int row) override;
};

// 库存报警明细表: items with a minimum whose stock is below it (red) or
// above their maximum (blue).
class TFrmRPTCkkcBj : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRPTCkkcBj(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
    void StyleCell(int row, const QString &field, CellStyle &style) override;
    void GridDoubleClicked(int row) override;
};
