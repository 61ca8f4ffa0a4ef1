/*
 * Shows the member list over the shared VIP dataset, with the grid's columns, button captions and
 * search behaviour set up over TfrmComJbzl. OpenDataSet always loads the whole joined list and
 * then puts the cursor on the member searched for. The level and points buttons open their windows
 * modally, and closing the levels window reloads the list. In select mode GetSearchModalValue
 * copies the current member's ID, name, discount and points, and ChooseMember hands them to the
 * till once the modal list has closed.
 */
#include "client/pos/Vip.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/FailureReport.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/pos/CheckoutMath.h"
#include "client/pos/VipEdit.h"
#include "client/pos/VipLevel.h"
#include "client/pos/VipSetEdit.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalForm.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

TfrmVip::TfrmVip(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComJbzl(data, rights, parent)
{
    setObjectName(QStringLiteral("frmVip"));
    setWindowTitle(QStringLiteral("会员管理(VIP)"));
    DBGrid1->SetDataSource(data.dataSource(QStringLiteral("sVIP")));
    struct ColumnDef
    {
        const char *field;
        const char *title;
        int width;
    };
    static const ColumnDef columns[] = {
        {"VIPCardID", "编号", 70},
        {"VIPName", "名称", 90},
        {"nickname", "昵称", 80},
        {"VIPTelphone", "电话", 110},
        {"dBeginDate", "发卡日期", 90},
        {"LevelName", "会员等级", 90},
        {"ZK", "折扣", 50},
        {"iBPile", "积分", 80},
        {"Pile", "剩余积分", 80},
        {"cCardType", "卡片类型", 70},
        {"iCardMoney", "面值", 70},
        {"IsClose", "停用", 40},
    };
    for (const ColumnDef &c : columns)
        DBGrid1->AddColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    // Pile and iCardMoney stay bound to the grid but hidden.
    DBGrid1->ColumnByFieldName(QStringLiteral("Pile"))->SetVisible(false);
    DBGrid1->ColumnByFieldName(QStringLiteral("iCardMoney"))->SetVisible(false);

    btnNew->setText(QStringLiteral("增加会员"));
    btnPrint->setText(QStringLiteral("会员等级"));
    btnTotal->setText(QStringLiteral("积分设置"));
    aPrint->setText(QStringLiteral("会员等级"));
    aTotal->setText(QStringLiteral("积分设置"));
    aTotal->setVisible(true);
    aDel->setVisible(true);
    SetTag(aSearch, 1); // 查找 stays disabled
    aSearch->setEnabled(false);
    // After a search the keyboard is in the list, where Enter picks or opens.
    connect(btnFind, &QPushButton::clicked, this, [this] {
        // Focus moves to the grid after the button's other handlers have run, so Enter then acts
        // on the list.
        DBGrid1->view()->setFocus(Qt::OtherFocusReason);
    });
}

QString TfrmVip::ListStatement()
{
    // The left join keeps members without a level; for them LevelName and ZK come back null.
    return QStringLiteral("select v.*,LevelName,ZK from vip v left join viplevel l on "
                          "v.levelid=l.id ")
           + QStringLiteral(" ") + QStringLiteral("order by VIPCardID");
}

void TfrmVip::FormCreate()
{
    TableName = QStringLiteral("VIP");
    // Display formats are set only when the shared dataset and each field exist; both date fields
    // show as year-month-day.
    if (DataSet *vip = Data().dataSet(QStringLiteral("VIP"))) {
        for (const char *name : {"dBeginDate", "dBirthDay"})
            if (Field *date = vip->FindField(QLatin1String(name)))
                date->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
        if (Field *closed = vip->FindField(QStringLiteral("IsClose")))
            closed->SetDisplayFormat(QStringLiteral("√;"));
    }
    TfrmComJbzl::FormCreate();
}

void TfrmVip::FormShow()
{
    // The base show runs first; the status tabs are hidden after it.
    TfrmComJbzl::FormShow();
    TabStatus->hide();
    // The till's picker starts where the card number is typed.
    if (SelectMode)
        RzBtnNo->setFocus(Qt::OtherFocusReason);
}

void TfrmVip::OpenDataSet()
{
    if (!ListDataSet)
        return;
    // The statement is set again on every open, so the search text never reaches the query.
    ListDataSet->SetCommandText(ListStatement());
    TfrmComJbzl::OpenDataSet();
    // After the open, the trimmed search text moves the cursor; empty text leaves it where the
    // open put it.
    const QString text = RzBtnNo->text().trimmed();
    if (!text.isEmpty())
        LocateMember(text);
}

bool TfrmVip::LocateMember(const QString &text)
{
    if (!ListDataSet || !ListDataSet->Active())
        return false;
    const LocateOptions begins = LocateOption::PartialKey | LocateOption::CaseInsensitive;
    // The first field with any match wins: a text that begins some card number is never looked for
    // in names or telephones.
    for (const char *field : {"VIPCardID", "VIPName", "VIPTelphone"})
        if (ListDataSet->Locate(QLatin1String(field), text, begins))
            return true;
    return false;
}

void TfrmVip::LoadEditForm(const QString &mode)
{
    // The member editor is made before the base call, so the base works with it.
    EditForm = new TfrmVipEdit(Data(), Rights(), ListDataSet, mode, this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmVip::aDelExecute()
{
    // Only the current row is checked: member 1 is refused with a message, and any other goes on
    // to the base deletion.
    if (ListDataSet && ListDataSet->Active() && !ListDataSet->IsEmpty()
        && ListDataSet->FieldByName(QStringLiteral("ID"))->AsInteger() == 1) {
        MessageService::instance().information(QStringLiteral("【散客】不能删除！"));
        return;
    }
    TfrmComJbzl::aDelExecute();
}

void TfrmVip::aPrintExecute()
{
    TData &data = Data();
    TSystemFunctionRight &rights = Rights();
    ShowModalForm([&data, &rights] { return new TfrmVipLevel(data, rights); }, this);
    // The members show their levels' names and discounts as they are now,
    // the cursor on the member it was on.
    if (!ListDataSet || !ListDataSet->Active())
        return;
    // The ID is remembered before the reload; on an empty list there is nothing to return to.
    const QVariant current = ListDataSet->IsEmpty()
                                 ? QVariant()
                                 : ListDataSet->FieldByName(QStringLiteral("ID"))->Value();
    OpenDataSet();
    // If the member is gone after the reload, the cursor stays where the open left it.
    if (current.isValid())
        ListDataSet->Locate(QStringLiteral("ID"), current);
}

void TfrmVip::aTotalExecute()
{
    TData &data = Data();
    ShowModalForm([&data] { return TfrmVipSetEdit::Make(data); }, this);
}

void TfrmVip::GetSearchModalValue()
{
    if (!ListDataSet || !ListDataSet->Active() || ListDataSet->IsEmpty())
        return;
    SelectedID = ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
    SelectedName = ListDataSet->FieldByName(QStringLiteral("VIPName"))->AsString();
    // ZK is null for a member without a level, because of the left join; MemberDiscount gets it
    // together with the uniform discount from the rights.
    Discount = Checkout::MemberDiscount(ListDataSet->FieldByName(QStringLiteral("ZK"))->Value(),
                                        Rights().UniformDiscount());
    Points = VariantToFloat(ListDataSet->FieldByName(QStringLiteral("iBPile"))->Value());
}

std::optional<TMemberChoice> ChooseMember(TData &data, TSystemFunctionRight &rights, QWidget *owner)
{
    // The member list may be open in its own tab over the same dataset: it
    // keeps its rows when the picker lets go of them.
    DataSet *members = data.dataSet(QStringLiteral("VIP"));
    // Whether the shared dataset was open is noted before the picker can close it.
    const bool listOpen = members && members->Active();
    auto list = std::make_unique<TfrmVip>(data, rights, owner);
    list->SetSelectMode(true);
    list->ShowModal();
    // A list that was open before and closed by the picker is opened again; a failure there goes
    // to ReportFailures instead of escaping.
    if (listOpen && !members->Active())
        ReportFailures([members] { members->Open(); });
    // Leaving without a pick, or with an empty ID, gives nothing.
    if (!list->Selected || list->SelectedID.isEmpty())
        return std::nullopt;
    return TMemberChoice{list->SelectedID, list->SelectedName, list->Discount, list->Points};
}
