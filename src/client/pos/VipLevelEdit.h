#pragma once

#include "client/masterdata/ComEdit.h"

// The member-level editor "会员等级": name (required, unique), discount
// factor and the points range. A new level takes the next key.
class TfrmVipLevelEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmVipLevelEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent = nullptr);

    DBEdit *RzDBEdit_Name = nullptr; // LevelName
    DBEdit *RzDBEdit_ZK = nullptr;
    DBEdit *RzDBEdit_MinJF = nullptr;
    DBEdit *RzDBEdit_MaxJF = nullptr;

protected:
    void FormShow() override;
    void SetDuplicateValue() override;
};
