/*
 * Implements the warehouse list over table CK. The grid is bound to the shared "sCk" source, and
 * FormCreate names the table before the base setup runs. OpenDataSet puts the user's warehouse
 * source from the rights object into a select joined to BM, which supplies each department name.
 * Deleting asks CheckReferences about kind "CK" first, and editing opens TfrmStockEdit on the list
 * dataset.
 */
#include "client/masterdata/StockCode.h"

#include "client/data/DataModule.h"
#include "client/data/ReferenceCheck.h"
#include "client/masterdata/StockCodeEdit.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"

TfrmStockCode::TfrmStockCode(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComJbzl(data, rights, parent)
{
    setObjectName(QStringLiteral("frmStockCode"));
    setWindowTitle(QStringLiteral("仓库资料"));
    Panel1->hide(); // no search row
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("sCk")));
    DBGrid1->AddColumn(QStringLiteral("ID"), QStringLiteral("序号"), 60);
    DBGrid1->AddColumn(QStringLiteral("MC"), QStringLiteral("名称"), 160);
    DBGrid1->AddColumn(QStringLiteral("bmmc"), QStringLiteral("所属部门"), 160);
    DBGrid1->AddColumn(QStringLiteral("WZ"), QStringLiteral("位置"), 200);
    DBGrid1->AddColumn(QStringLiteral("BZ"), QStringLiteral("说明"), 200);
}

void TfrmStockCode::FormCreate()
{
    // TableName is set before the base FormCreate runs, so the base setup sees "CK".
    TableName = QStringLiteral("CK");
    TfrmComJbzl::FormCreate();
}

void TfrmStockCode::OpenDataSet()
{
    // Without a list dataset nothing is opened, not even through the base.
    if (!ListDataSet)
        return;
    const QString source = Rights().WarehouseSource();
    // The select and the join refer to the alias c. The text that WarehouseSource returns must
    // therefore bring in the warehouses under that alias, and bmmc is the department name, or null
    // when BMID has no match.
    ListDataSet->SetCommandText(QStringLiteral(" select b.mc as bmmc,c.* from ") + source
                                + QStringLiteral("  left join BM B on c.bmid=b.id"));
    TfrmComJbzl::OpenDataSet();
}

void TfrmStockCode::LoadEditForm(const QString &mode)
{
    // The editor is created before the base LoadEditForm, which then finds it in EditForm.
    EditForm = new TfrmStockEdit(Data(), ListDataSet, mode, this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmStockCode::aDelExecute()
{
    // CheckReferences returning true means the warehouse is still in use, so the base delete is
    // skipped. On an inactive or empty list the base delete runs unchecked.
    if (ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty()
        && CheckReferences(Data(),
                           QStringLiteral("CK"),
                           ListDataSet->FieldByName(QStringLiteral("ID"))->AsString()))
        return;
    TfrmComJbzl::aDelExecute();
}
