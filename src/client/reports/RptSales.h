#pragma once

#include "client/reports/RptModal.h"

// 销售毛利汇总表: per customer the sales of the period, their cost and
// margin. A double-click opens 销售毛利明细表 for that one customer.
class TFrmRptXSMLHZ : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRptXSMLHZ(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
    void GridDoubleClicked(int row) override;
};

// 销售毛利明细表: the sales lines of the period with cost and margin; a
// double-click opens the bill.
class TFrmRptXSMLMX : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRptXSMLMX(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
};

// 会员消费明细表: the retail lines of the period sold to members (never to
// the walk-in record), at the item's current purchase price as cost.
class TFrmRptXSVIPMX : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrmRptXSVIPMX(TWorkspace &workspace, QWidget *parent = nullptr);

    void Run() override;
    void GridDoubleClicked(int row) override;
};
