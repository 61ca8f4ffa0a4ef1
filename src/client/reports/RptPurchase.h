#pragma once

#include "client/reports/RptModal.h"

// 货品采购汇总表: the purchase receipts of the period per item. A
// double-click opens the item's receipt lines in 货品采购明细表.
class TFrmRptCGHZ : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRptCGHZ(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
    void GridDoubleClicked(int row) override;
};

// 采购明细表: the purchase receipt lines of the period. With the title
// "货品采购明细表" it is that report: ordered by item and date, the item's
// columns first.
class TFrmRptCGMX : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRptCGMX(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
    void SetBillType(const QString &title) override;

private:
    void makeColumns(bool itemFirst);

    QString m_ordering; // " order by BH,RQ" for the item's report
};
