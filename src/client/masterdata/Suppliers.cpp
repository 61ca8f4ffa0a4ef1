/*
 * Implements the supplier list over GYS, with the area name from DQ and a computed balance. Two
 * paths load it: OpenDataSet adds the search-row condition, and OpenTreeDataSet adds the condition
 * for the area selected in the tree. Both share one select and sort by code. Deleting asks
 * CheckReferences about kind "PUR". In select mode, GetSearchModalValue hands the current
 * supplier's ID and name to the caller, and editing opens TfrmVendCustEdit on the list dataset.
 */
#include "client/masterdata/Suppliers.h"

#include "client/data/DataModule.h"
#include "client/data/ReferenceCheck.h"
#include "client/masterdata/Customers.h"
#include "client/masterdata/SupplierEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QLineEdit>

namespace {

// "where 1=1" lets each loader append conditions that start with and. aSJJE is QMJE minus YXJE:
// 500 and 200 give 300.
const QString supplierSelect = QStringLiteral(" select G.*,QMJE-YXJE as aSJJE, C.MC as aDQMC from "
                                              "GYS G left join DQ C on G.DQID=C.ID where 1=1 ");

} // namespace

TfrmVendCust::TfrmVendCust(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComJbzl(data, rights, parent)
{
    setObjectName(QStringLiteral("frmVendCust"));
    setWindowTitle(QStringLiteral("供应商资料"));
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("sGys")));
    struct Column
    {
        const char *field;
        QString title;
        bool visible;
    };
    // Only ZJM is given an explicit title here. The bank fields, YXJE and aSJJE are added but
    // hidden.
    const QList<Column> columns
        = {{"BH", QString(), true},    {"MC", QString(), true},
           {"QC", QString(), true},    {"ZJM", QStringLiteral("助记码"), true},
           {"aDQMC", QString(), true}, {"LXR", QString(), true},
           {"DH", QString(), true},    {"CZ", QString(), true},
           {"DZ", QString(), true},    {"YB", QString(), true},
           {"WZ", QString(), true},    {"DY", QString(), true},
           {"KHYH", QString(), false}, {"YHZH", QString(), false},
           {"NSH", QString(), false},  {"YXJE", QString(), false},
           {"QCJE", QString(), true},  {"aSJJE", QString(), false},
           {"ZT", QString(), true},    {"BZ", QString(), true}};
    for (const Column &c : columns)
        DBGrid1->AddColumn(QLatin1String(c.field), c.title)->SetVisible(c.visible);
}

void TfrmVendCust::FormCreate()
{
    TableName = QStringLiteral("GYS");
    TfrmComJbzl::FormCreate();
    // The left panel is made visible after the base FormCreate has run.
    PanelLeft->setVisible(true);
    // The shared area list is closed and reopened on every create, so it is read again.
    if (DataSet *areas = Data().dataSet(QStringLiteral("Dq"))) {
        areas->Close();
        areas->Open();
    }
}

void TfrmVendCust::SetTreeParam()
{
    PartnerList::SetAreaTree(*this);
}

void TfrmVendCust::OpenDataSet()
{
    if (!ListDataSet)
        return;
    ListDataSet->Close();
    // SearchCondition receives the code, name and mnemonic columns of alias g, together with the
    // text of RzBtnNo.
    ListDataSet->SetCommandText(supplierSelect
                                + SearchCondition(QStringLiteral("g.bh"),
                                                  QStringLiteral("g.MC"),
                                                  QStringLiteral("g.zjm"),
                                                  RzBtnNo->text())
                                + QStringLiteral(" order by G.BH"));
    TfrmComJbzl::OpenDataSet();
}

void TfrmVendCust::OpenTreeDataSet(bool all)
{
    if (!ListDataSet)
        return;
    ListDataSet->Close();
    // The area condition is built on C.ID, the joined area's key, for the current tree node or for
    // all areas.
    ListDataSet->SetCommandText(supplierSelect
                                + PartnerList::AreaCondition(*this, all, QStringLiteral("C.ID"))
                                + QStringLiteral(" order by G.BH"));
    TfrmComJbzl::OpenDataSet();
}

void TfrmVendCust::aDelExecute()
{
    // CheckReferences returning true means purchase data still uses the supplier, so the base
    // delete is skipped.
    if (ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty()
        && CheckReferences(Data(),
                           QStringLiteral("PUR"),
                           ListDataSet->FieldByName(QStringLiteral("ID"))->AsString()))
        return;
    TfrmComJbzl::aDelExecute();
}

void TfrmVendCust::GetSearchModalValue()
{
    // With no current supplier, SelectedID and SelectedName are left unchanged.
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty())
        return;
    SelectedID = ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
    SelectedName = ListDataSet->FieldByName(QStringLiteral("MC"))->AsString();
}

void TfrmVendCust::LoadEditForm(const QString &mode)
{
    EditForm = new TfrmVendCustEdit(Data(), ListDataSet, mode, this);
    TfrmComJbzl::LoadEditForm(mode);
}
