#pragma once

#include "client/masterdata/ComHelp.h"

// The income and expense category picker "选择收支类别": the categories of one
// side (income for the caption "选择收支类别 - 收入类", expense for
// "选择收支类别 - 支出类") by code; "选中退出" copies the chosen code into the
// target (the other-income or expense line's aBH). The search boxes stay
// hidden; a search text puts the cursor on the first code it starts.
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
};
