/*
 * Builds the member-level editor as a form on the inherited TabSheet_JBXX page. It holds the
 * read-only key, the level name and three numeric fields for ZK, MinJF and MaxJF. The edit lambda
 * makes each field a DBNumberEdit or a plain DBEdit bound to EditSource. FormShow names the
 * required field and the table before the base FormShow runs. SetDuplicateValue gives the base
 * class the uniqueness query for the level name.
 */
#include "client/pos/VipLevelEdit.h"

#include "client/data/DataSource.h"
#include "client/data/SharedUtilities.h"
#include "client/ui/DBEdit.h"

#include <QFormLayout>

TfrmVipLevelEdit::TfrmVipLevelEdit(TData &data,
                                   DataSet *dataSet,
                                   const QString &mode,
                                   QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
{
    SetComponentName(QStringLiteral("frmVipLevelEdit"));
    setWindowTitle(QStringLiteral("会员等级"));

    auto *form = new QFormLayout(TabSheet_JBXX);
    // The key is given to a new level; shown, not typed.
    RzDBEdit_ID->SetDataField(QStringLiteral("ID"));
    RzDBEdit_ID->SetReadOnly(true);
    RzDBEdit_ID->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("编    号"), RzDBEdit_ID);
    // It captures form by reference and is only called inside this constructor, while form is
    // alive; number picks DBNumberEdit over a plain DBEdit.
    auto edit = [&](const char *name, const QString &field, const QString &caption, bool number) {
        DBEdit *e = number ? new DBNumberEdit(TabSheet_JBXX) : new DBEdit(TabSheet_JBXX);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(EditSource());
        e->SetDataField(field);
        form->addRow(caption, e);
        return e;
    };
    RzDBEdit_Name = edit("RzDBEdit_Name",
                         QStringLiteral("LevelName"),
                         QStringLiteral("等级名称"),
                         false);
    RzDBEdit_ZK = edit("RzDBEdit_ZK", QStringLiteral("ZK"), QStringLiteral("折    扣"), true);
    RzDBEdit_MinJF = edit("RzDBEdit_MinJF",
                          QStringLiteral("MinJF"),
                          QStringLiteral("积分区间(小)"),
                          true);
    RzDBEdit_MaxJF = edit("RzDBEdit_MaxJF",
                          QStringLiteral("MaxJF"),
                          QStringLiteral("积分区间(大)"),
                          true);
    resize(420, 240);
}

void TfrmVipLevelEdit::FormShow()
{
    // Both are set before the base FormShow, so that call already sees them.
    RequiredFields = QStringLiteral("LevelName");
    TableName = QStringLiteral("VIPLevel");
    TfrmComEdit::FormShow();
}

void TfrmVipLevelEdit::SetDuplicateValue()
{
    // The text before the bar is the caption of the checked field and the rest is a query.
    // Excluding the row's own ID keeps a level that is being edited from matching itself. For the
    // name VIP and ID 3, the query ends with LevelName= followed by the quoted VIP, then and id <>
    // 3.
    DuplicateCheck
        = QStringLiteral("【等级名称】|select LevelName from VIPLevel where  LevelName= ")
          + QuotedSql(EditDataSet()->FieldByName(QStringLiteral("LevelName"))->AsString())
          + QStringLiteral(" and id <> ")
          + QString::number(EditDataSet()->FieldByName(QStringLiteral("ID"))->AsInteger());
}
