/*
 * Builds and runs the customer editor on top of TfrmComEdit. The constructor fills the 基本信息 page
 * and adds the 详细信息 page with data-aware widgets bound to EditSource(), so every box edits the
 * record being edited; it takes the 银行信息 page and the area box from PartnerEdit. FormShow sets the
 * required fields and the table, opens the area and level lists, then runs the base part. The
 * remaining overrides give new records their default price level, copy the area name when DQID
 * changes, set the short-name duplicate rule and, after a save, reload the balances the server
 * keeps.
 */
#include "client/masterdata/CustomerEdit.h"

#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/ComJbzl.h"
#include "client/masterdata/PartnerEdit.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/ModalForm.h"
#include "client/workspace/WindowFactory.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The enable check and WindowFactory::Create both use this name, so the button is enabled only
// when Create can build the window.
const QString memberLevelWindow = QStringLiteral("TfrmVipLevel");

// Closing and reopening runs the list's query again, so a lookup bound to it sees rows added
// meanwhile; null does nothing.
void reopen(DataSet *dataSet)
{
    if (!dataSet)
        return;
    dataSet->Close();
    dataSet->Open();
}

} // namespace

// The combo shows the levels in this order. New records get "批发价", and the drop-down check
// compares the combo's count with the size of this list, which is 4.
QStringList TfrmCustomEdit::PriceLevels()
{
    return {QStringLiteral("批发价"),
            QStringLiteral("会员价"),
            QStringLiteral("VIP价"),
            QStringLiteral("零售价")};
}

