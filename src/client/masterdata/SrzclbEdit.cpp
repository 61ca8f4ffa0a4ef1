/*
 * Builds the income and expense category editor on the inherited edit dialog's first tab, binding
 * its boxes to the editor's data source. FormShow sets the required fields and table name before
 * the inherited FormShow runs, and each new record gets its side from NewIncome.
 */
#include "client/masterdata/SrzclbEdit.h"

#include "client/data/DataSource.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBRadioGroup.h"

#include <QFormLayout>

TfrmSrzclbEdit::TfrmSrzclbEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
{
    SetComponentName(QStringLiteral("frmSrzclbEdit"));

    auto *form = new QFormLayout(TabSheet_JBXX);
    // The inherited ID box is bound to BH and hidden, so the code stays on the record without
    // being shown.
    RzDBEdit_ID->SetDataField(QStringLiteral("BH"));
    RzDBEdit_ID->setVisible(false);

    RzDBEdit_Name = new DBEdit(TabSheet_JBXX);
    RzDBEdit_Name->setObjectName(QStringLiteral("RzDBEdit_Name"));
    RzDBEdit_Name->SetDataSource(EditSource());
    RzDBEdit_Name->SetDataField(QStringLiteral("MC"));
    form->addRow(QStringLiteral("名称"), RzDBEdit_Name);

    RzDBRadioGroup_SRL = new DBRadioGroup(QStringLiteral("类别"), TabSheet_JBXX);
    RzDBRadioGroup_SRL->setObjectName(QStringLiteral("RzDBRadioGroup_SRL"));
    // The radio items map to true for 收入类 and false for 支出类 on SRL.
    RzDBRadioGroup_SRL->AddItem(QStringLiteral("收入类"), true, QStringLiteral("rbIncome"));
    RzDBRadioGroup_SRL->AddItem(QStringLiteral("支出类"), false, QStringLiteral("rbExpense"));
    RzDBRadioGroup_SRL->SetColumns(2);
    RzDBRadioGroup_SRL->SetDataSource(EditSource());
    RzDBRadioGroup_SRL->SetDataField(QStringLiteral("SRL"));
    form->addRow(RzDBRadioGroup_SRL);

    RzDBEdit_BZ = new DBEdit(TabSheet_JBXX);
    RzDBEdit_BZ->setObjectName(QStringLiteral("RzDBEdit_BZ"));
    RzDBEdit_BZ->SetDataSource(EditSource());
    RzDBEdit_BZ->SetDataField(QStringLiteral("BZ"));
    form->addRow(QStringLiteral("说明"), RzDBEdit_BZ);
    resize(400, 220);
}

void TfrmSrzclbEdit::FormShow()
{
    // Set before calling the inherited FormShow, so they are in place when it runs.
    RequiredFields = QStringLiteral("BH; MC");
    TableName = QStringLiteral("SRZCLB");
    TfrmComEdit::FormShow();
}

void TfrmSrzclbEdit::dsOnNewRecord(DataSet &dataSet)
{
    // The inherited defaults come first; SRL is then set only if the dataset has that field.
    TfrmComEdit::dsOnNewRecord(dataSet);
    if (Field *side = dataSet.FindField(QStringLiteral("SRL")))
        side->SetAsBoolean(NewIncome);
}
