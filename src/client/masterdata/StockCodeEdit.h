#pragma once

#include "client/masterdata/ComEdit.h"

class DBLookupCombo;

// The warehouse editor, opened by the warehouse list: 名称 MC, 所属部门 (the
// departments, on BMID), 位置 WZ, 说明 BZ. The name is required and unique,
// and so is the department.
class TfrmStockEdit : public TfrmComEdit
{
    Q_OBJECT
public:
    TfrmStockEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent = nullptr);

    DBEdit *RzDBEdit_Name = nullptr;
    DBLookupCombo *RzDBLookupCombo_BM = nullptr;
    DBEdit *RzDBEdit_WZ = nullptr;
    DBEdit *RzDBEdit_BZ = nullptr;

protected:
    void FormShow() override;
    void sDataChange(Field *field) override;
    void SetDuplicateValue() override;
};
