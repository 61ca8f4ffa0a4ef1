/*
 * Defines the list windows (总表) of several bill kinds on top of the generic list classes. Each
 * constructor names the window, binds the grid to a data-module data source and adds its columns.
 * Each OpenDataSet writes its own select into the list dataset through openWith, then calls its
 * base OpenDataSet. CreateBillWindow asks the registry for the kind's bill window. The kind lists
 * take their kind from the Mode property the menu sets and filter their statement by it.
 */
#include "client/bills/BillLists.h"

#include "client/bills/ComDj.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/SharedUtilities.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QDynamicPropertyChangeEvent>

namespace {

struct Column
{
    // field is stored as a raw pointer, so it must be a literal or otherwise outlive the Column.
    Column(const char *field, const QString &title = QString(), bool visible = true)
        : field(field)
        , title(title)
        , visible(visible)
    {}
    const char *field;
    QString title; // empty: the field's display label
    bool visible;
};

void setUpList(TfrmComDczb &list,
               const char *objectName,
               const QString &caption,
               const QString &dataSource,
               const QList<Column> &columns)
{
    list.setObjectName(QLatin1String(objectName));
    list.setWindowTitle(caption);
    // The data source is looked up by name in the data module; for example, sCgshzb for purchase
    // receipts.
    list.DBGrid1->SetDataSource(list.Data().dataSource(dataSource));
    // Columns appear in the order given; an empty title keeps the field's own label.
    for (const Column &column : columns)
        list.DBGrid1->AddColumn(QLatin1String(column.field), column.title)
            ->SetVisible(column.visible);
}

// The one title shared by the uFlag column of every list.
const QString audited = QStringLiteral("是否审核");

// Opens the list's dataset with the statement, then the generic part.
void openWith(TfrmComDczb &list, const QString &statement)
{
    // With no list dataset nothing is prepared. Otherwise the dataset is left closed with the new
    // statement, and each caller then runs its base OpenDataSet.
    if (!list.ListDataSet)
        return;
    list.ListDataSet->Close();
    list.ListDataSet->SetCommandText(statement);
}

} // namespace

// --- purchase receipts

TfrmPurInWork::TfrmPurInWork(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDclbzb(data, rights, parent)
{
    setUpList(*this,
              "frmPurInWork",
              QStringLiteral("采购入库单总表"),
              QStringLiteral("sCgshzb"),
              {{"DJBH"}, {"RQ"}, {"aCKMC"}, {"YWY"}, {"JE"}, {"BZ"}, {"uFlag", audited}});
}

void TfrmPurInWork::OpenDataSet()
{
    // ListCondition follows "where 1=1", so any condition it adds can start with "and". The switch
    // shows FPLX codes 1 to 3 as invoice-type names.
    openWith(*this,
             QStringLiteral("select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', "
                            "FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC "
                            "as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, "
                            "SFKFS S, ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on "
                            "Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on "
                            "Z.ZHID = H.ID  where 1=1 ")
                 + ListCondition() + QStringLiteral(" order by Z.DJBH"));
    // The base runs after the statement is in place.
    TfrmComDclbzb::OpenDataSet();
}

TfrmComDj *TfrmPurInWork::CreateBillWindow()
{
    // TfrmPurIn is the class name the purchase bill window is registered under.
    return CreateRegisteredBillWindow(QStringLiteral("TfrmPurIn"));
}

// --- lists by kind

void TfrmKindBillList::SetBillType(const QString &billType)
{
    // An unknown kind gives an empty caption, so the title stays as it was; the kind is still
    // passed on.
    const QString caption = CaptionOf(billType);
    if (!caption.isEmpty())
        setWindowTitle(caption); // the main window's list of windows follows the caption
    TfrmComDczb::SetBillType(billType);
}

bool TfrmKindBillList::event(QEvent *event)
{
    // The menu entry's mode is the kind.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "Mode") {
        // A non-empty Mode that differs from the current kind is applied through Handle. For
        // example, Mode "KCTZ" on the stock-count list retitles it 库存调整单总表.
        const QString kind = property("Mode").toString();
        if (!kind.isEmpty() && kind != BillType)
            Handle([this, kind] { SetBillType(kind); });
    }
    return TfrmComDczb::event(event);
}

TfrmComDj *TfrmKindBillList::CreateBillWindow()
{
    // The new bill window gets the list's kind, so a bill opened from the KCTZ list is a KCTZ
    // bill.
    TfrmComDj *bill = CreateRegisteredBillWindow(BillWindowClass());
    if (bill)
        bill->SetBillKind(BillType);
    return bill;
}

