#pragma once

#include "client/masterdata/TreeModelFrm.h"

class DBCheckBox;
class DBEdit;

// The areas (table DQ) as a tree window: "地区资料".
class TfrmDq : public TTreeModelFrm
{
    Q_OBJECT
public:
    explicit TfrmDq(TData &data, QWidget *parent = nullptr);

    DataSet *dsDq = nullptr;    // the window's own dataset on provider "pDq"
    DBEdit *edID = nullptr;     // "地区代码"
    DBEdit *edMC = nullptr;     // "地区名称"
    DBCheckBox *cbZT = nullptr; // "非使用中"

protected:
    void GetSearchModalValue() override;
};
