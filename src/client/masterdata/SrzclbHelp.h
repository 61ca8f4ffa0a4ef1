#pragma once

#include "client/masterdata/ComHelp.h"

// The income and expense category picker "选择收支类别": the categories of one
// side (income for the caption "选择收支类别 - 收入类", expense for
// "选择收支类别 - 支出类") by code; "选中退出" copies the chosen code into the
// target (the other-income or expense line's aBH); 增加, 修改 and 删除 keep the
// categories. The search boxes stay hidden; a search text puts the cursor on
// the first code it starts.
class TfrmSrzclbHelp : public TfrmComHelp
{
    Q_OBJECT
public:
    explicit TfrmSrzclbHelp(TData &data, QWidget *parent = nullptr);

    QString SearchText;

    // " SRL = False " for the expense caption, " SRL = True " otherwise.
    QString FilterPart() const;
    QString Statement() const;

    void OpenData() override;
    void FormShow() override;
    // 增加 and 修改 open the category editor on the listed category.
    QDialog *LoadEditForm(const QString &mode) override;
    // A category that other-income or expense lines name is not deleted:
    // those bills would lose the lines (they are read joined to it).
    void btnDelClick() override;
};
