/*
 * Holds the item category tree window and the small name dialog the item list uses to add or
 * rename a category. TItemTypeFrm gives its tree base a dataset over Pub_ItemType and a detail
 * page. It also adds two rules: a new record's TypeCode starts as its ItemType, and a blank
 * TypeCode is refused before posting. TfrmItemTypeEdit is separate and only edits a name; its
 * caller does the writing.
 */
#include "client/masterdata/ItemTypeTree.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"

#include <QAction>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TItemTypeFrm::TItemTypeFrm(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TTreeModelFrm(data, parent)
{
    setObjectName(QStringLiteral("TItemTypeFrm"));
    setWindowTitle(QStringLiteral("货品类别"));
    // These settings tell the tree base which table, key and name columns it edits. They also give
    // the statement and message it uses when a type code clashes with an existing one.
    TableName = QStringLiteral("pub_ItemType");
    KeyField = QStringLiteral("ItemType");
    NameField = QStringLiteral("TypeName");
    ClashSQL = QStringLiteral("select ItemType from pub_ItemType where 1=1 and ItemType =  ");
    ClashMessage = QStringLiteral("已有同名类型代码，请重新设置类型代码");
    ReferenceKind = QStringLiteral("ItemType");
    PickerName = QStringLiteral("itemtype");

    ItemType = new DataSet(this);
    ItemType->setObjectName(QStringLiteral("ItemType"));
    ItemType->SetConnection(&data.cn);
    ItemType->SetProviderName(QStringLiteral("pItemType"));
    // Most fields carry only pfInUpdate. ItemType is also the key and the where-field. ParentName,
    // which comes from the joined parent row, gets no flags at all.
    const ProviderFlags update = pfInUpdate;
    auto add = [this](const char *name,
                      FieldDataType type,
                      int size,
                      const QString &label,
                      ProviderFlags flags) {
        Field *f = ItemType->addField(QLatin1String(name), type, size);
        f->SetProviderFlags(flags);
        if (!label.isEmpty())
            f->SetDisplayLabel(label);
        return f;
    };
    add("ParentName", FieldDataType::String, 50, QStringLiteral("上级类型"), {});
    add("ItemType",
        FieldDataType::Integer,
        0,
        QStringLiteral("类型序号"),
        ProviderFlags(pfInUpdate | pfInWhere | pfInKey));
    add("TypeName", FieldDataType::String, 50, QStringLiteral("类型名称"), update);
    add("ParentCode", FieldDataType::Integer, 0, QString(), update);
    add("ZT", FieldDataType::Boolean, 0, QStringLiteral("非使用中"), update)
        ->SetDisplayFormat(QStringLiteral("√;"));
    add("S1", FieldDataType::String, 50, QString(), update);
    add("S2", FieldDataType::String, 50, QString(), update);
    add("TypeCode", FieldDataType::String, 50, QStringLiteral("类型代码"), update);
    add("F1", FieldDataType::Float, 0, QString(), update);
    add("F2", FieldDataType::Float, 0, QString(), update);
    // The default query joins each category to its parent so ParentName can be shown. A non-empty
    // ItemTypeSQL from the rights replaces it entirely, which keeps out the categories the user's
    // group may not see.
    QString query = QStringLiteral(" SELECT A.TypeName AS ParentName, C.* FROM Pub_ItemType  C "
                                   "LEFT JOIN Pub_ItemType  A ON C.ParentCode=A.ItemType");
    if (!rights.ItemTypeSQL().isEmpty())
        query = rights.ItemTypeSQL();
    ItemType->SetCommandText(query);
    dsMast->SetDataSet(ItemType);

    // The tree is built from the key and parent columns (ItemType under ParentCode) and labelled
    // by TypeName.
    stDBTree1->SetFields(QStringLiteral("ItemType"),
                         QStringLiteral("ParentCode"),
                         QStringLiteral("TypeName"),
                         QStringLiteral("TypeName"));
    const DetailBoxes boxes = BuildDetailPage(QStringLiteral("TypeCode"),
                                              QStringLiteral("类型代码"),
                                              QStringLiteral("TypeName"),
                                              QStringLiteral("类型名称"),
                                              QStringLiteral("上级类型"),
                                              140);
    edTypeCode = boxes.key;
    edTypeName = boxes.name;
    cbZT = boxes.notInUse;

    acExportSql->setVisible(true); // the categories may be exported as SQL text
    // Runs after the dataset and detail boxes exist, because it sets up what was just built.
    SetUpDataSet();
}

void TItemTypeFrm::InitNewRecord(QTreeWidgetItem *parentNode)
{
    // The base fills the record first, so ItemType already has a value. For example, ItemType 12
    // gives a TypeCode of "12".
    TTreeModelFrm::InitNewRecord(parentNode);
    ItemType->FieldByName(QStringLiteral("TypeCode"))
        ->SetAsString(ItemType->FieldByName(QStringLiteral("ItemType"))->AsString());
}

void TItemTypeFrm::CheckBeforePost()
{
    // A code of only spaces counts as blank because it is trimmed. The box is enabled again so the
    // user can type a code. Focus is only set while the window is shown.
    if (ItemType->FieldByName(QStringLiteral("TypeCode"))->AsString().trimmed().isEmpty()) {
        MessageService::instance().warning(QStringLiteral("类型代码不能为空"));
        edTypeCode->setEnabled(true);
        if (isVisible())
            edTypeCode->setFocus();
        Abort();
    }
    // The base's own checks run after the type-code check.
    TTreeModelFrm::CheckBeforePost();
}

// --- the quick dialog

TfrmItemTypeEdit::TfrmItemTypeEdit(const QString &mode, const QString &name, QWidget *parent)
    : TFrmRoot(parent)
    , Mode(mode)
{
    setObjectName(QStringLiteral("frmItemTypeEdit"));
    setWindowTitle(QStringLiteral("编辑商品类型"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    // In mode "I" the passed name is ignored, so the box starts empty.
    if (mode == QLatin1String("E"))
        edName->setText(name);
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("名称："), this));
    row->addWidget(edName);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // OK goes through the overridden accept(), so the name check below runs before the dialog
    // closes.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 100);
}

QString TfrmItemTypeEdit::Name() const
{
    // The text is returned as typed, untrimmed; the caller quotes it into SQL.
    return edName->text();
}

void TfrmItemTypeEdit::accept()
{
    // When CheckFilled fails, the dialog does not close and focus goes back to the box.
    if (!TTreeModelFrm::CheckFilled(Name(), QStringLiteral("类型名称"))) {
        edName->setFocus();
        return;
    }
    TFrmRoot::accept();
}
