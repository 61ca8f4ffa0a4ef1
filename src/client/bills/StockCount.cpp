/*
 * Builds the stock count window, which also serves as the stock adjustment window depending on its
 * bill kind. The constructor lays out warehouse, handler and remark over an item grid and starts
 * in kind KCPD. SetBillKind switches the caption, the warehouse label and the book-quantity
 * column, and each new header records the current kind in BillType.
 */
#include "client/bills/StockCount.h"

#include "client/data/DataSet.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QLabel>

TFrmpd::TFrmpd(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmStockKind(data, rights, QStringLiteral("Frmpd"), QStringLiteral("盘点单"), parent)
{
    cmbCK = AddWarehouse(QStringLiteral("盘点仓"), "cmbCK", "CKID", "aCKMC");
    edtJSR = AddEmployee(QStringLiteral("经手人"), "edtJSR");
    edtBZ = AddHeaderField<DBEdit>(QStringLiteral("备注"), "edtBZ", "BZ");
    AddItemColumns(QString(), QString(), true);
    DBGrid1->AddColumn(QStringLiteral("KCSL"), QStringLiteral("帐面数量"), 70)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("SL"), QStringLiteral("盘点数量"), 70);
    DBGrid1->AddColumn(QStringLiteral("DJ"), QStringLiteral("价格"), 80);
    DBGrid1->AddColumn(QStringLiteral("cJE"), QString(), 100)->SetReadOnly(true);
    // This must come after the columns exist, since SetBillKind looks KCSL and SL up by field
    // name.
    SetBillKind(QStringLiteral("KCPD"));
}

QString TFrmpd::LineStatement(qint64 headerId)
{
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from "
                          "KCPD M, HP H, M inner join H on M.HPID=H.ID where ZBID = ")
           + QString::number(headerId) + QStringLiteral("  order by M.HH");
}

void TFrmpd::SetBillKind(const QString &kind)
{
    GridColumn *book = DBGrid1->ColumnByFieldName(QStringLiteral("KCSL"));
    GridColumn *quantity = DBGrid1->ColumnByFieldName(QStringLiteral("SL"));
    // Resets to the neutral layout first, so an unrecognised kind ends with the book column
    // hidden, the plain title 数量 and the label unchanged.
    book->SetVisible(false);
    quantity->SetTitle(QStringLiteral("数量"));
    TfrmStockKind::SetBillKind(kind);
    // KCTZ keeps the book column hidden, and only KCPD shows it beside the counted quantity.
    if (kind == u"KCTZ") {
        setWindowTitle(QStringLiteral("库存调整单"));
        HeaderLabel(cmbCK)->setText(QStringLiteral("仓  库"));
    } else if (kind == u"KCPD") {
        setWindowTitle(QStringLiteral("盘点单"));
        HeaderLabel(cmbCK)->setText(QStringLiteral("盘点仓"));
        book->SetVisible(true);
        quantity->SetTitle(QStringLiteral("盘点数量"));
    }
}

void TFrmpd::FormShow()
{
    OpenList("Ck");
    ShowStockBill({"sKcpdzb",
                   "sKcpd",
                   "KCPDZB",
                   "KCPD",
                   "mnuKcpd",
                   "ID,ZBID; RQ,RQ; CKID,CKID",
                   "DJBH; RQ; CKID"});
}

void TFrmpd::ZbOnNewRecord(DataSet &dataSet)
{
    TfrmStockKind::ZbOnNewRecord(dataSet);
    // BillType is written after the base has initialised the new header.
    dataSet.FieldByName(QStringLiteral("BillType"))->SetAsString(BillKind());
}
