#pragma once

#include "client/masterdata/TreeModelFrm.h"
#include "client/ui/FrmRoot.h"

class DBCheckBox;
class DBEdit;
class QLineEdit;
class QPushButton;
class TSystemFunctionRight;

// The item categories (table Pub_ItemType) as a tree window: "货品类别". The
// categories a user's group may not see are left out.
class TItemTypeFrm : public TTreeModelFrm
{
    Q_OBJECT
public:
    TItemTypeFrm(TData &data, TSystemFunctionRight &rights, QWidget *parent = nullptr);

    DataSet *ItemType = nullptr;  // the window's own dataset on provider "pItemType"
    DBEdit *edTypeCode = nullptr; // "类型代码"
    DBEdit *edTypeName = nullptr; // "类型名称"
    DBCheckBox *cbZT = nullptr;   // "非使用中"

protected:
    void InitNewRecord(QTreeWidgetItem *parentNode) override;
    void CheckBeforePost() override;
};

// The quick category dialog of the item list's tree: one name box.
class TfrmItemTypeEdit : public TFrmRoot
{
    Q_OBJECT
public:
    // mode "I" adds, "E" renames.
    TfrmItemTypeEdit(const QString &mode, const QString &name, QWidget *parent = nullptr);

    QString Mode;
    QLineEdit *edName = nullptr;      // "名称："
    QPushButton *btnOk = nullptr;     // "确定(&O)"
    QPushButton *btnCancel = nullptr; // "取消(&C)"
    QString Name() const;

    // A blank name is refused as the category window refuses it; the
    // dialog stays open.
    void accept() override;
};
