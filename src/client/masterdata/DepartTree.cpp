/*
 * Shows departments (table BM) as a tree. The constructor fills the base class's settings: table,
 * key and name fields, the duplicate-code query and message, root key, reference kind and picker
 * name. It builds the window's own dataset dsBm with the shared Bm set's field layout, limited by
 * the rights' department query, and binds it as the master set. It then configures the tree and
 * detail page and calls SetUpDataSet last. GetSearchModalValue copies the current department's
 * code and name.
 */
#include "client/masterdata/DepartTree.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"

TDepartFrm::TDepartFrm(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TTreeModelFrm(data, parent)
{
    setObjectName(QStringLiteral("TDepartFrm"));
    setWindowTitle(QStringLiteral("部门资料"));
    TableName = QStringLiteral("bm");
    KeyField = QStringLiteral("ID");
    NameField = QStringLiteral("MC");
    // The text ends at "ID =  ", so a code appended to it completes the duplicate check.
    ClashSQL = QStringLiteral("select ID from BM where 1=1 and ID =  ");
    ClashMessage = QStringLiteral("已有同名类型代码，请重新设置部门代码");
    RootKey = QStringLiteral("1");
    ReferenceKind = QStringLiteral("DEPT");
    PickerName = QStringLiteral("Depart");

    dsBm = new DataSet(this);
    dsBm->setObjectName(QStringLiteral("Bm"));
    dsBm->SetConnection(&data.cn);
    dsBm->SetProviderName(QStringLiteral("pBm"));
    // A department is found by its key alone: the parent's name the list
    // shows comes from the parent record and need not match the one stored
    // with the department, which the window writes back.
    if (DataSet *shared = data.dataSet(QStringLiteral("Bm"))) {
        // Each field of the shared Bm set is copied by name, type, size and kind. If that set does
        // not exist, dsBm gets no fields here.
        for (Field *f : shared->Fields()) {
            Field *mine = dsBm->addField(f->FieldName(), f->DataType(), f->Size(), f->Kind());
            // The shared field's provider flags are kept; only the where/key bits change. ID gains
            // pfInWhere and pfInKey, and every other field loses pfInWhere.
            ProviderFlags flags = f->ProviderFlags();
            if (f->FieldName().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                flags |= pfInWhere | pfInKey;
            else
                flags &= ~ProviderFlags(pfInWhere);
            mine->SetProviderFlags(flags);
        }
    }
    dsBm->FieldByName(QStringLiteral("ID"))->SetDisplayLabel(QStringLiteral("部门代码"));
    dsBm->FieldByName(QStringLiteral("MC"))->SetDisplayLabel(QStringLiteral("部门名称"));
    dsBm->FieldByName(QStringLiteral("ParentName"))->SetDisplayLabel(QStringLiteral("上级部门"));
    dsBm->FieldByName(QStringLiteral("ZT"))->SetDisplayLabel(QStringLiteral("非使用中"));
    dsBm->FieldByName(QStringLiteral("ZT"))->SetDisplayFormat(QStringLiteral("√;"));
    // The departments the user's groups may see.
    dsBm->SetCommandText(rights.DeptSQL());
    // Binding dsMast to dsBm is what makes the base window's views show this dataset.
    dsMast->SetDataSet(dsBm);

    stDBTree1->SetFields(QStringLiteral("ID"),
                         QStringLiteral("ParentCode"),
                         QStringLiteral("MC"),
                         QStringLiteral("MC"));
    // The root keeps its default caption when the company name is empty.
    const QString company = rights.CompanyName();
    if (!company.isEmpty())
        stDBTree1->SetRootCaption(company);
    const DetailBoxes boxes = BuildDetailPage(QStringLiteral("ID"),
                                              QStringLiteral("部门代码"),
                                              QStringLiteral("MC"),
                                              QStringLiteral("部门名称"),
                                              QStringLiteral("上级部门"),
                                              160);
    // The three boxes the detail page built are kept in the public fields.
    edID = boxes.key;
    edMC = boxes.name;
    cbZT = boxes.notInUse;

    // Called last, once fields, query and source are set.
    SetUpDataSet();
}

// Reads the current row of dsBm without checking whether it is open or empty.
void TDepartFrm::GetSearchModalValue()
{
    SelectedID = dsBm->FieldByName(QStringLiteral("ID"))->AsString();
    SelectedName = dsBm->FieldByName(QStringLiteral("MC"))->AsString();
}
