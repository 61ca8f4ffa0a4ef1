/*
 * Implements the collection and payment bill window on top of the generic bill, where one flag
 * picks the customer or supplier captions, tables and field names throughout. The constructor
 * builds the header panel, grid columns and actions. FormShow binds them to the header and line
 * data sources and configures the generic bill before calling its base. Lines arrive only through
 * the settlement reference opened by aReferExecute, and blank lines left by the generic window are
 * dropped. Leaving an amount edit recomputes the other amounts through Settlement. Distribute
 * spreads the settled amount over the lines, both from its action and at the start of every save.
 */
#include "client/bills/SettleBill.h"

#include "client/bills/BillPickers.h"
#include "client/bills/SettleRefer.h"
#include "client/bills/Settlement.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/masterdata/CustomerCard.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"
#include "client/workspace/BillOpening.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

TfrmSettleBill::TfrmSettleBill(TData &data,
                               TSystemFunctionRight &rights,
                               bool collection,
                               QWidget *parent)
    : TfrmComDj(data, rights, parent)
    , m_collection(collection)
{
    setObjectName(collection ? QStringLiteral("frmXssk") : QStringLiteral("frmCgfk"));
    setWindowTitle(collection ? QStringLiteral("销售收款单") : QStringLiteral("采购付款单"));
    // The panel is built before anything else, so its edits already exist when FormShow walks
    // Panel3's children to bind them.
    buildHeaderPanel();
    buildColumns();
    buildActions();
}

// Lines of one header in line-number order; for header id 42 on a collection this reads " select
// M.* from XSSK M  where M.ZBID = 42 order by M.HH". The id is numeric, so it goes into the text
// unquoted.
QString TfrmSettleBill::LineQuery(qint64 headerId) const
{
    return (m_collection ? QStringLiteral(" select M.* from XSSK M  where M.ZBID = ")
                         : QStringLiteral(" select M.* from CGFK M  where M.ZBID = "))
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

void TfrmSettleBill::buildHeaderPanel()
{
    // Panel3's layout must already be a QGridLayout for this unchecked cast.
    auto *grid = static_cast<QGridLayout *>(Panel3->layout());
    int row = 0;
    int column = 0;
    // Puts each caption and control pair into grid columns 2c and 2c+1, four pairs per row. row
    // and column are captured by reference, so each call moves on one place. The seven placed
    // controls fill row 0 with partner, method, account and summary, and columns 0 to 2 of row 1
    // with the three amounts.
    const auto place = [&](const QString &caption, QWidget *control, const char *name) {
        control->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(caption, Panel3);
        label->setBuddy(control);
        grid->addWidget(label, row, column * 2, Qt::AlignRight);
        grid->addWidget(control, row, column * 2 + 1);
        if (++column == 4) {
            column = 0;
            ++row;
        }
    };
    edtPartner = new DBButtonEdit(Panel3);
    edtPartner->SetDataField(m_collection ? QStringLiteral("aKHMC") : QStringLiteral("aGYSMC"));
    place(m_collection ? QStringLiteral("客户") : QStringLiteral("供应商"),
          edtPartner,
          m_collection ? "edtKHMC" : "edtGYSMC");
    cmbSFKFS = new DBLookupCombo(Panel3);
    cmbSFKFS->SetDataField(QStringLiteral("SFKFSID"));
    place(QStringLiteral("结算方式"), cmbSFKFS, "cmbSFKFS");
    cmbZH = new DBLookupCombo(Panel3);
    cmbZH->SetDataField(QStringLiteral("ZHID"));
    place(m_collection ? QStringLiteral("收款账户") : QStringLiteral("付款账户"), cmbZH, "cmbZH");
    edtPH = new DBEdit(Panel3);
    edtPH->SetDataField(QStringLiteral("PH"));
    place(QStringLiteral("摘要"), edtPH, "edtPH");
    edtYFJE = new DBNumberEdit(Panel3);
    edtYFJE->SetDataField(QStringLiteral("YFJE"));
    place(QStringLiteral("结算金额"), edtYFJE, "edtYFJE");
    edtFKJE = new DBNumberEdit(Panel3);
    edtFKJE->SetDataField(QStringLiteral("FKJE"));
    place(m_collection ? QStringLiteral("实收金额") : QStringLiteral("实付金额"),
          edtFKJE,
          "edtFKJE");
    edtZKJE = new DBNumberEdit(Panel3);
    edtZKJE->SetDataField(QStringLiteral("ZKJE"));
    place(QStringLiteral("折扣额"), edtZKJE, "edtZKJE");
    // The rate edit is never placed in the grid and stays hidden, yet it is bound to ZK and is
    // included in the AmountEdited connections below.
    edtZK = new DBNumberEdit(Panel3);
    edtZK->setObjectName(QStringLiteral("edtZK"));
    edtZK->setToolTip(QStringLiteral("折扣率%"));
    edtZK->SetDataField(QStringLiteral("ZK"));
    edtZK->hide();

    connect(edtPartner, &DBButtonEdit::buttonClicked, this, [this] {
        Handle([this] { PickPartner(); });
    });
    // Leaving any of the four amount edits, the hidden rate edit included, passes that edit to
    // AmountEdited so it knows which amount changed.
    for (DBNumberEdit *edit : {edtYFJE, edtFKJE, edtZKJE, edtZK}) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            Handle([this, edit] { AmountEdited(edit); });
        });
    }
}

