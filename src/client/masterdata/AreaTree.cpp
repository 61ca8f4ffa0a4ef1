/*
 * Configures the generic tree master-data window for the areas kept in table DQ. The base class is
 * given the table, key and name columns, the clash query and message, the root key and the
 * reference and picker names. The window gets its own dataset on provider pDq, whose field
 * definitions are copied from the data module's shared Dq dataset. That dataset reads each area
 * with its parent's name and feeds the master data source and the tree. A detail page supplies the
 * code, name and not-in-use boxes, and SetUpDataSet runs last, after all of this is in place.
 */
#include "client/masterdata/AreaTree.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"

TfrmDq::TfrmDq(TData &data, QWidget *parent)
    : TTreeModelFrm(data, parent)
{
    setObjectName(QStringLiteral("TfrmDq"));
    setWindowTitle(QStringLiteral("地区资料"));
    TableName = QStringLiteral("dq");
    KeyField = QStringLiteral("ID");
    NameField = QStringLiteral("MC");
    ClashSQL = QStringLiteral("select ID from Dq where 1=1 and ID =  ");
    ClashMessage = QStringLiteral("已有同名类型代码，请重新设置代码");
    RootKey = QStringLiteral("1");
    ReferenceKind = QStringLiteral("DQ");
    PickerName = QStringLiteral("Dq");

    // The fields of the shared areas dataset; the parent's name is read from
    // the parent record, so a moved area shows its new parent after a reopen.
    dsDq = new DataSet(this);
    dsDq->setObjectName(QStringLiteral("Dq"));
    dsDq->SetConnection(&data.cn);
    dsDq->SetProviderName(QStringLiteral("pDq"));
    if (DataSet *shared = data.dataSet(QStringLiteral("Dq"))) {
        // Each field is recreated with the shared one's name, type, size, kind and provider flags.
        // When the data module has no Dq dataset, no fields are added here.
        for (Field *f : shared->Fields()) {
            Field *mine = dsDq->addField(f->FieldName(), f->DataType(), f->Size(), f->Kind());
            mine->SetProviderFlags(f->ProviderFlags());
        }
    }
    dsDq->FieldByName(QStringLiteral("ID"))->SetDisplayLabel(QStringLiteral("地区代码"));
    dsDq->FieldByName(QStringLiteral("MC"))->SetDisplayLabel(QStringLiteral("地区名称"));
    dsDq->FieldByName(QStringLiteral("ParentName"))->SetDisplayLabel(QStringLiteral("上级地区"));
    dsDq->FieldByName(QStringLiteral("ZT"))->SetDisplayLabel(QStringLiteral("非使用中"));
    dsDq->FieldByName(QStringLiteral("ZT"))->SetDisplayFormat(QStringLiteral("√;"));
    // The LEFT JOIN keeps areas whose ParentCode matches no ID, such as the top level; their
    // ParentName comes back null.
    dsDq->SetCommandText(QStringLiteral(
        "SELECT C.ID, C.ParentCode, C.MC, C.ZT, C.S1, C.S2, C.F1, C.F2, A.MC AS ParentName "
        "FROM DQ C LEFT JOIN DQ A ON C.ParentCode=A.ID"));
    dsMast->SetDataSet(dsDq);

    // The column names given here must be among those the command text selects.
    stDBTree1->SetFields(QStringLiteral("ID"),
                         QStringLiteral("ParentCode"),
                         QStringLiteral("MC"),
                         QStringLiteral("MC"));
    const DetailBoxes boxes = BuildDetailPage(QStringLiteral("ID"),
                                              QStringLiteral("地区代码"),
                                              QStringLiteral("MC"),
                                              QStringLiteral("地区名称"),
                                              QStringLiteral("上级地区"),
                                              140);
    edID = boxes.key;
    edMC = boxes.name;
    cbZT = boxes.notInUse;

    SetUpDataSet();
}

void TfrmDq::GetSearchModalValue()
{
    // The name of the area currently selected in dsDq is handed back as SelectedName.
    SelectedName = dsDq->FieldByName(QStringLiteral("MC"))->AsString();
}
