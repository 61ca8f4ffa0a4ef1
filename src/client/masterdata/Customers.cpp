/*
 * Lists customers in a grid and narrows the list either by a code/name/mnemonic search or by the
 * area chosen in the left-hand tree. The constructor sets up the grid columns. FormCreate sets the
 * table name, runs the base setup, shows the tree panel and refreshes the shared area set.
 * SetTreeParam loads the area tree through the PartnerList helpers. OpenDataSet and
 * OpenTreeDataSet each rewrite the list's query text and then let the base open it. Deleting,
 * picking a row for a caller and opening the editor go through the base class, with checks or
 * extra values added here.
 */
#include "client/masterdata/Customers.h"

#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/ReferenceCheck.h"
#include "client/masterdata/CustomerEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"

#include <QLineEdit>
#include <QTreeWidgetItem>

namespace {

// Both queries add the area name (aDQMC) and the VIP level name, and compute aSJJE as QMJE minus
// YXJE. The always-true "where 1=1" lets every appended condition start with " and".
const QString customerSelect = QStringLiteral(
    " select K.*,D.MC as aDQMC,V.LevelName as VIPName, K.QMJE-K.YXJE as aSJJE  from (KH K left "
    "outer join DQ D on "
    "K.DQID=D.ID) left outer join VIPLevel V on K.LevelID=V.ID where 1=1 ");
// Used only by the tree path; the text matches customerSelect apart from spacing.
const QString customerTreeSelect = QStringLiteral(
    "select K.*,D.MC as aDQMC, V.LevelName as VIPName,K.QMJE-K.YXJE as aSJJE from (KH K left outer "
    "join DQ D on "
    "K.DQID=D.ID) left outer join VIPLevel V on K.LevelID=V.ID where 1=1 ");

} // namespace

namespace PartnerList {

// Points the tree at ID as key, ParentCode as parent and MC as caption. It then reloads cdsTree
// from table dq through provider pDq and expands every node. The set is closed first so that the
// new provider and command apply when it reopens.
void SetAreaTree(TfrmComJbzl &list)
{
    list.stDBTree1->SetFields(QStringLiteral("ID"),
                              QStringLiteral("ParentCode"),
                              QStringLiteral("MC"),
                              QStringLiteral("MC"));
    list.cdsTree->Close();
    list.cdsTree->SetProviderName(QStringLiteral("pDq"));
    list.cdsTree->SetCommandText(QStringLiteral(" select ID, ParentCode,MC  from dq"));
    list.cdsTree->Open();
    list.stDBTree1->FullExpand();
}

// Returns no condition when all is set, when no node is selected or when the subtree yields no
// keys. Otherwise the keys are joined unquoted: for keys 3 and 7 with column D.ID the result is "
// and D.ID In(3,7 )".
QString AreaCondition(TfrmComJbzl &list, bool all, const QString &areaColumn)
{
    QTreeWidgetItem *node = list.stDBTree1->currentItem();
    if (all || !node)
        return QString();
    const QStringList keys = list.stDBTree1->SubtreeKeys(node);
    if (keys.isEmpty())
        return QString();
    return QStringLiteral(" and ") + areaColumn + QStringLiteral(" In(")
           + keys.join(QLatin1Char(',')) + QStringLiteral(" )");
}

} // namespace PartnerList

