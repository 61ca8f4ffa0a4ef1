/*
 * Edits one member in a form built on TfrmComEdit: the constructor binds edits, dates, the card
 * kind, the level lookup and the closed box on the base page to EditSource. A new record gets
 * defaults and a card number taken from its ID. Choosing a level copies the level's name and
 * discount into the row, and OK or insert are refused while the discount is zero. Each show and
 * each use of the level button reread VIPLevel, so the lookup offers levels added elsewhere.
 */
#include "client/pos/VipEdit.h"

#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/PartnerEdit.h"
#include "client/pos/VipLevel.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/FieldDataLink.h"
#include "client/ui/ModalForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The level list read again, so that levels added meanwhile are offered.
void rereadLevels(TData &data)
{
    if (DataSet *levels = data.dataSet(QStringLiteral("VIPLevel"))) {
        // Close then Open reloads every row; without the dataset nothing happens.
        levels->Close();
        levels->Open();
    }
}

} // namespace

QStringList TfrmVipEdit::CardTypes()
{
    // Stored as text in cCardType; this order is the drop-down's order.
    return {QStringLiteral("面值卡"), QStringLiteral("积分卡"), QStringLiteral("折扣卡")};
}

TfrmVipEdit::TfrmVipEdit(TData &data,
                         TSystemFunctionRight &rights,
                         DataSet *dataSet,
                         const QString &mode,
                         QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
    , m_rights(rights)
{
    SetComponentName(QStringLiteral("frmVipEdit"));
    setWindowTitle(QStringLiteral("会员资料"));

    QWidget *page = TabSheet_JBXX;
    auto *grid = new QGridLayout(page);
    // Each pair takes two grid columns, the label in the even one: pair column 0 uses grid columns
    // 0 and 1, pair column 1 uses 2 and 3.
    auto place = [grid, page](int row, int column, const QString &caption, QWidget *box) {
        grid->addWidget(new QLabel(caption, page), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    };
    auto edit = [this, page](const char *name, const QString &field, bool number = false) {
        // number picks the numeric edit, used for card money, points and discount.
        DBEdit *e = number ? new DBNumberEdit(page) : new DBEdit(page);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(EditSource());
        e->SetDataField(field);
        return e;
    };
    auto date = [this, page](const char *name, const QString &field) {
        auto *d = new DBDateEdit(page);
        d->setObjectName(QLatin1String(name));
        d->SetDataSource(EditSource());
        d->SetDataField(field);
        return d;
    };

    // The ID edit comes from the base form; only its field is set here.
    RzDBEdit_ID->SetDataField(QStringLiteral("VIPCardID"));
    RzDBEdit_Name = edit("RzDBEdit_Name", QStringLiteral("VIPName"));
    RzDBEdit_NickName = edit("RzDBEdit_NickName", QStringLiteral("nickname"));
    RzDBEdit_Tel = edit("RzDBEdit_Tel", QStringLiteral("VIPTelphone"));
    RzDBEdit_Address = edit("RzDBEdit_Address", QStringLiteral("VIPAdress"));
    RzDBEdit_IDCard = edit("RzDBEdit_IDCard", QStringLiteral("S1"));
    RzDBDate_Birthday = date("RzDBDate_Birthday", QStringLiteral("dBirthDay"));
    RzDBDate_Begin = date("RzDBDate_Begin", QStringLiteral("dBeginDate"));
    cbCardType = new DBComboBox(page);
    cbCardType->setObjectName(QStringLiteral("cbCardType"));
    // The choices first: bound first, the box would show the first choice
    // instead of the member's card kind.
    cbCardType->addItems(CardTypes());
    cbCardType->SetStyle(DBComboBox::Style::DropDownList);
    cbCardType->SetDataSource(EditSource());
    cbCardType->SetDataField(QStringLiteral("cCardType"));
    RzDBEdit_CardMoney = edit("RzDBEdit_CardMoney", QStringLiteral("iCardMoney"), true);

    RzDBLookupCombo_Level = new DBLookupCombo(page);
    RzDBLookupCombo_Level->setObjectName(QStringLiteral("RzDBLookupCombo_Level"));
    RzDBLookupCombo_Level->SetDataSource(EditSource());
    RzDBLookupCombo_Level->SetDataField(QStringLiteral("LevelID"));
    // The list comes from the shared VIPLevel; the chosen row's ID goes into LevelID and its
    // LevelName is shown.
    RzDBLookupCombo_Level->SetListDataSet(data.dataSet(QStringLiteral("VIPLevel")));
    RzDBLookupCombo_Level->SetKeyField(QStringLiteral("ID"));
    RzDBLookupCombo_Level->SetListField(QStringLiteral("LevelName"));
    // WithButton gives the combo and its button in one row, and that row is what goes into the
    // grid.
    const PartnerEdit::BoxWithButton level = PartnerEdit::WithButton(RzDBLookupCombo_Level,
                                                                     "btnLevel",
                                                                     page);
    btnLevel = level.button;
    connect(btnLevel, &QToolButton::clicked, this, &TfrmVipEdit::btnLevelClick);

    RzDBEdit_Pile = edit("RzDBEdit_Pile", QStringLiteral("iBPile"), true);
    RzDBEdit_Discount = edit("RzDBEdit_Discount", QStringLiteral("iDiscount"), true);
    RzDBCheckBox_Close = new DBCheckBox(QStringLiteral("非使用中"), page);
    RzDBCheckBox_Close->setObjectName(QStringLiteral("RzDBCheckBox_Close"));
    RzDBCheckBox_Close->SetDataSource(EditSource());
    RzDBCheckBox_Close->SetDataField(QStringLiteral("IsClose"));

    place(0, 0, QStringLiteral("卡号编码"), RzDBEdit_ID);
    place(0, 1, QStringLiteral("名    称"), RzDBEdit_Name);
    place(1, 0, QStringLiteral("昵    称"), RzDBEdit_NickName);
    place(1, 1, QStringLiteral("联系电话"), RzDBEdit_Tel);
    place(2, 0, QStringLiteral("联系地址"), RzDBEdit_Address);
    place(2, 1, QStringLiteral("身 份 证"), RzDBEdit_IDCard);
    place(3, 0, QStringLiteral("出生日期"), RzDBDate_Birthday);
    place(3, 1, QStringLiteral("办卡日期"), RzDBDate_Begin);
    place(4, 0, QStringLiteral("卡面类型"), cbCardType);
    place(4, 1, QStringLiteral("卡面面值"), RzDBEdit_CardMoney);
    place(5, 0, QStringLiteral("会员等级"), level.row);
    place(5, 1, QStringLiteral("积    分"), RzDBEdit_Pile);
    place(6, 0, QStringLiteral("折    扣"), RzDBEdit_Discount);
    // The box has no label and sits in the box column of the second pair on row 6.
    grid->addWidget(RzDBCheckBox_Close, 6, 3);
    resize(640, 320);
}

void TfrmVipEdit::FormShow()
{
    // Required fields and table name are set before the base FormShow runs.
    RequiredFields = QStringLiteral("VIPCardID;VIPName");
    TableName = QStringLiteral("VIP");
    // Reread before the base show, so the lookup offers current levels from the start.
    rereadLevels(Data());
    TfrmComEdit::FormShow();
}

void TfrmVipEdit::dsOnNewRecord(DataSet &dataSet)
{
    // The base handler runs first; the defaults below are set after it.
    TfrmComEdit::dsOnNewRecord(dataSet);
    dataSet.FieldByName(QStringLiteral("dBeginDate"))->SetAsDateTime(Data().GetServerDate());
    dataSet.FieldByName(QStringLiteral("iDiscount"))->SetAsFloat(1);
    dataSet.FieldByName(QStringLiteral("IsClose"))->SetAsBoolean(false);
    // The card number is made from the ID the record holds after the base handler, as PadNumber(4,
    // ID).
    dataSet.FieldByName(QStringLiteral("VIPCardID"))
        ->SetAsString(PadNumber(4, dataSet.FieldByName(QStringLiteral("ID"))->AsInteger()));
}

void TfrmVipEdit::sDataChange(Field *field)
{
    // Only a change of LevelID is acted on; every other field change is ignored.
    if (!field || field->FieldName().compare(QLatin1String("LevelID"), Qt::CaseInsensitive) != 0)
        return;
    // The list shows the level's name and discount beside the member.
    DataSet *levels = RzDBLookupCombo_Level->ListDataSet();
    if (!levels || !levels->Active())
        return;
    for (const char *name : {"LevelName", "ZK"}) {
        // Fields the edited dataset lacks, or that are read-only, are skipped.
        Field *shown = EditDataSet()->FindField(QLatin1String(name));
        if (!shown || shown->ReadOnly())
            continue;
        // A null level clears both fields; otherwise the value comes from the level row whose ID
        // matches.
        shown->SetValue(
            field->IsNull()
                ? QVariant()
                : levels->Lookup(QStringLiteral("ID"), field->Value(), QLatin1String(name)));
    }
}

void TfrmVipEdit::SetDuplicateValue()
{
    // The text before "|" names the field, and the query after it finds another member (a
    // different id) with the same card number, quoted by QuotedSql.
    DuplicateCheck = QStringLiteral("【卡号编码】|select VIPCardID from VIP where  VIPCardID= ")
                     + QuotedSql(EditDataSet()->FieldByName(QStringLiteral("VIPCardID"))->AsString())
                     + QStringLiteral(" and id <> ")
                     + QString::number(
                         EditDataSet()->FieldByName(QStringLiteral("ID"))->AsInteger());
}

bool TfrmVipEdit::discountGiven()
{
    DataSet *member = EditDataSet();
    // With no record to check, the save is allowed to go on.
    if (!member || !member->Active() || member->IsEmpty())
        return true;
    // What is still typed in the box counts.
    if (!FieldDataLink::UpdateRecord(member))
        return false;
    // Only exactly zero is refused; 0.95 passes.
    if (member->FieldByName(QStringLiteral("iDiscount"))->AsFloat() != 0)
        return true;
    MessageService::instance().information(QStringLiteral("折扣不能为零！"));
    RzDBEdit_Discount->setFocus();
    return false;
}

void TfrmVipEdit::btnOk_NewClick()
{
    // The base save runs only once the discount has passed.
    if (discountGiven())
        TfrmComEdit::btnOk_NewClick();
}

void TfrmVipEdit::btnInsert_NewClick()
{
    // The same discount check guards saving and starting a new member.
    if (discountGiven())
        TfrmComEdit::btnInsert_NewClick();
}

void TfrmVipEdit::btnLevelClick()
{
    TData &data = Data();
    TSystemFunctionRight &rights = m_rights;
    ShowModalForm([&data, &rights] { return new TfrmVipLevel(data, rights); }, this);
    // Reread after the levels window closes, so the levels just added appear in the combo.
    rereadLevels(data);
}
