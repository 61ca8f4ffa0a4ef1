#pragma once

#include "client/masterdata/ComJbzl.h"

class QButtonGroup;
class QRadioButton;

// The member levels "会员等级" over the shared dataset VIPLevel, each with
// its discount factor and points range, edited in TfrmVipLevelEdit. Opened
// modally by the member list and the member editor (and by the customer
// editor, captioned as that opener says through Hint).
class TfrmVipLevel : public TfrmComJbzl
{
    Q_OBJECT
public:
    TfrmVipLevel(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    static QString ListStatement();

    // "查看方式：" 使用中 / 非使用中 / 全部: levels have no state of use, so
    // each lists every level.
    QButtonGroup *rgView = nullptr;

public Q_SLOTS:
    void OpenDataSet() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void LoadEditForm(const QString &mode) override;
};
