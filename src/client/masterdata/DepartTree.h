#pragma once

#include "client/masterdata/TreeModelFrm.h"

class DBCheckBox;
class DBEdit;

// The departments (table BM) as a tree window: "部门资料". The tree's root
// shows the company's name; the user sees the departments the user's groups
// may see.
class TDepartFrm : public TTreeModelFrm
{
    Q_OBJECT
public:
    explicit TDepartFrm(TData &data, QWidget *parent = nullptr);

    DataSet *dsBm = nullptr;    // the window's own dataset on provider "pBm"
    DBEdit *edID = nullptr;     // "部门代码"
    DBEdit *edMC = nullptr;     // "部门名称"
    DBCheckBox *cbZT = nullptr; // "非使用中"

    // Makes "TDepartFrm" a window the main menu opens ("部门资料").
    static void RegisterWindow();

protected:
    void GetSearchModalValue() override;
};
