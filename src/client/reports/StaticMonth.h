#pragma once

#include "client/reports/RptModal.h"

class QComboBox;
class QLineEdit;

// The monthly purchase analysis "年采购量分析" ("年分析" until its title is
// set): for one year the purchase amount of every item, supplier or
// salesman month by month ("金额|一月" … "金额|十二月") and the year's total
// ("金额|总金额"). Instead of the date range its panel has the year, set to
// the current year each time the window becomes active, and what to analyse.
// 统计 fills the work table on the server (StaticMonthSql) and shows it, in
// one server transaction.
class TFrm_Static_Month : public TFrmRptModal
{
    Q_OBJECT
public:
    explicit TFrm_Static_Month(TWorkspace &workspace, QWidget *parent = nullptr);

    QLineEdit *edtYear = nullptr;    // 年    份：
    QComboBox *cbbContent = nullptr; // 分析内容：货品, 供应商, 业务员

    // The caption becomes the title; the contents are listed with 货品 chosen.
    // Nothing is run.
    void SetBillType(const QString &title) override;
    // 统计. A year that is not a number is refused with a message; a
    // statement the server refuses is told and the grid keeps its rows.
    void Run() override;

    // The window became active: the year goes back to the current one.
    void Activated();
};