// Binds the grid to the shared data source sKh with column auto-fit off and adds the columns in
// list order. Entries with an empty title pass no caption of their own.
TfrmCust::TfrmCust(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComJbzl(data, rights, parent)
{
    setObjectName(QStringLiteral("frmCust"));
    setWindowTitle(QStringLiteral("客户资料"));
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("sKh")));
    DBGrid1->SetAutoFitColWidths(false);
    const QList<QPair<QString, QString>> columns
        = {{QStringLiteral("BH"), QString()},
           {QStringLiteral("MC"), QString()},
           {QStringLiteral("QC"), QString()},
           {QStringLiteral("ZJM"), QStringLiteral("助记码")},
           {QStringLiteral("aDQMC"), QString()},
           {QStringLiteral("LXR"), QString()},
           {QStringLiteral("DH"), QString()},
           {QStringLiteral("CZ"), QString()},
           {QStringLiteral("DZ"), QString()},
           {QStringLiteral("YB"), QString()},
           {QStringLiteral("WZ"), QString()},
           {QStringLiteral("DY"), QString()},
           {QStringLiteral("VIPName"), QStringLiteral("折扣等级")},
           {QStringLiteral("PriceLevel"), QStringLiteral("价格等级")},
           {QStringLiteral("QCJE"), QString()},
           {QStringLiteral("Laiy"), QStringLiteral("客户来源")},
           {QStringLiteral("Zhuangt"), QStringLiteral("客户状态")},
           {QStringLiteral("dengji"), QStringLiteral("客户等级")},
           {QStringLiteral("Xingy"), QStringLiteral("信用等级")},
           {QStringLiteral("ZT"), QString()},
           {QStringLiteral("BZ"), QString()}};
    for (const auto &[field, title] : columns)
        DBGrid1->AddColumn(field, title);
}

// TableName is set before the base FormCreate runs, so it is already in place during that call.
void TfrmCust::FormCreate()
{
    TableName = QStringLiteral("KH");
    TfrmComJbzl::FormCreate();
    PanelLeft->setVisible(true);
    // The shared area set Dq is reopened only if it exists, which refreshes it.
    if (DataSet *areas = Data().dataSet(QStringLiteral("Dq"))) {
        areas->Close();
        areas->Open();
    }
}

void TfrmCust::SetTreeParam()
{
    PartnerList::SetAreaTree(*this);
}

// Builds the query as customerSelect, then the search condition over K.bh, K.MC and K.zjm using
// the text of RzBtnNo, then the order by code. Does nothing if there is no list set.
void TfrmCust::OpenDataSet()
{
    if (!ListDataSet)
        return;
    ListDataSet->Close();
    ListDataSet->SetCommandText(customerSelect
                                + SearchCondition(QStringLiteral("K.bh"),
                                                  QStringLiteral("K.MC"),
                                                  QStringLiteral("K.zjm"),
                                                  RzBtnNo->text())
                                + QStringLiteral(" order by K.BH"));
    TfrmComJbzl::OpenDataSet();
}

// When all is true, AreaCondition adds nothing and every customer is listed. Otherwise only
// customers in the selected area's subtree are listed.
void TfrmCust::OpenTreeDataSet(bool all)
{
    if (!ListDataSet)
        return;
    ListDataSet->Close();
    ListDataSet->SetCommandText(customerTreeSelect
                                + PartnerList::AreaCondition(*this, all, QStringLiteral("D.ID"))
                                + QStringLiteral(" ") + QStringLiteral("order by K.BH"));
    TfrmComJbzl::OpenDataSet();
}

// The checks run only on an open, non-empty list; in any other case the base delete runs directly.
// The row with ID "1" is refused with a warning, and a row for which CheckReferences returns true
// is not deleted.
void TfrmCust::aDelExecute()
{
    if (ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty()) {
        const QString id = ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
        if (id == QLatin1String("1")) {
            MessageService::instance().warning(QStringLiteral("散客不能删除！"));
            return;
        }
        if (CheckReferences(Data(), QStringLiteral("Cust"), id))
            return;
    }
    TfrmComJbzl::aDelExecute();
}

// With no open, non-empty list, the Selected values keep whatever they held before.
void TfrmCust::GetSearchModalValue()
{
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty())
        return;
    SelectedID = ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
    SelectedName = ListDataSet->FieldByName(QStringLiteral("MC"))->AsString();
    SelectedPriceLevel = ListDataSet->FieldByName(QStringLiteral("PriceLevel"))->AsString();
}

// The editor is created on the list's own dataset, with the given mode, before the base
// LoadEditForm runs.
void TfrmCust::LoadEditForm(const QString &mode)
{
    EditForm = new TfrmCustomEdit(Data(), ListDataSet, mode, this);
    TfrmComJbzl::LoadEditForm(mode);
}
