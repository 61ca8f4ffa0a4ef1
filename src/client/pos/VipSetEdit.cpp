/*
 * Edits the single row of VipSet that holds the points rule: the money spent for each point, laid
 * out as 每消费 [VipJF] 元积一分. Make opens the dataset when needed. It picks mode A when the dataset is
 * empty and M otherwise, so the same editor both creates and changes the row.
 */
#include "client/pos/VipSetEdit.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/ui/DBEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

TfrmVipSetEdit::TfrmVipSetEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
{
    SetComponentName(QStringLiteral("frmVipSetEdit"));
    setWindowTitle(QStringLiteral("积分设置"));

    auto *form = new QFormLayout(TabSheet_JBXX);
    RzDBEdit_ID->SetDataField(QStringLiteral("ID"));
    form->addRow(QStringLiteral("序号"), RzDBEdit_ID);
    RzDBEdit_VipJF = new DBNumberEdit(TabSheet_JBXX);
    RzDBEdit_VipJF->setObjectName(QStringLiteral("RzDBEdit_VipJF"));
    RzDBEdit_VipJF->SetDataSource(EditSource());
    RzDBEdit_VipJF->SetDataField(QStringLiteral("VipJF"));
    auto *rule = new QHBoxLayout;
    rule->addWidget(RzDBEdit_VipJF, 1);
    rule->addWidget(new QLabel(QStringLiteral("元积一分"), TabSheet_JBXX));
    form->addRow(QStringLiteral("每消费"), rule);
    cbAuto = new QCheckBox(QStringLiteral("根据消费额自动增加会员积分"), TabSheet_JBXX);
    cbAuto->setObjectName(QStringLiteral("cbAuto"));
    // Because it is bound to no field, it starts checked on every opening, whatever was chosen
    // last time.
    cbAuto->setChecked(true);
    form->addRow(QString(), cbAuto);
    resize(380, 200);
}

TfrmVipSetEdit *TfrmVipSetEdit::Make(TData &data, QWidget *parent)
{
    DataSet *setting = data.dataSet(QStringLiteral("VipSet"));
    if (!setting->Active())
        setting->Open();
    // A fresh account set with no VipSet row gets A, and one that already has the row gets M.
    const QString mode = setting->IsEmpty() ? QStringLiteral("A") : QStringLiteral("M");
    return new TfrmVipSetEdit(data, setting, mode, parent);
}

void TfrmVipSetEdit::FormShow()
{
    // It is set before the base FormShow, which then works on VipSet.
    TableName = QStringLiteral("VipSet");
    TfrmComEdit::FormShow();
}
