#pragma once

#include "client/masterdata/GridDialogs.h"
#include "client/ui/FrmRoot.h"

#include <QString>

class DataSet;
class DataSource;
class DBTreeView;
class DBButtonEdit;
class DBCheckBox;
class DBEdit;
class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QWidget;
class TData;
class TDBGridEh;

// The window of the master data that forms a tree through a parent code
// (item categories, areas, departments, the dictionary): the tree of the
// records on the left, on the right the list "列表" and the form "详细资料",
// edited in place through the window's own toolbar. A kind makes its dataset,
// binds dsMast to it, sets the tree's fields, the grid's columns and the
// form's boxes, and fills in the settings below; the editing rules run here.
class TTreeModelFrm : public TFrmVxBase
{
    Q_OBJECT
    // Read by whoever showed the window modally: true once a pick ended it.
    Q_PROPERTY(bool Selected MEMBER Selected)
public:
    explicit TTreeModelFrm(TData &data, QWidget *parent = nullptr);
    ~TTreeModelFrm() override;

    TData &Data() const { return m_data; }
    DataSet *MastDataSet() const;

    // Components
    DBTreeView *stDBTree1 = nullptr;
    QTabWidget *RzPageTree = nullptr;
    QWidget *TabSheetLB = nullptr; // "列表"
    QWidget *TabSheetZL = nullptr; // "详细资料": the kind puts its boxes here
    TDBGridEh *DBGrid1 = nullptr;
    QToolBar *ToolBar = nullptr;
    DataSource *dsMast = nullptr;
    QAction *acModify = nullptr, *acInsert = nullptr, *acSave = nullptr, *asCancelDS = nullptr,
            *acDelete = nullptr, *acSearch = nullptr, *acAll = nullptr, *acPrint = nullptr,
            *acExportExcel = nullptr, *acExportSql = nullptr, *aSelectExit = nullptr,
            *acReturn = nullptr, *acPrior = nullptr;
    QToolButton *btnExport = nullptr; // "数据导出"
    QMenu *mnuExport = nullptr;

    // Window properties
    QString TableName; // the tree's table: new keys, the SQL-text export
    bool SelectMode = false;
    bool Selected = false;
    QString SelectedID, SelectedName;
    QString RememberedKey() const { return m_rememberedKey; }

    // Settings of the kind
    QString KeyField;  // "ID", "ItemType"
    QString NameField; // "MC", "TypeName"
    QString ParentField = QStringLiteral("ParentCode");
    QString ParentNameField = QStringLiteral("ParentName");
    QString ClashSQL;          // "select ID from Dq where 1=1 and ID =  "
    QString ClashMessage;      // "已有同名类型代码，请重新设置代码"
    QString RootKey;           // a key that cannot be deleted ("1"), empty for none
    QString ReferenceKind;     // the reference check before a delete ("DQ")
    QString PickerName;        // the parent picker's tree ("Dq")
    QWidget *KeyBox = nullptr; // the code box (focused on clashes and failed saves)
    QWidget *NameBox = nullptr;
    DBButtonEdit *ParentBox = nullptr; // opens the parent picker

    void SetSelectMode(bool selectMode);
    bool IsEditing() const;

    // The toolbar's commands (the actions run them).
    void Modify();
    void InsertRecord();
    bool Save();
    void CancelEdit();
    bool DeleteRecord();
    void Print();
    void ExportExcel();
    bool ExportSqlTextCheck(); // the messages before the SQL-text export
    // "导出为SQL文本": the script of the whole table TableName; false when
    // nothing was written.
    bool ExportSqlText();
    void SelectExit();
    bool Return();
    void PriorRecord();
    // The parent picker over the kind's tree for the record being edited;
    // on a pick the record takes the new parent.
    bool ChooseParent();

    // The find and filter dialogs of 查找 and 过滤, the same ones the list
    // windows use (GridDialogs.h); they run only over an open dataset.
    using GridDialog = GridDialogs::GridDialog;
    static void SetFindDialog(GridDialog dialog);
    static void SetFilterDialog(GridDialog dialog);

    // A required value of a tree record: blank (spaces only) gives
    // "字段 [label] 不能为空！" and false.
    static bool CheckFilled(const QString &value, const QString &label);
    void Search();
    void FilterRows();

    // What is shown: browsing state (增加, 删除, … enabled) or editing state
    // (保存, 取消 enabled).
    void UpdateToolbar();

protected:
    // The usual detail page of a tree kind: the code and name boxes, the
    // parent box that opens the picker and the "非使用中" check box, with the
    // same four grid columns; sets KeyBox, NameBox and ParentBox.
    struct DetailBoxes
    {
        DBEdit *key = nullptr;
        DBEdit *name = nullptr;
        DBCheckBox *notInUse = nullptr;
    };
    DetailBoxes BuildDetailPage(const QString &keyField,
                                const QString &keyLabel,
                                const QString &nameField,
                                const QString &nameLabel,
                                const QString &parentLabel,
                                int nameWidth);

    // Kind hooks, in slot order
    virtual void GetSearchModalValue() {}
    virtual void LocateGridRecord(QTreeWidgetItem *node);
    virtual void TreeDataSetChanged() {}
    // The new record's defaults: ZT false, the parent from the selected node,
    // the key from the table's largest key plus one.
    virtual void InitNewRecord(QTreeWidgetItem *parentNode);
    // Checks before a post; Abort() refuses it.
    virtual void CheckBeforePost();
    // Checks before a delete; false refuses it (the user has been told).
    virtual bool CheckBeforeDelete();
    // The key a new record gets.
    virtual QVariant NewKey();

    // Install the dataset's handlers and run the show steps; a kind calls it
    // once its dataset is bound to dsMast (at the end of its constructor).
    void SetUpDataSet();
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void afterPost();
    void afterDelete();
    void focusBox(QWidget *box);
    void closeWindow();

    TData &m_data;
    QString m_rememberedKey;
    bool m_shown = false;
    bool m_applyFailed = false;
    bool m_inInsert = false;
};

// Picks a node of one of the trees: the parent of a record (with the record's
// key excluded: it and its descendants cannot be picked, root allowed) or a
// node for something else (no excluded key: the root cannot be picked).
class TSearchModalFrm : public TFrmRoot
{
    Q_OBJECT
public:
    explicit TSearchModalFrm(TData &data, QWidget *parent = nullptr);
    ~TSearchModalFrm() override;

    // treeName, without regard to case: "itemtype", "dq", "depart"; any
    // other gives the defaults (item categories).
    void SetUp(const QString &treeName, const QString &excludedKey);

    QString PickedKey() const { return m_pickedKey; }
    QString PickedName() const { return m_pickedName; }

    DBTreeView *Tree = nullptr;
    QPushButton *btnOk = nullptr;     // "选中退出"
    QPushButton *btnCancel = nullptr; // "取消(&C)"
    DataSet *TreeDataSet() const { return m_dataSet; }

    // "选中退出": takes the selected node; false (and the dialog stays) when
    // it may not be picked.
    bool PickSelected();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    TData &m_data;
    DataSet *m_dataSet = nullptr;
    DataSource *m_source = nullptr;
    QString m_excludedKey;
    QString m_pickedKey, m_pickedName;
    bool m_opened = false;
};

// The item-category picker of the item editor: only the root node's option
// set, so expanding a node leaves its siblings open.
class TSearchItemTypeFrm : public TSearchModalFrm
{
    Q_OBJECT
public:
    explicit TSearchItemTypeFrm(TData &data, QWidget *parent = nullptr);
};
