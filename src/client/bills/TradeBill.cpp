/*
 * Implements a configurable trade bill window whose details come from a TTradeSetup. The New…
 * helpers create the header controls, and Place puts them into Panel3's grid. FormShow opens the
 * lookup lists, binds every header control to the header source and fills TfrmComDj's field lists.
 * Changes in the header flow through sZbDataChange and through the event filter on the paid and
 * discount edits. aSaveExecute checks and normalises the paid amount, together with the payment
 * method and account, before the generic save runs.
 */
#include "client/bills/TradeBill.h"

#include "client/bills/BillPickers.h"
#include "client/bills/HeaderReactions.h"
#include "client/data/DataModule.h"
#include "client/data/DataSource.h"
#include "client/data/FailureReport.h"
#include "client/data/MessageService.h"
#include "client/masterdata/Employees.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>

namespace {

bool editing(const DataSet *dataSet)
{
    // A null dataset counts as not editing, so callers need no separate null check.
    return dataSet
           && (dataSet->State() == DataSetState::Edit || dataSet->State() == DataSetState::Insert);
}

// The amount as the user typed it: thousands separators dropped.
double typedAmount(const QString &text, bool *ok = nullptr)
{
    QString plain = text;
    // For example, " 1,234.5 " becomes 1234.5 with ok true; empty text gives 0 with ok true; "12a"
    // gives 0 with ok false.
    plain.remove(QLatin1Char(','));
    plain = plain.trimmed();
    bool valid = false;
    const double value = plain.isEmpty() ? 0.0 : plain.toDouble(&valid);
    if (ok)
        *ok = plain.isEmpty() || valid;
    return valid ? value : 0.0;
}

} // namespace

TfrmTradeBill::TfrmTradeBill(TData &data,
                             TSystemFunctionRight &rights,
                             TTradeSetup setup,
                             QWidget *parent)
    : TfrmComDj(data, rights, parent)
    , m_setup(std::move(setup))
{}

QString TfrmTradeBill::LineStatement(qint64 headerId) const
{
    // The setup gives the text before and after the header ID; for ID 42 the statement is
    // LineStatement + "42" + LineOrder.
    return m_setup.LineStatement + QString::number(headerId) + m_setup.LineOrder;
}

QString TfrmTradeBill::LineQuery(qint64 headerId) const
{
    return LineStatement(headerId);
}

// --- the header panel

void TfrmTradeBill::Place(const QString &caption, QWidget *control, const QString &name)
{
    auto *grid = static_cast<QGridLayout *>(Panel3->layout());
    control->setObjectName(name);
    auto *label = new QLabel(caption, Panel3);
    label->setBuddy(control);
    // Each row holds four label and control pairs, with the label in the even grid column. For
    // example, the fifth control placed lands in row 1, grid columns 0 and 1.
    grid->addWidget(label, m_row, m_column * 2, Qt::AlignRight);
    grid->addWidget(control, m_row, m_column * 2 + 1);
    if (++m_column == 4) {
        m_column = 0;
        ++m_row;
    }
}

DBButtonEdit *TfrmTradeBill::NewPartnerEdit()
{
    edtPartner = new DBButtonEdit(Panel3);
    // Supplier bills show the supplier name; every other partner kind shows the customer name.
    edtPartner->SetDataField(m_setup.PartnerKind == Partner::Supplier ? QStringLiteral("aGYSMC")
                                                                      : QStringLiteral("aKHMC"));
    connect(edtPartner, &DBButtonEdit::buttonClicked, this, [this] {
        // The picker runs inside Handle, like every other button and combo handler in this window.
        Handle([this] { PickPartner(); });
    });
    return edtPartner;
}

DBLookupCombo *TfrmTradeBill::NewWarehouse()
{
    cmbCK = new DBLookupCombo(Panel3);
    cmbCK->SetDataField(QStringLiteral("CKID"));
    return cmbCK;
}

DBButtonEdit *TfrmTradeBill::NewSalesman()
{
    edtYWY = new DBButtonEdit(Panel3);
    edtYWY->SetDataField(QStringLiteral("YWY"));
    connect(edtYWY, &DBButtonEdit::buttonClicked, this, [this] {
        Handle([this] { PickSalesman(); });
    });
    return edtYWY;
}

