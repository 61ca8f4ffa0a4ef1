/*
 * Runs the till window on top of the generic bill form TfrmComDj. A retail sale is a LSKDZB header
 * with LSKD lines, shown in a read-only grid and driven by function keys and a strip of buttons. A
 * scanned or picked code becomes a new line through AddItem, which appends a header first when
 * there is no sale. The change, discount, recall and tender dialogs hand back values that the
 * window writes into the datasets. Paying runs TSaleFinish and holding saves with BillType "1";
 * both then load bill 0 so the stored lines leave the screen.
 */
#include "client/pos/LsOut.h"

#include "client/bills/BillDelete.h"
#include "client/bills/BillPickers.h"
#include "client/bills/BillSettings.h"
#include "client/data/AppConfig.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/pos/CheckoutMath.h"
#include "client/pos/FrmCash.h"
#include "client/pos/FrmModify.h"
#include "client/pos/FrmQd.h"
#include "client/pos/FrmZk.h"
#include "client/pos/SaleFinish.h"
#include "client/pos/Vip.h"
#include "client/pos/XiaoPiaoPrint.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// True when the dataset has a record in edit or insert state, that is, one not yet posted; false
// for null.
bool editing(const DataSet *dataSet)
{
    return dataSet
           && (dataSet->State() == DataSetState::Edit || dataSet->State() == DataSetState::Insert);
}

} // namespace

TfrmLsOut::TfrmLsOut(TData &data, TSystemFunctionRight &rights, QWidget *parent)
    : TfrmComDj(data, rights, parent)
{
    setObjectName(QStringLiteral("frmLsOut"));
    setWindowTitle(QStringLiteral("收银台"));
    // The company's default discount; a company without one sells at full price.
    m_discount = FDiscount == 0 ? 1.0 : FDiscount;
    buildStrips();
    buildColumns();
}

QString TfrmLsOut::HeaderStatement(qint64 id)
{
    // The ID goes in as a number. LoadBill(0) and FormShow ask for ID 0 to show the till with no
    // sale.
    return QStringLiteral(" select Z.*,V.VIPName,K.BH as aKHBH, K.MC as aKHMC,C.MC as aCKMC,"
                          "PriceLevel  from LSKDZB Z,KH K,CK C,VIP V, Z left join K on Z.KHID = "
                          "K.ID,  Z left join V on Z.VIPID=V.ID,  Z left outer join C on Z.CKID = "
                          "C.ID  where Z.ID=")
           + QString::number(id) + QStringLiteral(" order by Z.DJBH  ");
}

QString TfrmLsOut::LineStatement(qint64 id)
{
    // Lines come in HH order, with the item's code, name, unit and size under the a-prefixed names
    // the grid columns use.
    return QStringLiteral(" select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG  "
                          "from LSKD M, HP H, M inner join H on M.HPID=H.ID  where ZBID = ")
           + QString::number(id) + QStringLiteral(" order by M.HH");
}

QString TfrmLsOut::ItemStatement(const QString &code)
{
    // The code is quoted through QuotedSql; JQJ is the price AddItem puts on the new line.
    return QStringLiteral(" select ID,BH,PM,GG,DW,JJ,JJJ,JQJ from hp where bh=") + QuotedSql(code);
}

// Hands the generic form LineStatement for a header's lines.
QString TfrmLsOut::LineQuery(qint64 headerId) const
{
    return LineStatement(headerId);
}