TFrmPdWork::TFrmPdWork(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmKindBillList(data, rights, parent)
{
    setUpList(*this,
              "FrmPdWork",
              QStringLiteral("库存盘点单总表"),
              QStringLiteral("sKcpdzb"),
              {{"DJBH"}, {"RQ"}, {"aCKMC"}, {"JE"}, {"BZ"}, {"uFlag", audited}});
}

QString TFrmPdWork::CaptionOf(const QString &kind) const
{
    // Two kinds share KCPDZB, and each has its own caption; any other kind gives an empty caption.
    if (kind == QLatin1String("KCTZ"))
        return QStringLiteral("库存调整单总表");
    if (kind == QLatin1String("KCPD"))
        return QStringLiteral("库存盘点单总表");
    return QString();
}

void TFrmPdWork::OpenDataSet()
{
    // With no kind yet, no statement is prepared, since the rows are filtered by kind.
    if (BillType.isEmpty())
        return;
    // Z.BillType keeps each kind's rows apart within the shared KCPDZB table.
    openWith(*this,
             QStringLiteral(" select Z.*, C.MC as aCKMC from KCPDZB Z left outer join CK C on "
                            "Z.CKID = C.ID where 1=1 ")
                 + ListCondition() + QStringLiteral("  and Z.BillType = ") + QuotedSql(BillType)
                 + QStringLiteral(" order by Z.DJBH"));
    TfrmKindBillList::OpenDataSet();
}

TfrmStockdbWork::TfrmStockdbWork(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmKindBillList(data, rights, parent)
{
    setUpList(*this,
              "frmStockdbWork",
              QStringLiteral("仓库调拨单总表"),
              QStringLiteral("sCkdbzb"),
              {{"DJBH"}, {"RQ"}, {"aDCCMC"}, {"aDRCMC"}, {"JE"}, {"BZ"}, {"uFlag", audited}});
}

QString TfrmStockdbWork::CaptionOf(const QString &kind) const
{
    // Only CKDB has a caption; any other kind leaves the title unchanged.
    return kind == QLatin1String("CKDB") ? QStringLiteral("仓库调拨单总表") : QString();
}

void TfrmStockdbWork::OpenDataSet()
{
    // With no kind yet, no statement is prepared and the base is not called.
    if (BillType.isEmpty())
        return;
    // The kind goes in quoted with its quotes doubled, as every text in a statement.
    openWith(*this,
             QStringLiteral(" select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from (CKDBZB Z left "
                            "join CK DC on Z.DCCID = DC.ID) left join CK DR on Z.DRCID = DR.ID "
                            "where 1=1 ")
                 + ListCondition() + QStringLiteral(" and DBtype=") + QuotedSql(BillType)
                 + QStringLiteral(" order by Z.DJBH"));
    // The base OpenDataSet runs only after the statement filtered by DBtype is set.
    TfrmKindBillList::OpenDataSet();
}

// --- money bills

TfrmArapFykzWork::TfrmArapFykzWork(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDczb(data, rights, parent)
{
    setUpList(*this,
              "frmArapFykzWork",
              QStringLiteral("费用开支单总表"),
              QStringLiteral("sFykzzb"),
              {{"DJBH"},
               {"RQ"},
               {"JSR"},
               {"aGYSMC", QStringLiteral("供应商名称")},
               {"aSFKFSMC"},
               {"aZHMC"},
               {"JE"},
               {"BZ"},
               {"uFlag", audited}});
}

void TfrmArapFykzWork::OpenDataSet()
{
    // Left joins keep bills that have no payment method, account or supplier; those names come
    // back empty.
    openWith(*this,
             QStringLiteral(" select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC,G.MC AS aGYSMC from "
                            "((FYKZZB Z left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on "
                            "Z.ZHID = H.ID) left join GYS G on Z.GYSID=G.ID where 1=1 ")
                 + ListCondition() + QStringLiteral(" order by Z.DJBH"));
    // The base OpenDataSet runs once the statement is set.
    TfrmComDczb::OpenDataSet();
}

TfrmComDj *TfrmArapFykzWork::CreateBillWindow()
{
    // TfrmFykz is the registered class name of the expense bill window.
    return CreateRegisteredBillWindow(QStringLiteral("TfrmFykz"));
}

TfrmArapQtsrWork::TfrmArapQtsrWork(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDczb(data, rights, parent)
{
    // PH is added as a hidden column, so the grid has the field without showing it.
    setUpList(*this,
              "frmArapQtsrWork",
              QStringLiteral("其它收入单总表"),
              QStringLiteral("sQtsrzb"),
              {{"RQ"},
               {"DJBH"},
               {"JSR"},
               {"aKHMC", QStringLiteral("客户名称")},
               {"aZHMC", QStringLiteral("收款账户")},
               {"PH", QString(), false},
               {"JE"},
               {"BZ"},
               {"uFlag", audited}});
}

void TfrmArapQtsrWork::FormShow()
{
    // The table names are set before the generic FormShow runs.
    ZbTableName = QStringLiteral("QTSRZB");
    MxTableName = QStringLiteral("QTSR");
    TfrmComDczb::FormShow();
}

void TfrmArapQtsrWork::OpenDataSet()
{
    // Left joins keep bills that have no payment method, account or customer.
    openWith(*this,
             QStringLiteral(" select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC,KH.MC as aKHMC from "
                            "((QTSRZB Z left join  SFKFS S on Z.SFKFSID = S.ID) left join ZH H on "
                            "Z.ZHID = H.ID) left join KH KH on Z.KHID=KH.ID where 1=1 ")
                 + ListCondition() + QStringLiteral(" order by Z.DJBH "));
    TfrmComDczb::OpenDataSet();
}

TfrmComDj *TfrmArapQtsrWork::CreateBillWindow()
{
    // TfrmQtsr is the registered class name of the other-income bill window.
    return CreateRegisteredBillWindow(QStringLiteral("TfrmQtsr"));
}
