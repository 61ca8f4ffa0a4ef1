#pragma once

#include "client/masterdata/TreeModelFrm.h"

class DBCheckBox;
class DBEdit;
class TSystemFunctionRight;

// The departments (table BM) as a tree window: "部门资料". The tree's root
// shows the company's name; the user sees the departments the user's groups
// may see.
class TDepartFrm : public TTreeModelFrm
{
    Q_OBJECT
public:
    TDepartFrm(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    DataSet *dsBm = nullptr;    // the window's own dataset on provider "pBm"
    DBEdit *edID = nullptr;     // "部门代码"
    DBEdit *edMC = nullptr;     // "部门名称"
    DBCheckBox *cbZT = nullptr; // "非使用中"

protected:
    void GetSearchModalValue() override;
};