void TfrmLsOut::buildStrips()
{
    ToolBar1->hide(); // its actions stay on the window with their shortcuts

    // The header strip: the caption, the member, the warehouse, the date and number.
    lblBillDate->setText(QStringLiteral("日期："));
    lblInvoNo->setText(QStringLiteral("单号："));
    // Panel3's layout is taken as a QGridLayout; the member and warehouse widgets fill its first
    // row, and column 5 takes the spare width.
    auto *grid = static_cast<QGridLayout *>(Panel3->layout());
    auto *vipLabel = new QLabel(QStringLiteral("VIP会员："), Panel3);
    lblVIPName = new QLabel(Panel3);
    lblVIPName->setObjectName(QStringLiteral("lblVIPName"));
    lblVIPName->setMinimumWidth(120);
    btnVIP = new QPushButton(QStringLiteral("..."), Panel3);
    btnVIP->setObjectName(QStringLiteral("btnVIP"));
    btnVIP->setFocusPolicy(Qt::NoFocus);
    auto *ckLabel = new QLabel(QStringLiteral("仓库："), Panel3);
    cmbCK = new DBLookupCombo(Panel3);
    cmbCK->setObjectName(QStringLiteral("cmbCK"));
    cmbCK->SetDataField(QStringLiteral("CKID"));
    ckLabel->setBuddy(cmbCK);
    grid->addWidget(vipLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(lblVIPName, 0, 1);
    grid->addWidget(btnVIP, 0, 2);
    grid->addWidget(ckLabel, 0, 3, Qt::AlignRight);
    grid->addWidget(cmbCK, 0, 4);
    grid->setColumnStretch(5, 1);
    pStatus->hide();
    // Like every action of the till, choosing a member runs inside Handle, the window's handler.
    connect(btnVIP, &QPushButton::clicked, this, [this] { Handle([this] { ChooseVip(); }); });

    // The grid is read only; the keys do the work.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetAlwaysShowEditor(false);
    DBGrid1->SetShowFooter(true);
    QFont font = DBGrid1->font();
    font.setPixelSize(16);
    DBGrid1->setFont(font);
    DBGrid1->SetRowHeight(25);
    // Enter or a double-click on a row opens the line change, except when the window only views a
    // sale.
    connect(DBGrid1, &TDBGridEh::rowActivated, this, [this] {
        if (!FView)
            Handle([this] { ModifyLine(); });
    });

    // The bottom strip: the code box, 收款 and the total.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    PanelCode = new QFrame(this);
    PanelCode->setObjectName(QStringLiteral("PanelCode"));
    auto *bottom = new QHBoxLayout(PanelCode);
    auto *codeLabel = new QLabel(QStringLiteral("货品编号+回车键："), PanelCode);
    edtCode = new QLineEdit(PanelCode);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(20);
    QFont big = edtCode->font();
    big.setPixelSize(22);
    edtCode->setFont(big);
    // The ellipsis of the code box: the item picker, whose choice goes in as if typed.
    btnCodeHelp = new QPushButton(QStringLiteral("..."), PanelCode);
    btnCodeHelp->setObjectName(QStringLiteral("btnCodeHelp"));
    btnCodeHelp->setFocusPolicy(Qt::NoFocus);
    btnCodeHelp->setFixedWidth(36);
    connect(btnCodeHelp, &QPushButton::clicked, this, [this] {
        Handle([this] { openItemPicker(); });
    });
    btnCash2 = new QPushButton(QStringLiteral("收款F9"), PanelCode);
    btnCash2->setObjectName(QStringLiteral("btnCash2"));
    btnCash2->setFocusPolicy(Qt::NoFocus);
    auto *totalLabel = new QLabel(QStringLiteral("合计金额："), PanelCode);
    lblTotal = new QLabel(QStringLiteral("0.00"), PanelCode);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    QFont totalFont = lblTotal->font();
    totalFont.setPixelSize(28);
    totalFont.setBold(true);
    lblTotal->setFont(totalFont);
    lblTotal->setStyleSheet(QStringLiteral("color: red;"));
    lblTotal->setMinimumWidth(160);
    bottom->addWidget(codeLabel);
    bottom->addWidget(edtCode, 1);
    bottom->addWidget(btnCodeHelp);
    bottom->addWidget(btnCash2);
    bottom->addSpacing(20);
    bottom->addWidget(totalLabel);
    bottom->addWidget(lblTotal);
    // The code strip goes just above PanelBottom, which FormShow hides.
    outer->insertWidget(outer->indexOf(PanelBottom), PanelCode);
    // Enter is not turned into Tab in the code box, so returnPressed reaches AddItem.
    switchEnterAsTab(edtCode, false);
    connect(edtCode, &QLineEdit::returnPressed, this, [this] {
        Handle([this] { AddItem(edtCode->text()); });
    });

    // The right strip: one button a key.
    auto *middle = new QHBoxLayout;
    // The grid is taken out of the outer layout and put back at its old index, inside a row with
    // the button strip on its right.
    const int gridIndex = outer->indexOf(DBGrid1);
    outer->removeWidget(DBGrid1);
    middle->addWidget(DBGrid1, 1);
    PanelRight = new QFrame(this);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    auto *right = new QVBoxLayout(PanelRight);
    // Makes one unfocusable strip button; when an operation is given, a click runs it inside
    // Handle. FormKeyDown clicks these buttons, so keys and mouse take the same path.
    const auto key = [this,
                      right](const char *name, const QString &caption, void (TfrmLsOut::*op)()) {
        auto *button = new QPushButton(caption, PanelRight);
        button->setObjectName(QString::fromLatin1(name));
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(36);
        right->addWidget(button);
        if (op)
            connect(button, &QPushButton::clicked, this, [this, op] {
                Handle([this, op] { (this->*op)(); });
            });
        return button;
    };
    // 锁屏 has no operation, so neither its button nor F2 does anything.
    btnLock = key("btnLock", QStringLiteral("锁屏F2"), nullptr);
    btnHold = key("btnHold", QStringLiteral("挂单F3"), &TfrmLsOut::HoldBill);
    btnRecall = key("btnRecall", QStringLiteral("取单F4"), &TfrmLsOut::RecallBill);
    btnModifyLine = key("btnModifyLine", QStringLiteral("修改F5"), &TfrmLsOut::ModifyLine);
    btnDiscount = key("btnDiscount", QStringLiteral("整单打折F6"), &TfrmLsOut::DiscountBill);
    btnDeleteLine = key("btnDeleteLine", QStringLiteral("删除单品F7"), &TfrmLsOut::DeleteLine);
    btnDeleteBill = key("btnDeleteBill", QStringLiteral("删除整单F8"), &TfrmLsOut::DeleteBill);
    btnCash = key("btnCash", QStringLiteral("收款F9"), &TfrmLsOut::TakePayment);
    btnReprint = key("btnReprint", QStringLiteral("重打小票F10"), &TfrmLsOut::ReprintReceipt);
    right->addStretch(1);
    // The bottom 收款 button is a second way into TakePayment.
    connect(btnCash2, &QPushButton::clicked, this, [this] { Handle([this] { TakePayment(); }); });
    middle->addWidget(PanelRight);
    outer->insertLayout(gridIndex, middle, 1);
}

void TfrmLsOut::buildColumns()
{
    const auto column = [this](const char *field, const QString &title, int width) {
        GridColumn *added = DBGrid1->AddColumn(QString::fromLatin1(field), title, width);
        added->SetReadOnly(true);
        return added;
    };
    // HH, the line sequence field, stays hidden; the footer shows "合计" under the code and sums the
    // quantity and the amount.
    column("HH", QStringLiteral("序号"), 40)->SetVisible(false);
    GridColumn *code = column("aBH", QStringLiteral("货品编号"), 110);
    code->SetFooterValueType(FooterValueType::StaticText);
    code->SetFooterText(QStringLiteral("合计"));
    column("aPM", QStringLiteral("货品名称"), 180);
    column("aGG", QStringLiteral("规格型号"), 100);
    column("aDW", QStringLiteral("单位"), 50);
    column("SL", QStringLiteral("数量"), 70)->SetFooterValueType(FooterValueType::Sum);
    column("DJ", QStringLiteral("单价"), 80);
    column("NZK", QStringLiteral("折扣"), 60);
    GridColumn *amount = column("cJE", QStringLiteral("金额"), 100);
    amount->SetDisplayFormat(QStringLiteral("#,0.00"));
    amount->SetFooterValueType(FooterValueType::Sum);
    amount->SetFooterDisplayFormat(QStringLiteral("#,0.00"));
    column("SRCNO", QStringLiteral("订单号"), 90)->SetVisible(false);
}

void TfrmLsOut::FormShow()
{
    TData &data = Data();
    // The warehouse list gets the user's warehouse SQL only when it has no statement yet. A
    // failure to open it is reported, and the combo still gets the dataset.
    if (DataSet *warehouses = data.dataSet(QStringLiteral("Ck"))) {
        ReportFailures([&] {
            warehouses->Close();
            if (warehouses->CommandText().isEmpty())
                warehouses->SetCommandText(Rights().WarehouseSQL());
            warehouses->Open();
        });
        cmbCK->SetListDataSet(warehouses);
    }
    // The header and detail sources come from the data module; the warehouse combo edits the
    // header's CKID.
    DataSource *header = data.dataSource(QStringLiteral("sLskdzb"));
    SetHeaderSource(header);
    SetDetailSource(data.dataSource(QStringLiteral("sLskd")));
    cmbCK->SetDataSource(header);

    // These strings give the generic bill form the tables, the header fields copied to lines, the
    // required fields and the line sequence field; they are set before TfrmComDj::FormShow runs.
    strZbTable = QStringLiteral("LSKDZB");
    strMxDetailTables = QStringLiteral("LSKD");
    FObjectName = QStringLiteral("mnuLskd");
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbMustFields = QStringLiteral("DJBH;RQ;CKID;YWY");
    strZbHelpFields = QStringLiteral("AKHBH");
    strMxMustFields = QStringLiteral("ABH");
    strMxSequenceField = QStringLiteral("HH");

    // Opened from the menu the till starts with no sale, whatever sale the
    // retail bill list stands on; opened from the list it shows that sale.
    if (!FView) {
        if (DataSet *headers = HeaderSet()) {
            headers->Close();
            headers->SetCommandText(HeaderStatement(0));
            ReportFailures([headers] { headers->Open(); });
        }
    }
    TfrmComDj::FormShow();

    PanelBottom->hide(); // the generic barcode bar; the till has its code box
    // The cashier reads plain amounts, not the ledger's ruled digits.
    DBGrid1->SetOnDrawColumnCell({});
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetRowHeight(25);
    // In view mode, the code and key strips are hidden and the header panels disabled, so the sale
    // can only be read.
    PanelCode->setVisible(!FView);
    PanelRight->setVisible(!FView);
    Panel3->setEnabled(!FView);
    pTitle->setEnabled(!FView);
    pStatus->hide();

    // The till fills the main window's area, from its top left corner: a
    // frame left where the area cascades new windows would push the right
    // strip past the edge.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && frame->mdiArea())
        frame->setGeometry(QRect(QPoint(0, 0), frame->mdiArea()->viewport()->size()));
    RefreshTotal();
    if (!FView)
        backToCode();
}

bool TfrmLsOut::FormKeyDown(QKeyEvent *event)
{
    if (TfrmComDj::FormKeyDown(event))
        return true;
    // The base handler goes first. F-keys with Ctrl or Alt are left alone, and in view mode none
    // of the till's keys act.
    if (FView || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_F2:
        return true; // 锁屏 does nothing yet
    case Qt::Key_F3:
        btnHold->click();
        return true;
    case Qt::Key_F4:
        btnRecall->click();
        return true;
    case Qt::Key_F5:
        btnModifyLine->click();
        return true;
    case Qt::Key_F6:
        btnDiscount->click();
        return true;
    case Qt::Key_F7:
        btnDeleteLine->click();
        return true;
    case Qt::Key_F8:
        btnDeleteBill->click();
        return true;
    case Qt::Key_F9:
        btnCash->click();
        return true;
    case Qt::Key_F10:
        btnReprint->click();
        return true;
    default:
        return false;
    }
}

void TfrmLsOut::ZbOnNewRecord(DataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    // Every sale draws its "LS" number for its ID, also with gap-free
    // numbers on: an ID of 0 would let two sales share their lines.
    Field *id = dataSet.FieldByName(QStringLiteral("ID"));
    const QDateTime now = Data().GetServerDateTime();
    // The day passed to NextBillNo is the server's date as yyyy-MM-dd.
    const QString month = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    DataSet *scratch = Data().GetTmpDataSet();
    // The scratch dataset used by both NextBillNo calls is closed on leaving, also when one of
    // them throws.
    const auto closeScratch = qScopeGuard([scratch] { scratch->Close(); });
    // Only a header whose ID is still 0 draws one; BillKeyFromNo turns the LS number into the key.
    if (id->AsInteger() == 0)
        id->SetValue(BillKeyFromNo(NextBillNo(Data(), QStringLiteral("LS"), month, scratch)));
    dataSet.FieldByName(QStringLiteral("RQ"))->SetAsDateTime(now);
    // The sale's server start time and a running clock are kept, so LineStampTime can stamp each
    // line without asking the server again.
    m_saleStart = now;
    m_saleClock.start();
    dataSet.FieldByName(QStringLiteral("YWY"))->SetAsString(Rights().UserName());
    dataSet.FieldByName(QStringLiteral("CZY"))->SetAsString(Rights().UserName());
    // VIPID 1 is the member whose name AddItem shows for a new sale.
    dataSet.FieldByName(QStringLiteral("VIPID"))->SetValue(1);
    dataSet.FieldByName(QStringLiteral("DJBH"))
        ->SetAsString(NextBillNo(Data(), QStringLiteral("PS"), month, scratch));
    dataSet.FieldByName(QStringLiteral("KHID"))->SetValue(0);
}

QDateTime TfrmLsOut::LineStampTime() const
{
    // For example, a sale begun at 10:00:00 whose line is added 90 seconds later gets 10:01:30.
    if (m_saleStart.isValid() && m_saleClock.isValid())
        return m_saleStart.addMSecs(m_saleClock.elapsed());
    return TfrmComDj::LineStampTime(); // a recalled sale
}

void TfrmLsOut::sMxDataChange(Field *field)
{
    TfrmComDj::sMxDataChange(field);
    // A line's amount changed while it is being edited.
    if (field && !field->FieldName().compare(QLatin1String("cJE"), Qt::CaseInsensitive))
        RefreshTotal();
}

bool TfrmLsOut::hasLines() const
{
    DataSet *lines = DetailSet();
    return lines && lines->Active() && !lines->IsEmpty();
}

QString TfrmLsOut::TotalText() const
{
    return lblTotal->text();
}

void TfrmLsOut::RefreshTotal()
{
    // The footer's sum, read without moving off a line being entered.
    DataSet *lines = DetailSet();
    // The amount is summed over the dataset rather than by moving through records; a missing or
    // closed set counts as 0.
    const double total = lines && lines->Active() ? lines->Sum(QStringLiteral("cJE")).toDouble()
                                                  : 0.0;
    lblTotal->setText(Checkout::AmountText(total));
}

void TfrmLsOut::backToCode()
{
    // Focus moves only when the box is visible; in view mode the code strip is hidden and focus
    // stays where it is.
    if (edtCode->isVisible())
        edtCode->setFocus();
}

void TfrmLsOut::LoadBill(qint64 id)
{
    DataSet *header = HeaderSet();
    if (!header)
        return;
    // Loading clears the unsaved flag and the sale clock, so lines added to a recalled sale take
    // the base form's stamp. m_scrollSuspended stays set for the reload, and the guard resets it
    // even if Open throws.
    SetCanSave(false);
    m_saleStart = QDateTime();
    m_saleClock.invalidate();
    m_scrollSuspended = true;
    const auto resume = qScopeGuard([this] { m_scrollSuspended = false; });
    header->Close();
    header->SetCommandText(HeaderStatement(id));
    header->Open();
    IniRecord();
    // The member label follows the loaded header and is cleared when there is no sale.
    lblVIPName->setText(
        header->IsEmpty() ? QString() : header->FieldByName(QStringLiteral("VIPName"))->AsString());
    RefreshTotal();
}

void TfrmLsOut::AddItem(const QString &code)
{
    DataSet *header = HeaderSet();
    DataSet *lines = DetailSet();
    if (FView || !header || !lines)
        return;
    // An empty Enter only returns focus to the box.
    if (code.isEmpty()) {
        backToCode();
        return;
    }
    DataSet *item = Data().GetTmpDataSet();
    const auto closeItem = qScopeGuard([item] { item->Close(); });
    // A scan the server could not answer (the connection lost, the server
    // down) reaches the cashier through the window's handler; it must not
    // simply do nothing, as if the key had not been pressed.
    item->Close();
    item->SetCommandText(ItemStatement(code));
    item->Open();
    // An unknown code is reported, and the code box keeps its text so it can be corrected.
    if (item->IsEmpty()) {
        MessageService::instance().information(QStringLiteral("没有该编号的货品"));
        backToCode();
        return;
    }
    // The item's values are copied out and the dataset closed, because the member lookup below
    // also draws a scratch dataset.
    const QVariant itemId = item->FieldByName(QStringLiteral("ID"))->Value();
    const QString number = item->FieldByName(QStringLiteral("BH"))->AsString();
    const QVariant name = item->FieldByName(QStringLiteral("PM"))->Value();
    const QVariant size = item->FieldByName(QStringLiteral("GG"))->Value();
    const QVariant unit = item->FieldByName(QStringLiteral("DW"))->Value();
    const QVariant retail = item->FieldByName(QStringLiteral("JQJ"))->Value();
    item->Close();
    edtCode->clear();
    // Each scan adds quantity 1; editNum is set to 1 and read back for SL below.
    editNum->setText(QStringLiteral("1"));

    // The sale begins with the first scan: when there is no header, or one without a date, a
    // header is appended.
    if (header->IsEmpty() || header->FieldByName(QStringLiteral("RQ"))->IsNull()) {
        header->Append();
        // A new sale is the walk-in customer's until a member is chosen.
        DataSet *member = Data().GetTmpDataSet();
        const auto closeMember = qScopeGuard([member] { member->Close(); });
        QString name;
        if (Data().OpenSQL(member, QStringLiteral("select VIPName from VIP where ID=1"), true)
            && !member->IsEmpty())
            name = member->Fields().at(0)->AsString();
        header->FieldByName(QStringLiteral("VIPName"))->SetAsString(name);
        lblVIPName->setText(name);
    }
    // Any line still being edited is posted first, so the new line is appended from browse state.
    if (editing(lines))
        lines->Post();
    lines->Append();
    lines->FieldByName(QStringLiteral("HPID"))->SetValue(itemId);
    lines->FieldByName(QStringLiteral("aPM"))->SetValue(name);
    lines->FieldByName(QStringLiteral("aGG"))->SetValue(size);
    lines->FieldByName(QStringLiteral("aDW"))->SetValue(unit);
    lines->FieldByName(QStringLiteral("DJ"))->SetValue(retail);
    // The code runs the bill window's item lookup: the retail price and the cost.
    lines->FieldByName(QStringLiteral("aBH"))->SetAsString(number);
    // The line takes the current factor: the company default, or the discount of the member
    // chosen.
    lines->FieldByName(QStringLiteral("NZK"))->SetAsFloat(m_discount);
    lines->FieldByName(QStringLiteral("SL"))->SetAsFloat(editNum->text().toDouble());
    lines->Post();
    RefreshTotal();
    backToCode();
}

void TfrmLsOut::openItemPicker()
{
    if (FView)
        return;
    // The picker starts from the text in the code box; an empty result means nothing was chosen.
    const QString code = BillPickers::ChooseItem(Data(), Rights(), edtCode->text(), this);
    if (code.isEmpty()) {
        backToCode();
        return;
    }
    edtCode->setText(code);
    AddItem(code);
}

void TfrmLsOut::ChooseVip()
{
    DataSet *header = HeaderSet();
    if (FView || !header)
        return;
    const std::optional<TMemberChoice> member = ChooseMember(Data(), Rights(), this);
    if (!member || member->ID.isEmpty())
        return;
    // The member's discount becomes the factor for later lines and, through SetAllLines, for every
    // line already on the bill.
    m_discount = member->Discount;
    lblVIPName->setText(member->Name);
    // With no sale on screen, only m_discount and the label change.
    if (header->Active() && !header->IsEmpty()) {
        if (header->State() == DataSetState::Browse)
            header->Edit();
        header->FieldByName(QStringLiteral("VIPID"))->SetValue(member->ID.toLongLong());
        header->FieldByName(QStringLiteral("VIPName"))->SetAsString(member->Name);
        SetAllLines(QStringLiteral("NZK"), m_discount);
        SetCanSave(true);
    }
    RefreshTotal();
    backToCode();
}

void TfrmLsOut::HoldBill()
{
    if (!hasLines())
        return;
    // Yes is the default button, so Enter confirms.
    if (MessageService::instance().question(QStringLiteral("确实要挂单吗？"),
                                            QStringLiteral("挂单"),
                                            {MessageService::Button::Yes,
                                             MessageService::Button::No},
                                            MessageService::Button::Yes)
        == MessageService::Button::No)
        return;
    DataSet *header = HeaderSet();
    if (header->State() == DataSetState::Browse)
        header->Edit();
    // BillType "1" marks the bill as held; FrmQd lists exactly these bills, and the handover
    // leaves them out of the takings.
    header->FieldByName(QStringLiteral("BillType"))->SetAsString(QStringLiteral("1"));
    // On a successful save the screen is cleared to bill 0; otherwise the sale and its total stay
    // as they are.
    if (hold())
        lblTotal->setText(QStringLiteral("0.0"));
    backToCode();
}

void TfrmLsOut::RecallBill()
{
    if (FView)
        return;
    // The sale on screen is asked about first; held sales come back saved.
    if (FCanSave() && !SaveQuery())
        return;
    TFrmQd recall(Data(), this);
    if (ModalService::showModal(&recall) != QDialog::Accepted || recall.BillID().isEmpty()) {
        backToCode();
        return;
    }
    LoadBill(recall.BillID().toLongLong());
    DataSet *header = HeaderSet();
    // A recalled held sale becomes an ordinary one in memory with its BillType cleared; it stays
    // stored as held until it is saved or paid.
    if (!header->IsEmpty()
        && header->FieldByName(QStringLiteral("BillType"))->AsString() == QLatin1String("1")) {
        header->Edit();
        header->FieldByName(QStringLiteral("BillType"))->SetAsString(QString());
        SetCanSave(true);
    }
    RefreshTotal();
    backToCode();
}

void TfrmLsOut::ModifyLine()
{
    if (!hasLines())
        return;
    DataSet *lines = DetailSet();
    // The dialog reads the current line's code and name when it is constructed; FillFromLine loads
    // its numbers.
    TFrmModify change(lines, this);
    change.FillFromLine();
    if (ModalService::showModal(&change) == QDialog::Accepted) {
        // Written only on OK; cJE is not set here, and the total is re-read from the dataset
        // afterwards.
        lines->Edit();
        lines->FieldByName(QStringLiteral("SL"))->SetAsFloat(change.Quantity());
        lines->FieldByName(QStringLiteral("DJ"))->SetAsFloat(change.Price());
        lines->FieldByName(QStringLiteral("NZK"))->SetAsFloat(change.Discount());
        lines->Post();
    }
    RefreshTotal();
    backToCode();
}

void TfrmLsOut::DiscountBill()
{
    if (!hasLines())
        return;
    TFrmZk discount(this);
    if (ModalService::showModal(&discount) == QDialog::Accepted) {
        // Only the lines on the bill; later lines keep the current factor.
        SetAllLines(QStringLiteral("NZK"), discount.Factor());
        RefreshTotal();
    }
    backToCode();
}

void TfrmLsOut::DeleteLine()
{
    if (!hasLines())
        return;
    // The deletion and its confirmation are handled by BillDelete, on the window's context.
    BillDelete(Data(), Context(), MessageService::instance()).DeleteLine();
    RefreshTotal();
    backToCode();
}

void TfrmLsOut::DeleteBill()
{
    if (!hasLines())
        return;
    DataSet *header = HeaderSet();
    // The header is posted first, so BillDelete works on a header in browse state.
    if (editing(header))
        header->Post();
    const BillDelete::Result result = BillDelete(Data(), Context(), MessageService::instance())
                                          .DeleteBill();
    // Only a deleted sale or an abandoned new one clears the screen; any other result leaves the
    // sale as it was.
    if (result == BillDelete::Result::Deleted || result == BillDelete::Result::CancelNewBill) {
        DataSet *lines = DetailSet();
        if (result == BillDelete::Result::CancelNewBill) {
            // Never saved: the sale goes without the server hearing of it.
            if (editing(lines))
                lines->Cancel();
            // The cached changes of lines and header are dropped so nothing reaches the server,
            // and then bill 0 is loaded.
            lines->CancelUpdates();
            header->CancelUpdates();
        }
        LoadBill(0);
    }
    RefreshTotal();
    backToCode();
}

void TfrmLsOut::TakePayment()
{
    if (!hasLines())
        return;
    // Whichever way the method returns, focus goes back to the code box.
    const auto back = qScopeGuard([this] { backToCode(); });
    TFrmCash cash(DetailSet(), Data().programFolder(), this);
    // The amount due and the amount tendered both start at the total, so an exact cash payment
    // needs only OK.
    cash.SetAmountDue(lblTotal->text());
    cash.SetAmountTendered(lblTotal->text());
    if (ModalService::showModal(&cash) != QDialog::Accepted)
        return;
    // The member's points grow by what the sale comes to, not by the money
    // handed over (the change goes back).
    const double total = RoundTo(Checkout::ReadNumber(lblTotal->text()), 2);
    // The grid posts its pending edit; if that fails, the payment stops before anything is stored.
    if (!DBGrid1->UpdateData())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    TSaleFinish sale(Data(), Context(), TBillSettings::From(Rights()), MessageService::instance());
    // The sale's finish calls the window's own line hook before it applies the lines.
    sale.MxBeforeApplyUpdates = [this] { MxBeforeApplyUpdates(*DetailSet()); };
    if (sale.Execute(total) != BillOutcome::Done)
        return; // the sale stays on screen, nothing of it stored
    clearStoredSale();
    lblTotal->setText(QStringLiteral("0.0"));
}

void TfrmLsOut::clearStoredSale()
{
    SetCanSave(false);
    // The sale is stored: its lines must leave the screen, or the next F3 or
    // F9 would send them again. A connection lost right after the commit
    // fails one call; the next makes it again.
    try {
        LoadBill(0);
    } catch (const DataError &) {
        LoadBill(0);
    }
}

void TfrmLsOut::ReprintReceipt()
{
    const auto back = qScopeGuard([this] { backToCode(); });
    // The last receipt as print.text keeps it, whatever is on screen now.
    if (!TXiaoPiaoPrint::Reprint(AppConfig(Data().programFolder()).sysConfigPath()))
        MessageService::instance().information(QStringLiteral("没有可以重打的小票！"));
}

bool TfrmLsOut::hold()
{
    // SaveBill stores the bill with whatever BillType it has; HoldBill sets it to "1" beforehand.
    if (!SaveBill())
        return false;
    clearStoredSale();
    return true;
}
