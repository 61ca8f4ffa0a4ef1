/*
 * Builds the window for the other stock change bill: one warehouse, a change type chosen from a
 * list, a read-only direction and a remark, over a grid of item lines. Showing the window reopens
 * the type and warehouse lists and configures the shared stock-bill setup. Changing the header's
 * type then writes the type name and the in/out direction, and saving is refused while the type is
 * 0.
 */
#include "client/bills/StockChange.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/MessageService.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

TfrmQtkcbd::TfrmQtkcbd(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmStockKind(data, rights, QStringLiteral("frmQtkcbd"), QStringLiteral("其它库存变动"), parent)
{
    // Header controls fill the panel's cells in the order they are added, four per row.
    cmbQTKCBDLX = AddHeaderField<DBLookupCombo>(QStringLiteral("库存变动类型"),
                                                "cmbQTKCBDLX",
                                                "QTKCBDLXID");
    edtCRLX = AddHeaderField<DBEdit>(QStringLiteral("出入仓库类型"), "edtCRLX", "aCRLX");
    edtCRLX->setReadOnly(true);
    cmbCK = AddWarehouse(QStringLiteral("变动仓库"), "cmbCK", "CKID", "aCKMC");
    edtXGXX = AddHeaderField<DBEdit>(QStringLiteral("备注"), "edtXGXX", "XGXX");
    AddItemColumns(QStringLiteral("品名"), QStringLiteral("规格"), false);
    DBGrid1->AddColumn(QStringLiteral("SL"), QString(), 70);
    DBGrid1->AddColumn(QStringLiteral("DJ"), QString(), 80);
    // The amount cJE and the hidden THSL are read-only, so only quantity and price are typed on a
    // line.
    DBGrid1->AddColumn(QStringLiteral("cJE"), QString(), 100)->SetReadOnly(true);
    GridColumn *returned = DBGrid1->AddColumn(QStringLiteral("THSL"), QString(), 70);
    returned->SetReadOnly(true);
    returned->SetVisible(false);
}

QString TfrmQtkcbd::LineStatement(qint64 headerId)
{
    return QStringLiteral(" select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG "
                          ",H.HPHSFSID from QTKCBD M, HP H where M.HPID=H.ID AND ZBID = ")
           + QString::number(headerId) + QStringLiteral("  order by M.HH");
}

void TfrmQtkcbd::FormShow()
{
    // both lists fresh: types and warehouses may have changed since
    OpenList("Ck", true);
    // Fresh is passed for both lists, so each one is closed and reopened on every show.
    OpenList("Qtkcbdlx", true);
    cmbQTKCBDLX->SetListDataSet(Data().dataSet(QStringLiteral("Qtkcbdlx")));
    // CRLX is among the header-to-line copy pairs, so the direction set from the type is carried
    // to the lines.
    ShowStockBill({"sQtkcbdzb",
                   "sQtkcbd",
                   "QTKCBDZB",
                   "QTKCBD",
                   "mnuQtkcbd",
                   "ID,ZBID; RQ,RQ; CKID,CKID; CRLX,CRLX",
                   "DJBH; RQ; CKID;QTKCBDLXID;"});
}

void TfrmQtkcbd::sZbDataChange(Field *field)
{
    // The base runs first, so warehouse names are still handled when the changed field is not the
    // type.
    TfrmStockKind::sZbDataChange(field);
    if (!field || !HeaderEditing()
        || field->FieldName().compare(u"QTKCBDLXID", Qt::CaseInsensitive) != 0)
        return;
    DataSet *header = HeaderSet();
    DataSet *types = Data().dataSet(QStringLiteral("Qtkcbdlx"));
    // Without an open type list nothing is written, and both the name and the direction stay as
    // they were.
    if (!types || !types->Active())
        return;
    const QString key = QStringLiteral("ID");
    header->FieldByName(QStringLiteral("aQTKCBDLXMC"))
        ->SetValue(types->Lookup(key, field->Value(), QStringLiteral("MC")));
    const QVariant inbound = types->Lookup(key, field->Value(), QStringLiteral("RKL"));
    if (inbound.isNull())
        return; // no type shown
    const bool in = inbound.toBool();
    // A true RKL gives 2 and the caption 入库类, while a false one gives 1 and 出库类.
    header->FieldByName(QStringLiteral("CRLX"))->SetAsInteger(in ? 2 : 1);
    header->FieldByName(QStringLiteral("aCRLX"))
        ->SetAsString(in ? QStringLiteral("入库类") : QStringLiteral("出库类"));
}

void TfrmQtkcbd::aSaveExecute()
{
    const DataSet *header = HeaderSet();
    // A header without a QTKCBDLXID field skips the check and saves as usual.
    const Field *type = header ? header->FindField(QStringLiteral("QTKCBDLXID")) : nullptr;
    if (type && type->AsInteger() == 0) {
        MessageService::instance().information(QStringLiteral("库存变动类型不能为空！"));
        cmbQTKCBDLX->setFocus();
        return;
    }
    TfrmStockKind::aSaveExecute();
}