void TfrmSettleBill::buildColumns()
{
    const auto readOnly = [](GridColumn *column) { column->SetReadOnly(true); };
    GridColumn *number = DBGrid1->AddColumn(QStringLiteral("SRCBillNo"),
                                            m_collection ? QStringLiteral("销售单号")
                                                         : QStringLiteral("采购单号"),
                                            110);
    // Payment bills lock the source bill number and the total. Collection bills leave both open
    // here, and FormShow later unlocks the JE column outside view mode.
    if (!m_collection)
        readOnly(number);
    readOnly(DBGrid1->AddColumn(QStringLiteral("SRCRQ"), QStringLiteral("发生日期"), 90));
    GridColumn *total = DBGrid1->AddColumn(QStringLiteral("JE"), QStringLiteral("总金额"), 100);
    if (!m_collection)
        readOnly(total);
    readOnly(
        DBGrid1->AddColumn(m_collection ? QStringLiteral("YSJE") : QStringLiteral("YFJE"),
                           m_collection ? QStringLiteral("已收金额") : QStringLiteral("已付金额"),
                           100));
    readOnly(
        DBGrid1->AddColumn(m_collection ? QStringLiteral("aWSJE") : QStringLiteral("aWFJE"),
                           m_collection ? QStringLiteral("未收金额") : QStringLiteral("未付金额"),
                           100));
    // The amount settled this time (FKJE) stays editable for both kinds, though Distribute
    // overwrites it on every save.
    DBGrid1->AddColumn(QStringLiteral("FKJE"),
                       m_collection ? QStringLiteral("本次收款") : QStringLiteral("本次付款"),
                       100);
}

