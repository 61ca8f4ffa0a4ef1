/*
 * Builds three stock bill windows on the shared stock kind: the requisition, the material return
 * and the product receipt. They share the copy pairs, the header must fields and the quantity,
 * price and amount columns. Each window supplies its own tables, line query and the fields a
 * picked employee writes. The material return also replaces a typed handler code with the
 * employee's name, and the product receipt fixes its bill kind to CJ.
 */
#include "client/bills/StockMaterial.h"

#include "client/bills/BillPickers.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/Employees.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QAction>

namespace {

// Header-to-line pairs: each line gets the header's ID as ZBID, plus its date, warehouse and bill
// number.
const char MaterialCopyPairs[] = "ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH";
// Handed to the base as the header's must fields: bill number, date, warehouse and handler.
const char MaterialMustFields[] = "DJBH; RQ; CKID;JSR";

// Adds quantity, price (titled 价格) and the read-only amount cJE after the item columns.
void addAmountColumns(TDBGridEh *grid)
{
    grid->AddColumn(QStringLiteral("SL"), QString(), 70);
    grid->AddColumn(QStringLiteral("DJ"), QStringLiteral("价格"), 80);
    grid->AddColumn(QStringLiteral("cJE"), QString(), 100)->SetReadOnly(true);
}

} // namespace

// --- the requisition

