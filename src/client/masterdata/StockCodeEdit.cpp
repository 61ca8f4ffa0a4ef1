/*
 * Implements the warehouse editor page: a read-only 序号, the name, a department lookup, the
 * location and the remarks, all bound to the edit source. FormShow sets the required fields and
 * the table, opens the department list and gives BMID the caption the window uses. sDataChange
 * keeps the joined department name bmmc in step when BMID changes, so the list shows the new
 * department. SetDuplicateValue builds the rule that refuses a second warehouse with the same
 * name.
 */
#include "client/masterdata/StockCodeEdit.h"

#include "client/data/DataModule.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"

#include <QFormLayout>
#include <QLabel>

TfrmStockEdit::TfrmStockEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
{
    SetComponentName(QStringLiteral("frmStockEdit"));

    auto *form = new QFormLayout(TabSheet_JBXX);
    // The 序号 is given on a new record; it is shown, not typed.
    RzDBEdit_ID->SetDataField(QStringLiteral("ID"));
    RzDBEdit_ID->SetReadOnly(true);
    RzDBEdit_ID->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("序    号"), RzDBEdit_ID);

    // The helper creates a data-aware edit bound to the edit source and adds it as one labelled
    // row of the form, in call order.
    auto edit = [&](const char *name, const QString &field, const QString &caption) {
        auto *e = new DBEdit(TabSheet_JBXX);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(EditSource());
        e->SetDataField(field);
        form->addRow(caption, e);
        return e;
    };
    RzDBEdit_Name = edit("RzDBEdit_Name", QStringLiteral("MC"), QStringLiteral("名    称"));

    RzDBLookupCombo_BM = new DBLookupCombo(TabSheet_JBXX);
    RzDBLookupCombo_BM->setObjectName(QStringLiteral("RzDBLookupCombo_BM"));
    RzDBLookupCombo_BM->SetDataSource(EditSource());
    RzDBLookupCombo_BM->SetDataField(QStringLiteral("BMID"));
    // The lookup lists rows of the shared "Bm" dataset, stores their ID in BMID and shows MC.
    // FormShow opens that dataset.
    RzDBLookupCombo_BM->SetListDataSet(data.dataSet(QStringLiteral("Bm")));
    RzDBLookupCombo_BM->SetKeyField(QStringLiteral("ID"));
    RzDBLookupCombo_BM->SetListField(QStringLiteral("MC"));
    form->addRow(QStringLiteral("所属部门"), RzDBLookupCombo_BM);

    RzDBEdit_WZ = edit("RzDBEdit_WZ", QStringLiteral("WZ"), QStringLiteral("位    置"));
    RzDBEdit_BZ = edit("RzDBEdit_BZ", QStringLiteral("BZ"), QStringLiteral("说    明"));
    resize(420, 240);
}

void TfrmStockEdit::FormShow()
{
    // Both names in the semicolon list must be filled before the base editor accepts a save.
    RequiredFields = QStringLiteral("MC;BMID");
    TableName = QStringLiteral("CK");
    // The department list is opened only when it is closed, so an already open list keeps its
    // position and rows.
    if (DataSet *departments = Data().dataSet(QStringLiteral("Bm"));
        departments && !departments->Active())
        departments->Open();
    // The required-field message names the box as the window labels it.
    if (DataSet *stock = EditSource()->DataSet()) {
        if (Field *bmid = stock->FindField(QStringLiteral("BMID")))
            bmid->SetDisplayLabel(QStringLiteral("所属部门"));
    }
    TfrmComEdit::FormShow();
}

void TfrmStockEdit::sDataChange(Field *field)
{
    // Only a change of BMID, matched ignoring case, updates the department name.
    if (!field || field->FieldName().compare(QLatin1String("BMID"), Qt::CaseInsensitive) != 0)
        return;
    Field *bmmc = EditDataSet()->FindField(QStringLiteral("bmmc"));
    // If the edit dataset has no bmmc field, or the field is read-only, nothing is written.
    if (!bmmc || bmmc->ReadOnly())
        return;
    // The name the lookup box shows for the key (read without moving the list).
    DataSet *departments = RzDBLookupCombo_BM->ListDataSet();
    if (!departments || !departments->Active())
        return;
    // A null BMID clears bmmc. Otherwise Lookup finds the department row whose ID equals the key
    // and returns its MC: BMID 3 gives the MC of the department with ID 3.
    bmmc->SetValue(
        field->IsNull()
            ? QVariant()
            : departments->Lookup(QStringLiteral("ID"), field->Value(), QStringLiteral("MC")));
}

void TfrmStockEdit::SetDuplicateValue()
{
    QString name = EditDataSet()->FieldByName(QStringLiteral("MC"))->AsString();
    // Each single quote is doubled so the name stays one SQL literal: O'Neil becomes O''Neil.
    name.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The text has the form "caption|query". The query finds another CK row with the same MC; "id
    // <> ID" leaves the record being edited out, so an unchanged name is not reported.
    DuplicateCheck = QStringLiteral("【仓库名称】|select MC from CK where  MC= '") + name
                     + QStringLiteral("'") + QStringLiteral(" and id <> ")
                     + QString::number(
                         EditDataSet()->FieldByName(QStringLiteral("ID"))->AsInteger());
}