void TfrmSettleBill::buildActions()
{
    // Each action belongs to ActionList1 and is added to the form itself. With
    // WidgetWithChildrenShortcut, its shortcut fires only while focus is inside this window.
    const auto make = [this](const char *name, const QString &caption, const QKeySequence &key) {
        auto *action = new QAction(caption, ActionList1);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    aSettle = make("aSettle",
                   m_collection ? QStringLiteral("收款") : QStringLiteral("付款"),
                   QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(aSettle, &QAction::triggered, this, [this] { Handle([this] { Distribute(); }); });
    aViewSource = make("aViewSource",
                       m_collection ? QStringLiteral("查看销售单(&H)")
                                    : QStringLiteral("查看购进单(&H)"),
                       QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(aViewSource, &QAction::triggered, this, [this] {
        Handle([this] { ViewSourceBill(); });
    });
    // The customer card exists only for collections, so aCustomer stays null on payment bills and
    // is checked before it goes into the menu.
    if (m_collection) {
        aCustomer = make("aCustomer",
                         QStringLiteral("客户资料(&K)"),
                         QKeySequence(Qt::CTRL | Qt::Key_K));
        connect(aCustomer, &QAction::triggered, this, [this] {
            Handle([this] { ShowCustomer(); });
        });
    }
    PopupOpt->addSeparator();
    PopupOpt->addAction(aSettle);
    PopupOpt->addAction(aViewSource);
    if (aCustomer)
        PopupOpt->addAction(aCustomer);
    // Lines come only from the settlement reference.
    for (QAction *lineAction : {aInsert, aDelete, pmnInsert, pmnInsert1, pmnDelete})
        lineAction->setVisible(false);
    // A widget in a tool bar is hidden through the bar's action for it.
    const auto barActions = ToolBar1->actions();
    // The buttons are found through the widget each tool-bar action stands for, so only the insert
    // and delete buttons are hidden.
    for (QAction *slot : barActions) {
        QWidget *button = ToolBar1->widgetForAction(slot);
        if (button && (button == btnInsert || button == btnDelete))
            slot->setVisible(false);
    }
}

void TfrmSettleBill::FormShow()
{
    TData &data = Data();
    // The method and account lists are opened if they are closed. A failure to open is reported
    // rather than thrown, and the combos are still given their list data sets.
    for (const char *name : {"Sfkfs", "Zh"}) {
        DataSet *list = data.dataSet(QString::fromLatin1(name));
        if (list && !list->Active())
            ReportFailures([list] { list->Open(); });
    }
    cmbSFKFS->SetListDataSet(data.dataSet(QStringLiteral("Sfkfs")));
    cmbZH->SetListDataSet(data.dataSet(QStringLiteral("Zh")));

    DataSource *header = data.dataSource(m_collection ? QStringLiteral("sXsskzb")
                                                      : QStringLiteral("sCgfkzb"));
    SetHeaderSource(header);
    SetDetailSource(
        data.dataSource(m_collection ? QStringLiteral("sXssk") : QStringLiteral("sCgfk")));
    // Every DBEdit or DBLookupCombo among Panel3's children, subclasses included, gets the header
    // as its data source.
    const auto controls = Panel3->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (auto *edit = qobject_cast<DBEdit *>(control))
            edit->SetDataSource(header);
        else if (auto *lookup = qobject_cast<DBLookupCombo *>(control))
            lookup->SetDataSource(header);
    }

    // The generic bill's tables, menu object name, required and help fields and line sequence
    // field are assigned before the base FormShow runs, so that call sees this bill's settings. A
    // collection additionally requires the customer name, the method and the account.
    strZbTable = m_collection ? QStringLiteral("XSSKZB") : QStringLiteral("CGFKZB");
    strMxDetailTables = m_collection ? QStringLiteral("XSSK") : QStringLiteral("CGFK");
    FObjectName = m_collection ? QStringLiteral("mnuXssk") : QStringLiteral("mnuCgfk");
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    strZbMustFields = m_collection ? QStringLiteral("DJBH; RQ;AFKLX;AKHMC;SFKFSID;ZHID")
                                   : QStringLiteral("DJBH; RQ; AFKLX; AGYSBH");
    strZbHelpFields = m_collection ? QStringLiteral("AKHBH") : QStringLiteral("AGYSBH");
    strMxSequenceField = QStringLiteral("HH");
    TfrmComDj::FormShow();
    // Any blank lines present after the base call are removed, so a new bill starts with no lines.
    dropBlankLines();

    // Outside view mode, collections make the grid writable and unlock the total column. Payments
    // instead let aSettle follow whether auditing is currently enabled.
    if (m_collection) {
        if (FMode != u"V") {
            DBGrid1->SetReadOnly(false);
            for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
                if (DBGrid1->Column(i)->FieldName() == u"JE")
                    DBGrid1->Column(i)->SetReadOnly(false);
        }
    } else {
        aSettle->setEnabled(aAudit->isEnabled());
    }
}

void TfrmSettleBill::dropBlankLines()
{
    // The generic window starts a new bill with blank lines to type into;
    // these bills take their lines from the reference only.
    DataSet *lines = DetailSet();
    // Nothing is dropped in view mode or while the lines are closed.
    if (!lines || !lines->Active() || FMode == u"V")
        return;
    ReportFailures([&] {
        // A pending inserted line is cancelled first, so the walk runs in browse state.
        if (lines->State() == DataSetState::Insert)
            lines->Cancel();
        lines->DisableControls();
        lines->First();
        while (!lines->Eof()) {
            const Field *source = lines->FieldByName(QStringLiteral("DDID"));
            // A line is blank when it has no source id (DDID 0) and no source bill number. The
            // loop calls Next only for kept lines, taking the cursor after Delete to be on the
            // following record.
            if (source->AsInteger() == 0
                && lines->FieldByName(QStringLiteral("SRCBillNo"))->AsString().isEmpty())
                lines->Delete();
            else
                lines->Next();
        }
        lines->EnableControls();
    });
    // If the walk failed before its own EnableControls, ReportFailures has reported the error and
    // returned. Controls are re-enabled here so the grid does not stay frozen.
    if (lines->ControlsDisabled())
        lines->EnableControls();
}

void TfrmSettleBill::aNewExecute()
{
    // The base creates the new bill first, and the blank lines it leaves are dropped afterwards.
    TfrmComDj::aNewExecute();
    dropBlankLines();
}

void TfrmSettleBill::ZbOnNewRecord(DataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    // Method and account start at 0, which SaveBill refuses, so the user must choose both. The
    // rate starts at 100 and SYJY at false.
    dataSet.FieldByName(QStringLiteral("SFKFSID"))->SetValue(0);
    dataSet.FieldByName(QStringLiteral("ZHID"))->SetValue(0);
    dataSet.FieldByName(QStringLiteral("ZK"))->SetAsFloat(100);
    dataSet.FieldByName(QStringLiteral("SYJY"))->SetAsBoolean(false);
}

void TfrmSettleBill::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    DataSet *header = HeaderSet();
    // Names are filled only for a real field change while the header is being edited or inserted;
    // changes seen while browsing are ignored.
    if (!field || !header
        || (header->State() != DataSetState::Edit && header->State() != DataSetState::Insert))
        return;
    // Looks id up by ID in the named list and returns the row's MC, or an empty string when the
    // list is missing, closed or lacks the row. When account is given, it also receives that row's
    // ZHID.
    const auto nameOf = [this](const char *list, const QVariant &id, QVariant *account) {
        DataSet *rows = Data().dataSet(QString::fromLatin1(list));
        if (!rows || !rows->Active() || !rows->Locate(QStringLiteral("ID"), id))
            return QString();
        if (account)
            *account = rows->FieldByName(QStringLiteral("ZHID"))->Value();
        return rows->FieldByName(QStringLiteral("MC"))->AsString();
    };
    // Choosing a method writes its name and, when the row is found, its account into ZHID. An
    // unknown method clears the name and keeps the current account.
    if (field->FieldName() == u"SFKFSID") {
        QVariant account;
        const QString name = nameOf("Sfkfs", field->Value(), &account);
        header->FieldByName(QStringLiteral("aSFKFSMC"))->SetAsString(name);
        if (account.isValid())
            header->FieldByName(QStringLiteral("ZHID"))->SetValue(account);
    } else if (field->FieldName() == u"ZHID") {
        header->FieldByName(QStringLiteral("aZHMC"))
            ->SetAsString(nameOf("Zh", field->Value(), nullptr));
    }
}

void TfrmSettleBill::AmountEdited(DBNumberEdit *edit)
{
    DataSet *header = HeaderSet();
    // Ignored in view mode and for disabled edits, so a read-only bill is never put into edit
    // state here.
    if (!header || FMode == u"V" || !edit->isEnabled())
        return;
    if (header->State() == DataSetState::Browse)
        header->Edit();
    // The typed text is written into its field first; if that fails, nothing is recomputed.
    if (!edit->UpdateRecord())
        return;
    const auto value = [header](const char *name) {
        return header->FieldByName(QLatin1String(name))->AsFloat();
    };
    // The recompute is picked by which edit was left: settled amount, paid amount or discount
    // amount. Any other edit, which can only be the hidden rate edit, goes to AfterRate.
    Settlement::Amounts amounts{value("YFJE"), value("FKJE"), value("ZKJE"), value("ZK")};
    if (edit == edtYFJE)
        amounts = Settlement::AfterSettledAmount(amounts);
    else if (edit == edtFKJE)
        amounts = Settlement::AfterPaidAmount(amounts);
    else if (edit == edtZKJE)
        amounts = Settlement::AfterDiscount(amounts);
    else
        amounts = Settlement::AfterRate(amounts);
    // Only FKJE, ZKJE and ZK are written back, so YFJE always keeps what was typed.
    header->FieldByName(QStringLiteral("FKJE"))->SetAsFloat(amounts.FKJE);
    header->FieldByName(QStringLiteral("ZKJE"))->SetAsFloat(amounts.ZKJE);
    header->FieldByName(QStringLiteral("ZK"))->SetAsFloat(amounts.ZK);
}

void TfrmSettleBill::Distribute()
{
    DataSet *lines = DetailSet();
    if (!lines || !lines->Active() || lines->IsEmpty())
        return;
    // Outstanding amounts are read per line in line order from the unsettled column, aWSJE or
    // aWFJE.
    const QString open = m_collection ? QStringLiteral("aWSJE") : QStringLiteral("aWFJE");
    QVector<double> outstanding;
    lines->DisableControls();
    // The guard re-enables controls on every exit, including a throw from Settlement or Post.
    const auto restore = qScopeGuard([lines] { lines->EnableControls(); });
    for (lines->First(); !lines->Eof(); lines->Next())
        outstanding << lines->FieldByName(open)->AsFloat();
    // The amount comes from the edit's text, not the header field, so typing not yet stored still
    // counts. The returned parts are matched to lines by position.
    const QVector<double> parts = Settlement::Distribute(outstanding,
                                                         Settlement::AmountOfText(edtYFJE->text()));
    int i = 0;
    for (lines->First(); !lines->Eof(); lines->Next()) {
        lines->Edit();
        // QVector::value gives 0 for a position past the end, so lines beyond the returned parts
        // get 0.
        lines->FieldByName(QStringLiteral("FKJE"))->SetAsFloat(parts.value(i++));
        lines->Post();
    }
    lines->First();
}

bool TfrmSettleBill::refuseSave(const QString &message, const QString &caption, QWidget *focus)
{
    // The caller's focus target gets focus only if it is visible. Returning false lets SaveBill
    // return this call directly.
    MessageService::instance().show(
        {message, caption, MessageService::Icon::Warning, {MessageService::Button::Ok}});
    if (focus && focus->isVisible())
        focus->setFocus();
    return false;
}

bool TfrmSettleBill::SaveBill()
{
    DataSet *header = HeaderSet();
    if (!header)
        return false;
    // What is still typed in an amount edit counts.
    for (DBNumberEdit *edit : {edtYFJE, edtFKJE, edtZKJE})
        if (edit->Modified() && !edit->UpdateRecord())
            return false;
    // Each check stops the save before Distribute runs, so a refused save leaves the lines
    // unchanged. Method and account must be nonzero ids.
    if (header->FieldByName(QStringLiteral("SFKFSID"))->AsInteger() == 0)
        return refuseSave(QStringLiteral("结算方式不能为空！"), QStringLiteral("提示"), nullptr);
    if (header->FieldByName(QStringLiteral("ZHID"))->AsInteger() == 0)
        return refuseSave(m_collection ? QStringLiteral("收款款账户不能为空！")
                                       : QStringLiteral("付款账户不能为空！"),
                          QStringLiteral("提示"),
                          nullptr);
    // The settled amount is read from the edit text; a value of 0 refuses the save and moves focus
    // to that edit.
    if (Settlement::AmountOfText(edtYFJE->text()) == 0)
        return refuseSave(QStringLiteral("结算金额不能为零!"), QStringLiteral("录入错误"), edtYFJE);
    if (edtPartner->isVisible() && edtPartner->isEnabled())
        edtPartner->setFocus();
    // Every save rewrites each line's FKJE from the settled amount before the generic save runs,
    // so amounts typed into the grid's FKJE column are replaced.
    Distribute();
    return TfrmComDj::SaveBill();
}

void TfrmSettleBill::aReferExecute()
{
    DataSet *header = HeaderSet();
    // Runs only outside view mode, with the header panel enabled, and only once a partner name is
    // filled.
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    const QString name = header
                             ->FieldByName(m_collection ? QStringLiteral("aKHMC")
                                                        : QStringLiteral("aGYSMC"))
                             ->AsString();
    if (name.trimmed().isEmpty()) {
        MessageService::instance().warning(m_collection ? QStringLiteral("请先录入客户资料。")
                                                        : QStringLiteral("请先录入供应商资料。"),
                                           QStringLiteral("提醒你"));
        edtPartner->setFocus();
        return;
    }
    // The partner id is passed to the dialog in parentheses, so KHID 3 gives "(3)". A null id
    // converts to 0.
    const QString id = QString::number(
        header->FieldByName(m_collection ? QStringLiteral("KHID") : QStringLiteral("GYSID"))
            ->Value()
            .toLongLong());
    TReferSkFkFrm dialog(Data(), Rights(), m_collection, this);
    dialog.SetPartner(name, QLatin1Char('(') + id + QLatin1Char(')'));
    // On confirmation, the dialog writes straight into this bill's header and line data sets.
    dialog.TargetHeader = header;
    dialog.TargetLines = DetailSet();
    ModalService::showModal(&dialog);
}

void TfrmSettleBill::ViewSourceBill()
{
    DataSet *lines = DetailSet();
    if (!lines || !lines->Active() || lines->IsEmpty())
        return;
    // Opens the bill kind named by the caption, using the current line's DDID, which the reference
    // set to the source bill's ID.
    BillOpening::Open(m_collection ? QStringLiteral("销售出库") : QStringLiteral("采购收货"),
                      lines->FieldByName(QStringLiteral("DDID"))->AsString());
}

void TfrmSettleBill::ShowCustomer()
{
    DataSet *header = HeaderSet();
    if (!m_collection || !header)
        return;
    TfrmKhXx card(Data(), this);
    card.CustomerID = header->FieldByName(QStringLiteral("KHID"))->Value().toLongLong();
    ModalService::showModal(&card);
}

void TfrmSettleBill::PickPartner()
{
    DataSet *header = HeaderSet();
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    QString id;
    QString name;
    // The picker returns false on cancel and the header stays untouched. Otherwise the header is
    // put into edit and receives both the id and the name.
    if (!BillPickers::PickPartner(Data(), Rights(), m_collection, &id, &name))
        return;
    if (header->State() == DataSetState::Browse)
        header->Edit();
    header->FieldByName(m_collection ? QStringLiteral("KHID") : QStringLiteral("GYSID"))
        ->SetValue(id);
    header->FieldByName(m_collection ? QStringLiteral("aKHMC") : QStringLiteral("aGYSMC"))
        ->SetAsString(name);
}