TfrmStockLl::TfrmStockLl(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmStockKind(data, rights, QStringLiteral("frmStockLl"), QStringLiteral("领料单"), parent)
{
    cmbCK = AddWarehouse(QStringLiteral("领用仓"), "cmbCK", "CKID", "aCKMC");
    edtJSR = AddEmployee(QStringLiteral("领用人"), "edtJSR");
    edtBZ = AddHeaderField<DBEdit>(QStringLiteral("备注"), "edtBZ", "BZ");
    // The size stays editable and the unit column is included.
    AddItemColumns(QStringLiteral("货品名称"), QString(), false);
    addAmountColumns(DBGrid1);
}

QString TfrmStockLl::LineStatement(qint64 headerId)
{
    // Left joins keep a line even when its item or item type is missing, leaving the joined
    // columns empty.
    return QStringLiteral(" select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as "
                          "aGG,H.HPHSFSID,TypeName  from (LL M left join HP H on M.HPID=H.ID) "
                          "left join Pub_ItemType P on H.HPLBID=P.ItemType where ZBID = ")
           + QString::number(headerId) + QStringLiteral("  order by M.HH");
}

void TfrmStockLl::FormShow()
{
    OpenList("Ck");
    ShowStockBill({"sLlzb", "sLl", "LLZB", "LL", "mnuLl", MaterialCopyPairs, MaterialMustFields});
    // The requisition hides the refer menu, while the material return keeps it for aReferExecute.
    Menu_Refer->setVisible(false);
}

void TfrmStockLl::ZbOnNewRecord(DataSet &dataSet)
{
    // the requisition's kind is always empty
    dataSet.FieldByName(QStringLiteral("BillType"))->SetAsString(BillKind());
    // BillType is set before the base's new-record handling runs.
    TfrmStockKind::ZbOnNewRecord(dataSet);
}

void TfrmStockLl::ApplyEmployee(DataSet &header, const TfrmEemployee &picker)
{
    if (picker.XM.isEmpty())
        return;
    header.FieldByName(QStringLiteral("YGID"))->SetValue(picker.ID);
    header.FieldByName(QStringLiteral("JSR"))->SetAsString(picker.XM);
    // Unlike the base, the requisition also copies the employee's department into BMID and its
    // name into aBMMC.
    header.FieldByName(QStringLiteral("BMID"))->SetValue(picker.BMID);
    header.FieldByName(QStringLiteral("aBMMC"))->SetAsString(picker.aBMMC);
}

// --- the material return

TfrmStockTl::TfrmStockTl(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmStockKind(data, rights, QStringLiteral("frmStockTl"), QStringLiteral("退料单"), parent)
{
    cmbCK = AddWarehouse(QStringLiteral("退料仓"), "cmbCK", "CKID", "aCKMC");
    edtJSR = AddEmployee(QStringLiteral("退料人"), "edtJSR");
    edtBZ = AddHeaderField<DBEdit>(QStringLiteral("备注"), "edtBZ", "BZ");
    AddItemColumns(QStringLiteral("货品名称"), QStringLiteral("规格"), false);
    addAmountColumns(DBGrid1);
}

QString TfrmStockTl::LineStatement(qint64 headerId)
{
    return QStringLiteral(" select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW ,H.GG as aGG "
                          ",H.HPHSFSID,TypeName from (TL M left join HP H on M.HPID=H.ID) left "
                          "join Pub_ItemType P on H.HPLBID=P.ItemType where ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

void TfrmStockTl::FormShow()
{
    OpenList("Ck");
    ShowStockBill({"sTlzb", "sTl", "TLZB", "TL", "mnuTl", MaterialCopyPairs, MaterialMustFields});
}

void TfrmStockTl::aReferExecute()
{
    // Referring is ignored in view mode or while the header panel is disabled.
    if (FMode == u"V" || !Panel3->isEnabled())
        return;
    BillPickers::ReferSourceBill(Data(), Rights(), Context(), nullptr, this);
}

void TfrmStockTl::ApplyEmployee(DataSet &header, const TfrmEemployee &picker)
{
    // Writes only the name, even when it is empty, and leaves YGID alone.
    header.FieldByName(QStringLiteral("JSR"))->SetAsString(picker.XM);
}

void TfrmStockTl::sZbDataChange(Field *field)
{
    TfrmStockKind::sZbDataChange(field);
    // m_namingReturner lets this handler's own write of the name back into JSR pass through
    // without another lookup.
    if (!field || m_namingReturner || !HeaderEditing()
        || field->FieldName().compare(u"JSR", Qt::CaseInsensitive) != 0)
        return;
    // The typed text is taken as an employee code (BH), and a match replaces it with that
    // employee's XM in both the field and the edit.
    const QString code = field->AsString();
    if (code.isEmpty())
        return;
    // Uses the shared scratch data set and closes it again before the field is touched.
    DataSet *scratch = Data().GetTmpDataSet();
    const bool found = Data().OpenSQL(scratch,
                                      QStringLiteral("select XM from YG where BH = ")
                                          + QuotedSql(code),
                                      true);
    const QString name = found && !scratch->IsEmpty()
                             ? scratch->FieldByName(QStringLiteral("XM"))->AsString()
                             : QString();
    scratch->Close();
    if (!found || name.isNull())
        return; // no such employee: the text stays as typed
    m_namingReturner = true;
    field->SetAsString(name);
    edtJSR->setText(name);
    m_namingReturner = false;
}

// --- the product receipt

TfrmProductIn::TfrmProductIn(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmStockKind(data,
                    rights,
                    QStringLiteral("frmProductIn"),
                    QStringLiteral("产品进仓单"),
                    parent)
{
    cmbCK = AddWarehouse(QStringLiteral("货品仓"), "cmbCK", "CKID", "aCKMC");
    edtJSR = AddEmployee(QStringLiteral("经手人"), "edtJSR");
    edtBZ = AddHeaderField<DBEdit>(QStringLiteral("备注"), "edtBZ", "BZ");
    edtPH = AddHeaderField<DBEdit>(QStringLiteral("批号"), "edtPH", "PH");
    // The product receipt has a read-only size and no unit column.
    AddItemColumns(QStringLiteral("货品名称"), QStringLiteral("规格"), true, false);
    addAmountColumns(DBGrid1);
    // Sets kind CJ, the same literal each new header receives as BillType.
    SetBillKind(QStringLiteral("CJ"));
}

QString TfrmProductIn::LineStatement(qint64 headerId)
{
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM,  H.DW as aDW , H.GG as aGG "
                          "from CPJC M, HP H, M inner join H on M.HPID=H.ID where ZBID = ")
           + QString::number(headerId) + QStringLiteral("  order by M.HH");
}

void TfrmProductIn::FormShow()
{
    OpenList("Ck");
    ShowStockBill(
        {"sCpjczb", "sCpjc", "CPJCZB", "CPJC", "mnuCpjc", MaterialCopyPairs, MaterialMustFields});
    Menu_Refer->setVisible(false);
}

void TfrmProductIn::ZbOnNewRecord(DataSet &dataSet)
{
    // BillType is fixed to CJ before the base handling, whatever BillKind holds.
    dataSet.FieldByName(QStringLiteral("BillType"))->SetAsString(QStringLiteral("CJ"));
    TfrmStockKind::ZbOnNewRecord(dataSet);
}

void TfrmProductIn::ApplyEmployee(DataSet &header, const TfrmEemployee &picker)
{
    // Writes ID and name even when the picked name is empty, unlike the base.
    header.FieldByName(QStringLiteral("YGID"))->SetValue(picker.ID);
    header.FieldByName(QStringLiteral("JSR"))->SetAsString(picker.XM);
}
