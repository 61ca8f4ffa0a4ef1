/*
 * Lists the member levels of VIPLevel in the inherited grid and swaps the search row for a
 * three-way view choice. Clicking any choice only reopens the dataset through OpenDataSet, which
 * always sets ListStatement as the command text, so every choice yields the same rows ordered by
 * id. Adding or changing a level goes through LoadEditForm, which builds a TfrmVipLevelEdit over
 * the same ListDataSet before the base class takes over.
 */
#include "client/pos/VipLevel.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/pos/VipLevelEdit.h"
#include "client/ui/DBGridEh.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

TfrmVipLevel::TfrmVipLevel(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComJbzl(data, rights, parent)
{
    setObjectName(QStringLiteral("frmVipLevel"));
    setWindowTitle(QStringLiteral("会员等级"));
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("sVipLevel")));
    DBGrid1->AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 50);
    DBGrid1->AddColumn(QStringLiteral("LevelName"), QStringLiteral("等级名称"), 120);
    DBGrid1->AddColumn(QStringLiteral("ZK"), QStringLiteral("折扣"), 60);
    DBGrid1->AddColumn(QStringLiteral("MinJF"), QStringLiteral("积分区间(小)"), 90);
    DBGrid1->AddColumn(QStringLiteral("MaxJF"), QStringLiteral("积分区间(大)"), 90);

    // The search row gives way to the view choice.
    lbl_Search->hide();
    RzBtnNo->hide();
    btnFind->hide();
    auto *row = qobject_cast<QHBoxLayout *>(Panel1->layout());
    row->insertWidget(0, new QLabel(QStringLiteral("查看方式："), Panel1));
    // Button ids are 0, 1 and 2, but insertWidget gets the id after the increment, so the choices
    // land at positions 1 to 3, right after the label inserted at 0. The leading & gives them the
    // Alt+1, Alt+2 and Alt+3 shortcuts.
    rgView = new QButtonGroup(this);
    int id = 0;
    for (const char *caption : {"&1.使用中", "&2.非使用中", "&3.全部"}) {
        auto *choice = new QRadioButton(QString::fromUtf8(caption), Panel1);
        choice->setObjectName(QStringLiteral("rbView%1").arg(id + 1));
        rgView->addButton(choice, id++);
        row->insertWidget(id, choice);
    }
    // The first choice starts checked, so the group is never shown with nothing selected.
    rgView->button(0)->setChecked(true);
    connect(rgView, &QButtonGroup::idClicked, this, [this] { Handle([this] { OpenDataSet(); }); });

    btnTotal->setText(QStringLiteral("积分"));
    aTotal->setVisible(true);
    aDel->setVisible(true);
    resize(560, 400);
}

QString TfrmVipLevel::ListStatement()
{
    return QStringLiteral("select *  from viplevel ") + QStringLiteral(" ")
           + QStringLiteral("order by id");
}

void TfrmVipLevel::FormCreate()
{
    // The table name is set first, so the base FormCreate already runs with it in place.
    TableName = QStringLiteral("VIPLevel");
    TfrmComJbzl::FormCreate();
}

void TfrmVipLevel::FormShow()
{
    TfrmComJbzl::FormShow();
    TabStatus->hide();
}

void TfrmVipLevel::OpenDataSet()
{
    // Without ListDataSet there is nothing to reopen.
    if (!ListDataSet)
        return;
    ListDataSet->SetCommandText(ListStatement());
    TfrmComJbzl::OpenDataSet();
}

void TfrmVipLevel::LoadEditForm(const QString &mode)
{
    // The editor is built over ListDataSet itself, and the base LoadEditForm then works with the
    // EditForm set here.
    EditForm = new TfrmVipLevelEdit(Data(), ListDataSet, mode, this);
    TfrmComJbzl::LoadEditForm(mode);
}