DBComboBox *TfrmTradeBill::NewInvoiceKind()
{
    cmbFPLX = new DBComboBox(Panel3);
    cmbFPLX->SetStyle(DBComboBox::Style::DropDownList);
    // The order of the items matters: the index picks the tax rate in InvoiceTaxRate and gives
    // FPLX as index + 1 in sZbDataChange.
    cmbFPLX->addItems(
        {QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")});
    cmbFPLX->SetDataField(QStringLiteral("aFPLX"));
    // Only the user's choice sets the lines' rate; loading a bill does not.
    connect(cmbFPLX, &QComboBox::activated, this, [this] {
        Handle([this] { InvoiceKindChanged(); });
    });
    return cmbFPLX;
}

DBEdit *TfrmTradeBill::NewEdit(const char *field)
{
    auto *edit = new DBEdit(Panel3);
    edit->SetDataField(QString::fromLatin1(field));
    return edit;
}

DBNumberEdit *TfrmTradeBill::NewPaidAmount()
{
    edtPaid = new DBNumberEdit(Panel3);
    edtPaid->SetDataField(m_setup.PaidField);
    // The event filter checks the keys typed here and turns the account combos on or off after
    // each key.
    edtPaid->installEventFilter(this);
    return edtPaid;
}

DBLookupCombo *TfrmTradeBill::NewMethod()
{
    cmbSFKFS = new DBLookupCombo(Panel3);
    cmbSFKFS->SetDataField(QStringLiteral("SFKFSID"));
    return cmbSFKFS;
}

DBLookupCombo *TfrmTradeBill::NewAccount()
{
    cmbZH = new DBLookupCombo(Panel3);
    cmbZH->SetDataField(QStringLiteral("ZHID"));
    return cmbZH;
}

DBNumberEdit *TfrmTradeBill::NewDiscount()
{
    edtNZK = new DBNumberEdit(Panel3);
    edtNZK->SetDataField(QStringLiteral("NZK"));
    edtNZK->installEventFilter(this);
    return edtNZK;
}

void TfrmTradeBill::NewSettled()
{
    // This edit is created disabled and hidden and is never given to Place, so it takes no cell in
    // the header grid.
    edtSettled = new DBNumberEdit(Panel3);
    edtSettled->setObjectName(QStringLiteral("edt") + m_setup.SettledField);
    edtSettled->SetDataField(m_setup.SettledField);
    edtSettled->setEnabled(false);
    edtSettled->hide();
}

void TfrmTradeBill::ReturnColumns()
{
    DBGrid1->AddColumn(QStringLiteral("aBH"), QStringLiteral("货品编号"), 90)
        ->SetButtonStyle(EditButtonStyle::Ellipsis);
    DBGrid1->AddColumn(QStringLiteral("aPM"), QStringLiteral("货品名称"), 150)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("aGG"), QStringLiteral("规格"), 90);
    DBGrid1->AddColumn(QStringLiteral("aDW"), QString(), 40)->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("SL"), QString(), 70);
    DBGrid1->AddColumn(QStringLiteral("DJ"), QString(), 80);
    DBGrid1->AddColumn(QStringLiteral("NSL"), QString(), 50);
    DBGrid1->AddColumn(QStringLiteral("cJE"), QString(), 110)->SetReadOnly(true);
}

// --- show and load