TfrmCustomEdit::TfrmCustomEdit(TData &data, DataSet *dataSet, const QString &mode, QWidget *parent)
    : TfrmComEdit(data, dataSet, mode, parent)
{
    SetComponentName(QStringLiteral("frmCustomEdit"));

    // Each of the three helpers creates its widget on the given page, names it, and binds it to
    // the edit source and the given field.
    auto edit = [this](QWidget *page, const char *name, const QString &field) {
        auto *e = new DBEdit(page);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(EditSource());
        e->SetDataField(field);
        return e;
    };
    auto numberEdit = [this](QWidget *page, const char *name, const QString &field) {
        auto *e = new DBNumberEdit(page);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(EditSource());
        e->SetDataField(field);
        return e;
    };
    auto combo = [this](QWidget *page, const char *name, const QString &field) {
        auto *c = new DBComboBox(page);
        c->setObjectName(QLatin1String(name));
        c->SetDataSource(EditSource());
        c->SetDataField(field);
        return c;
    };

    // 基本信息
    QWidget *page = TabSheet_JBXX;
    auto *grid = new QGridLayout(page);
    // Each logical column takes two grid columns, caption then box. For example, place(2, 1, …)
    // puts the caption in grid column 2 and the box in column 3 of row 2.
    auto place = [grid, page](int row, int column, const QString &caption, QWidget *box) {
        grid->addWidget(new QLabel(caption, page), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    };
    // The code box comes from the base and only needs its field.
    RzDBEdit_ID->SetDataField(QStringLiteral("BH"));
    RzDBEdit_Name = edit(page, "RzDBEdit_Name", QStringLiteral("MC"));
    // The filter lets eventFilter see the short-name box lose focus, which triggers NameBoxLeft.
    RzDBEdit_Name->installEventFilter(this);
    RzDBEdit_ZJM = edit(page, "RzDBEdit_ZJM", QStringLiteral("ZJM"));
    RzDBEdit_QC = edit(page, "RzDBEdit_QC", QStringLiteral("QC"));
    // The area row widget holds both the combo and its button, and that row is what goes into the
    // grid.
    const PartnerEdit::AreaBox area = PartnerEdit::AddAreaBox(*this, data, page);
    RzDBLookupCombo_DQ = area.combo;
    btnNewDq = area.button;
    RzDBEdit_LXR = edit(page, "RzDBEdit_LXR", QStringLiteral("LXR"));
    RzDBEdit_DH = edit(page, "RzDBEdit_DH", QStringLiteral("DH"));
    RzDBEdit_CZ = edit(page, "RzDBEdit_CZ", QStringLiteral("CZ"));
    RzDBEdit_DZ = edit(page, "RzDBEdit_DZ", QStringLiteral("DZ"));
    RzDBEdit_WZ = edit(page, "RzDBEdit_WZ", QStringLiteral("WZ"));
    RzDBEdit_DY = edit(page, "RzDBEdit_DY", QStringLiteral("DY"));
    RzDBEdit_YB = edit(page, "RzDBEdit_YB", QStringLiteral("YB"));
    // The level combo writes the ID of the chosen VIPLevel row into LevelID and shows its
    // LevelName.
    RzDBLookupCombo_Level = new DBLookupCombo(page);
    RzDBLookupCombo_Level->setObjectName(QStringLiteral("RzDBLookupCombo_Level"));
    RzDBLookupCombo_Level->SetDataSource(EditSource());
    RzDBLookupCombo_Level->SetDataField(QStringLiteral("LevelID"));
    RzDBLookupCombo_Level->SetListDataSet(data.dataSet(QStringLiteral("VIPLevel")));
    RzDBLookupCombo_Level->SetKeyField(QStringLiteral("ID"));
    RzDBLookupCombo_Level->SetListField(QStringLiteral("LevelName"));
    const PartnerEdit::BoxWithButton level = PartnerEdit::WithButton(RzDBLookupCombo_Level,
                                                                     "btnNewLevel",
                                                                     page);
    btnNewLevel = level.button;
    // The member levels are their own window, opened through the window
    // registry; a program without it offers no button.
    btnNewLevel->setEnabled(WindowFactory::Contains(memberLevelWindow));
    // ShowModalForm builds the level window through the factory lambda. The 折扣等级 caption is set
    // only when the window is a TfrmComJbzl. Once the window closes, VIPLevel is reopened so the
    // level combo offers any levels added there.
    connect(btnNewLevel, &QToolButton::clicked, this, [this] {
        ShowModalForm(
            [] {
                QWidget *window = WindowFactory::Create(memberLevelWindow);
                if (auto *list = qobject_cast<TfrmComJbzl *>(window))
                    list->Hint = QStringLiteral("折扣等级");
                return window;
            },
            this);
        reopen(Data().dataSet(QStringLiteral("VIPLevel")));
    });
    cbPriceLevel = combo(page, "cbPriceLevel", QStringLiteral("PriceLevel"));
    // A drop-down list allows only the listed levels, not typed text.
    cbPriceLevel->SetStyle(DBComboBox::Style::DropDownList);
    cbPriceLevel->addItems(PriceLevels());
    RzDBEdit_QCJE = numberEdit(page, "RzDBEdit_QCJE", QStringLiteral("QCJE"));
    RzDBCheckBox_ZT = new DBCheckBox(QStringLiteral("非使用中"), page);
    RzDBCheckBox_ZT->setObjectName(QStringLiteral("RzDBCheckBox_ZT"));
    RzDBCheckBox_ZT->SetDataSource(EditSource());
    RzDBCheckBox_ZT->SetDataField(QStringLiteral("ZT"));

    place(0, 0, QStringLiteral("编    号"), RzDBEdit_ID);
    place(0, 1, QStringLiteral("简    称"), RzDBEdit_Name);
    place(1, 0, QStringLiteral("助 记 码"), RzDBEdit_ZJM);
    place(1, 1, QStringLiteral("全    称"), RzDBEdit_QC);
    place(2, 0, QStringLiteral("所属地区"), area.row);
    place(2, 1, QStringLiteral("联 系 人"), RzDBEdit_LXR);
    place(3, 0, QStringLiteral("电    话"), RzDBEdit_DH);
    place(3, 1, QStringLiteral("传    真"), RzDBEdit_CZ);
    place(4, 0, QStringLiteral("通讯地址"), RzDBEdit_DZ);
    place(4, 1, QStringLiteral("网    址"), RzDBEdit_WZ);
    place(5, 0, QStringLiteral("电子邮箱"), RzDBEdit_DY);
    place(5, 1, QStringLiteral("邮    编"), RzDBEdit_YB);
    place(6, 0, QStringLiteral("折扣等级"), level.row);
    place(6, 1, QStringLiteral("价格等级"), cbPriceLevel);
    place(7, 0, QStringLiteral("期初应收"), RzDBEdit_QCJE);
    // The check box sits in grid column 3, the box column of the second pair, on the 期初应收 row.
    grid->addWidget(RzDBCheckBox_ZT, 7, 3);
    // The empty stretched row 8 keeps the rows packed at the top of the page.
    grid->setRowStretch(8, 1);

    // 详细信息: each box offers the dictionary list its name stands for.
    TabSheet_XXXX = new QWidget(RzPageClient);
    TabSheet_XXXX->setObjectName(QStringLiteral("TabSheet_XXXX"));
    RzPageClient->addTab(TabSheet_XXXX, QStringLiteral("详细信息"));
    auto *details = new QFormLayout(TabSheet_XXXX);
    KHLY = combo(TabSheet_XXXX, "KHLY", QStringLiteral("Laiy"));
    KHZT = combo(TabSheet_XXXX, "KHZT", QStringLiteral("Zhuangt"));
    KHDJ = combo(TabSheet_XXXX, "KHDJ", QStringLiteral("dengji"));
    XYDJ = combo(TabSheet_XXXX, "XYDJ", QStringLiteral("Xingy"));
    details->addRow(QStringLiteral("客户来源"), KHLY);
    details->addRow(QStringLiteral("客户状态"), KHZT);
    details->addRow(QStringLiteral("客户等级"), KHDJ);
    details->addRow(QStringLiteral("信用等级"), XYDJ);

    const PartnerEdit::BankPage bank = PartnerEdit::AddBankPage(*this, true);
    TabSheet_YHXX = bank.page;
    RzDBEdit_YHZH = bank.account;
    RzDBEdit_KHYH = bank.bank;
    RzDBEdit_NSH = bank.taxNumber;
    RzDBEdit_XYED = bank.creditLimit;
    RzDBEdit_BZ = bank.remarks;

    resize(620, 360);
}

void TfrmCustomEdit::FormShow()
{
    RequiredFields = QStringLiteral("BH;MC;DQID");
    TableName = QStringLiteral("KH");
    // The area and level lists are opened only when they are not already active, so the lookups
    // have rows; a list that is already open keeps its rows.
    for (const char *name : {"Dq", "VIPLevel"}) {
        if (DataSet *list = Data().dataSet(QLatin1String(name)); list && !list->Active())
            list->Open();
    }
    TfrmComEdit::FormShow();
    // The price levels are the box's own; whatever fills the editors' combo
    // boxes on drop-down does not replace them.
    connect(cbPriceLevel, &DBComboBox::dropDown, this, [this] {
        // Anything that fills the combo on drop-down changes its count, and the count check puts
        // back the four levels. For example, if the combo holds 6 items, 6 differs from 4, so it
        // is cleared and refilled.
        if (cbPriceLevel->count() != PriceLevels().size()) {
            cbPriceLevel->clear();
            cbPriceLevel->addItems(PriceLevels());
        }
    });
}

void TfrmCustomEdit::dsOnNewRecord(DataSet &dataSet)
{
    TfrmComEdit::dsOnNewRecord(dataSet);
    // The price level is set after the base defaults, so every new customer starts at 批发价.
    dataSet.FieldByName(QStringLiteral("PriceLevel"))->SetAsString(QStringLiteral("批发价"));
}

void TfrmCustomEdit::sDataChange(Field *field)
{
    // The field name is compared case-insensitively, and only a change to DQID copies the area
    // name. A null field does nothing.
    if (field && field->FieldName().compare(QLatin1String("DQID"), Qt::CaseInsensitive) == 0)
        PartnerEdit::CopyAreaName(Data(), EditDataSet());
}

void TfrmCustomEdit::SetDuplicateValue()
{
    DuplicateCheck = PartnerEdit::DuplicateRule(QStringLiteral("【客户简称】"),
                                                QStringLiteral("KH"),
                                                EditDataSet());
}

void TfrmCustomEdit::MyAfterApplyUpdates()
{
    DataSet *kh = EditDataSet();
    const int id = kh->FieldByName(QStringLiteral("ID"))->AsInteger();
    DataSet *scratch = Data().GetTmpDataSet();
    // QMJE-YXJE is computed by the server under the alias aSJJE, matching the record's aSJJE
    // field.
    if (!Data().OpenSQL(scratch,
                        QStringLiteral("select QMJE, QMJE-YXJE as aSJJE from KH where ID=")
                            + QString::number(id),
                        true))
        return;
    // When no row is found for the saved ID, the record is left as it is.
    if (scratch->IsEmpty()) {
        scratch->Close();
        return;
    }
    const double qmje = scratch->FieldByName(QStringLiteral("QMJE"))->AsFloat();
    const double sjje = scratch->FieldByName(QStringLiteral("aSJJE"))->AsFloat();
    scratch->Close();
    Field *qm = kh->FieldByName(QStringLiteral("QMJE"));
    Field *sj = kh->FieldByName(QStringLiteral("aSJJE"));
    // When both balances already match the server's, nothing is written and no second update is
    // sent.
    if (qm->AsFloat() == qmje && sj->AsFloat() == sjje)
        return;
    // The balances are the bills' to keep: the record shows them, and the
    // change counter gives the update something to write.
    kh->Edit();
    // Incrementing ITMP changes the record even when only the balances differ, so the update that
    // follows has a change to send.
    Field *itmp = kh->FieldByName(QStringLiteral("ITMP"));
    itmp->SetAsInteger(itmp->AsInteger() + 1);
    qm->SetAsFloat(qmje);
    sj->SetAsFloat(sjje);
    kh->Post();
    kh->ApplyUpdates(0);
}

void TfrmCustomEdit::NameBoxLeft()
{
    // Surrounding spaces are trimmed before the name goes to PartnerEdit.
    PartnerEdit::FillFromShortName(EditDataSet(), RzDBEdit_Name->text().trimmed());
}

bool TfrmCustomEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-out on the short-name box, and only while an edit dataset exists, triggers
    // NameBoxLeft. Every event still reaches the base filter.
    if (watched == RzDBEdit_Name && event->type() == QEvent::FocusOut && EditDataSet())
        NameBoxLeft();
    return TfrmComEdit::eventFilter(watched, event);
}
