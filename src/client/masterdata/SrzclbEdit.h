#pragma once

#include "client/masterdata/ComEdit.h"

class DBRadioGroup;

// The income and expense category editor, opened by the category picker's
// 增加 and 修改: 名称 MC, 类别 (收入类 or 支出类 on SRL, two columns), 说明 BZ.
// The code BH is the new ID in four digits, kept in the hidden ID box; code
// and name are required.
class TfrmSrzclbEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmSrzclbEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent = nullptr);

    DBEdit *RzDBEdit_Name = nullptr;
    DBRadioGroup *RzDBRadioGroup_SRL = nullptr;
    DBEdit *RzDBEdit_BZ = nullptr;

    // The side a new category starts on (true: 收入类). The table holds no
    // category without a side, so a new one always has one; the picker gives
    // its own.
    bool NewIncome = false;

protected:
    void FormShow() override;
    void dsOnNewRecord(DataSet &dataSet) override;
};