void TfrmTradeBill::FormShow()
{
    TData &data = Data();
    // A list that is missing or already open is left as it is. A list that already has a statement
    // keeps it, and only an empty statement is replaced.
    const auto openList = [&](const char *name, const QString &statement) {
        DataSet *list = data.dataSet(QString::fromLatin1(name));
        if (!list || list->Active())
            return;
        ReportFailures([&] {
            if (list->CommandText().isEmpty())
                list->SetCommandText(statement);
            list->Open();
        });
    };
    openList("Ck", Rights().WarehouseSQL());
    openList("Sfkfs", QString()); // their providers' own statements
    openList("Zh", QString());
    if (cmbCK)
        cmbCK->SetListDataSet(data.dataSet(QStringLiteral("Ck")));
    cmbSFKFS->SetListDataSet(data.dataSet(QStringLiteral("Sfkfs")));
    cmbZH->SetListDataSet(data.dataSet(QStringLiteral("Zh")));

    DataSource *header = data.dataSource(QLatin1Char('s') + m_setup.HeaderSet);
    SetHeaderSource(header);
    SetDetailSource(data.dataSource(QLatin1Char('s') + m_setup.DetailSet));
    const auto controls = Panel3->findChildren<QWidget *>();
    // Every bindable child of Panel3 gets the header source, including the ones made by NewEdit,
    // which never set a source themselves.
    for (QWidget *control : controls) {
        if (auto *edit = qobject_cast<DBEdit *>(control))
            edit->SetDataSource(header);
        else if (auto *combo = qobject_cast<DBComboBox *>(control))
            combo->SetDataSource(header);
        else if (auto *lookup = qobject_cast<DBLookupCombo *>(control))
            lookup->SetDataSource(header);
    }

    // These field lists are filled before TfrmComDj::FormShow, so they are already in place when
    // it runs.
    strZbTable = m_setup.HeaderTable;
    strMxDetailTables = m_setup.DetailTable;
    FObjectName = m_setup.ObjectName;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbMustFields = m_setup.MustFields;
    strZbHelpFields = m_setup.HelpFields;
    strMxMustFields = QStringLiteral("ABH");
    strMxSequenceField = QStringLiteral("HH");
    TfrmComDj::FormShow();
    // The setup decides when the account combos are first enabled: once after the window is shown,
    // or on each IniRecord.
    if (m_setup.CombosAfterShow)
        EnableAccountCombos();
}

void TfrmTradeBill::IniRecord()
{
    TfrmComDj::IniRecord();
    if (!m_setup.CombosAfterShow)
        EnableAccountCombos();
}

double TfrmTradeBill::PaidAmount() const
{
    return edtPaid ? typedAmount(edtPaid->text()) : 0.0;
}

void TfrmTradeBill::EnableAccountCombos()
{
    // Text that is not a number parses to 0, so both combos stay disabled until a nonzero amount
    // is typed.
    const bool paid = edtPaid && !edtPaid->text().trimmed().isEmpty() && PaidAmount() != 0;
    cmbSFKFS->setEnabled(paid);
    cmbZH->setEnabled(paid);
}

int TfrmTradeBill::InvoiceTaxRate() const
{
    if (!cmbFPLX)
        return 0;
    // 收据, at index 0 or with nothing chosen, gives 0; 普通发票 gives 3; 增值税发票 gives 17.
    switch (cmbFPLX->currentIndex()) {
    case 1:
        return 3;
    case 2:
        return 17;
    default:
        return 0;
    }
}

// --- new records

void TfrmTradeBill::ZbOnNewRecord(DataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    // Some setups keep the method from the last bill; the account and the salesman are cleared on
    // every new bill.
    if (!m_setup.KeepMethodOnNew)
        dataSet.FieldByName(QStringLiteral("SFKFSID"))->SetValue(0);
    dataSet.FieldByName(QStringLiteral("ZHID"))->SetValue(0);
    dataSet.FieldByName(QStringLiteral("YWY"))->SetAsString(QString());
    if (m_setup.HasInvoice && m_setup.PartnerKind == Partner::Supplier) {
        // The first invoice kind; the reaction below gives FPLX 1.
        dataSet.FieldByName(QStringLiteral("aFPLX"))->SetAsString(QStringLiteral("收据"));
        dataSet.FieldByName(QStringLiteral("FPLX"))->SetValue(1);
    }
    if (m_setup.HasInvoice && m_setup.PartnerKind == Partner::Customer) {
        // A new delivery starts from the company's discount, not the last customer's.
        FDiscount = Rights().UniformDiscount();
        dataSet.FieldByName(QStringLiteral("NZK"))->SetAsFloat(FDiscount);
    }
}

void TfrmTradeBill::MxOnNewRecord(DataSet &dataSet)
{
    TfrmComDj::MxOnNewRecord(dataSet);
    // A new line takes the rate of the invoice kind shown at that moment; for example, 普通发票 gives
    // an NSL of 3.
    if (m_setup.HasInvoice)
        dataSet.FieldByName(QStringLiteral("NSL"))->SetValue(InvoiceTaxRate());
}

// --- header reactions

void TfrmTradeBill::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    DataSet *header = HeaderSet();
    // Changes that happen while the header is not being edited, such as loading a record, are
    // ignored after the base has seen them.
    if (!field || !editing(header))
        return;
    // When the settlement helper handles the field, nothing below runs for it.
    if (HeaderReactions::SettlementChanged(Data(),
                                           *header,
                                           *field,
                                           cmbSFKFS->DisplayText(),
                                           cmbZH->DisplayText()))
        return;
    const QString name = field->FieldName().toUpper();
    if (name == u"AFPLX" && cmbFPLX) {
        // The FPLX stored is one more than the item's index, so 增值税发票 at index 2 gives FPLX 3.
        // Text that is not in the list leaves FPLX as it was.
        const int index = cmbFPLX->findText(field->AsString());
        if (index >= 0)
            header->FieldByName(QStringLiteral("FPLX"))->SetValue(index + 1);
    } else if (name == u"CKID" && cmbCK) {
        header->FieldByName(QStringLiteral("aCKMC"))->SetAsString(cmbCK->DisplayText());
    }
}

void TfrmTradeBill::InvoiceKindChanged()
{
    // In view mode the lines keep their rates.
    if (FMode == u"V")
        return;
    SetAllLines(QStringLiteral("NSL"), InvoiceTaxRate());
}

void TfrmTradeBill::DiscountEditExit()
{
    DataSet *header = HeaderSet();
    if (!header || !edtNZK || FMode == u"V")
        return;
    const double typed = typedAmount(edtNZK->text());
    // An empty edit and text that is not a number both give 0, and then the discount is left as it
    // is.
    if (typed == 0)
        return;
    // Two places, the precision of a customer's discount: the header shows
    // the discount the lines charge.
    ApplyDiscount(QString::asprintf("%.2f", typed).toDouble());
}

void TfrmTradeBill::ApplyDiscount(double discount)
{
    DataSet *header = HeaderSet();
    // FDiscount and the lines are updated even when the header has no NZK field.
    FDiscount = discount;
    if (header && header->FindField(QStringLiteral("NZK"))) {
        if (!editing(header))
            header->Edit();
        header->FieldByName(QStringLiteral("NZK"))->SetAsFloat(discount);
    }
    // Every line gets the same discount, overwriting any discount set on a single line.
    SetAllLines(QStringLiteral("NZK"), discount);
}

// --- keys of the amount edits

bool TfrmTradeBill::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QWidget *>(watched);
    if (edit && (edit == edtPaid || edit == edtNZK)) {
        if (event->type() == QEvent::KeyPress
            && filterNumberKey(edit, static_cast<QKeyEvent *>(event)))
            return true;
        // The combos are checked on key release, after the edit's text already includes the key.
        if (event->type() == QEvent::KeyRelease && edit == edtPaid)
            EnableAccountCombos();
        // Leaving the discount edit applies what was typed there.
        if (event->type() == QEvent::FocusOut && edit == edtNZK)
            Handle([this] { DiscountEditExit(); });
    }
    // Every event except a swallowed key also goes on to TfrmComDj's filter.
    return TfrmComDj::eventFilter(watched, event);
}

bool TfrmTradeBill::filterNumberKey(QWidget *edit, QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        // A paste bypasses the key filter: the text must be a number as a whole.
        QString pasted = QApplication::clipboard()->text();
        bool ok = false;
        typedAmount(pasted, &ok);
        // Pasted text passes only if it is a whole number once the commas are removed; for
        // example, "1,000" is pasted, and "12 kg" is refused with a warning.
        if (!ok || pasted.trimmed().isEmpty()) {
            MessageService::instance()
                .warning(QStringLiteral("粘贴的内容“%1”不是数字，未粘贴。").arg(pasted.left(40)),
                         QStringLiteral("录入错误"));
            return true;
        }
        return false;
    }
    // Shortcuts with Ctrl or Alt pass through, so copying, cutting and selecting still work.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false; // Backspace, arrows, Enter and the like
    const QChar c = text.at(0);
    // Only digits, minus and dot pass when typed, so a comma can only come in through a paste.
    if (c.isDigit() || c == u'-' || c == u'.')
        return false;
    Q_UNUSED(edit);
    QApplication::beep();
    return true;
}

// --- save

void TfrmTradeBill::aSaveExecute()
{
    DataSet *header = HeaderSet();
    // With no header record there is no amount to check, so the generic save runs as it is.
    if (!header || !header->Active() || header->IsEmpty())
        return TfrmComDj::aSaveExecute();
    bool ok = false;
    const QString text = edtPaid->text();
    const double paid = typedAmount(text, &ok);
    if (!ok) {
        MessageService::instance()
            .warning(QStringLiteral("“%1”不是金额，请重新录入！").arg(edtPaid->text().left(40)),
                     QStringLiteral("录入错误"));
        edtPaid->setFocus();
        return;
    }
    // Beyond ten trillion a double no longer holds every cent: such an
    // amount would be stored rounded.
    if (qAbs(paid) >= 1e13) {
        MessageService::instance().warning(QStringLiteral("“%1”超出金额的范围，请重新录入！")
                                               .arg(edtPaid->text().left(40)),
                                           QStringLiteral("录入错误"));
        edtPaid->setFocus();
        return;
    }
    // This branch is for an amount of exactly 0, whether typed or taken from empty text.
    if (paid == 0) {
        // Nothing paid at once: no method and no account, whatever was chosen.
        if (!editing(header))
            header->Edit();
        header->FieldByName(QStringLiteral("SFKFSID"))->SetValue(0);
        header->FieldByName(QStringLiteral("ZHID"))->SetValue(0);
        // Empty text leaves the stored amount alone, while text such as "0.00" writes 0 to it.
        if (!text.trimmed().isEmpty())
            header->FieldByName(m_setup.PaidField)->SetValue(0);
    } else {
        // The amount as typed ("1,000" is a thousand) goes into the header.
        Field *amount = header->FieldByName(m_setup.PaidField);
        // The field is written only when it differs, so a bill whose amount is unchanged does not
        // go into edit mode just for this.
        if (amount->AsFloat() != paid) {
            if (!editing(header))
                header->Edit();
            amount->SetAsFloat(paid);
        }
        // A nonzero amount needs both a method and an account; the message when the account is
        // missing comes from the setup.
        if (header->FieldByName(QStringLiteral("SFKFSID"))->AsInteger() == 0) {
            MessageService::instance().information(QStringLiteral("结算方式不能为空！"));
            return;
        }
        if (header->FieldByName(QStringLiteral("ZHID"))->AsInteger() == 0) {
            MessageService::instance().information(m_setup.AccountMissing);
            return;
        }
    }
    TfrmComDj::aSaveExecute();
}

// --- pickers

void TfrmTradeBill::PickPartner()
{
    DataSet *header = HeaderSet();
    // View mode and a disabled header panel both block the picker, and the same guard is used for
    // the salesman and source bill pickers.
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    HeaderReactions::PickPartner(Data(),
                                 Rights(),
                                 *header,
                                 m_setup.PartnerKind == Partner::Customer);
}

void TfrmTradeBill::PickSalesman()
{
    DataSet *header = HeaderSet();
    if (!header || FMode == u"V" || !Panel3->isEnabled())
        return;
    // The chosen employee fills both the ID and the name shown in YWY.
    HeaderReactions::PickEmployee(Data(), Rights(), *header, [header](const TfrmEemployee &picked) {
        header->FieldByName(QStringLiteral("YGID"))->SetValue(picked.ID);
        header->FieldByName(QStringLiteral("YWY"))->SetAsString(picked.XM);
    });
}

void TfrmTradeBill::aReferExecute()
{
    if (FMode == u"V" || !Panel3->isEnabled())
        return;
    // The partner edit is passed on so the source bill helper can work with the partner on this
    // bill.
    BillPickers::ReferSourceBill(Data(), Rights(), Context(), edtPartner, this);
}
