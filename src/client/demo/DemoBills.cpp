/*
 * Enters a fixed two-month script of demo bills through the program's own bill windows, then rings
 * up a few sales at the till. Make refuses to run when any bill table already holds a row.
 * Otherwise it installs the Entry's recording message service and scripted modal dialogs, which a
 * scope guard puts back on every return, sets audit levels, numbering and the SYS user's rights,
 * and then feeds each Bill of script() and each till sale to the Entry. Entry::enter opens the
 * window that windowOf names for the kind, fills the date, header and lines, saves and audits.
 * After each step, expect compares what was said with what the step should say and records any
 * difference in the shared Outcome. Each scripted dialog answer is registered before the action
 * that opens that dialog.
 */
#include "client/demo/DemoBills.h"

#include "client/bills/BillAudit.h"
#include "client/bills/MoneyBills.h"
#include "client/bills/PurIn.h"
#include "client/bills/Returns.h"
#include "client/bills/SalOunt.h"
#include "client/bills/SettleBill.h"
#include "client/bills/SettleRefer.h"
#include "client/bills/StockChange.h"
#include "client/bills/StockCount.h"
#include "client/bills/StockMaterial.h"
#include "client/bills/StockTransfer.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ComJbzl.h"
#include "client/pos/FrmCash.h"
#include "client/pos/LsOut.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <memory>

namespace DemoBills {

namespace {

using Button = MessageService::Button;

// Each kind has one entry in windowOf; StockCount and StockAdjust share a window and tables and
// differ only in the bill kind given to the window.
enum class Kind {
    PurIn,
    PurOut,
    SalOunt,
    SalIn,
    Requisition,
    MaterialReturn,
    ProductIn,
    StockCount,
    StockAdjust,
    Transfer,
    StockChange,
    Income,
    Expense,
    Collection, // lines from the settlement reference: every open bill of the customer
    Payment,    // and of the supplier
};

// A line: an item code and its quantity (price 0 keeps the price the item
// entry gives), or for income and expense a category code and its amount.
struct Line
{
    // Written as text into the line's aBH field.
    const char *code;
    // Goes to SL for stock bills, or to JE for Income and Expense lines.
    double quantity;
    // Written to DJ only when nonzero.
    double price = 0;
};

// Header fields are set in the order given; GYSID, KHID and YGID are picked.
struct Bill
{
    // Chooses the window, header set and bill kind through windowOf.
    Kind kind;
    // Subtracted from the server's date; only the date part of RQ changes, so its time is kept.
    int daysAgo;
    // Each level triggers the window's audit action once, with Yes answered to its confirmation.
    int audits; // 0 a draft, 1 audited once, 2 fully audited
    // Fields written through setHeader, one after another in this order.
    QVector<QPair<const char *, QVariant>> header;
    // Empty for Collection and Payment, whose lines come from the reference dialog.
    QVector<Line> lines;
};

// Partners and employees of the demo's master data.
constexpr int Supplier1 = 1, Supplier2 = 2, Supplier3 = 3, Supplier4 = 4;
// Passed as QVariant to setHeader, whose picker locates the list row whose ID equals the value.
constexpr int Customer2 = 2, Customer3 = 3, Customer4 = 4, Customer5 = 5;
// YGID values; setHeader hands them to the edit bound to YWY or JSR.
constexpr int Buyer = 3, Buyer2 = 4, Seller = 5, Seller2 = 6, Keeper = 9, Keeper2 = 10,
              Accountant = 11;

// The company's last two months, oldest first, so that stock is there before
// it goes out and the counts find a book quantity.
const QVector<Bill> &script()
{
    // daysAgo never rises down the list, and every bill at 15 days or older is audited twice while
    // later ones are audited once or not at all. For example, before the count 25 days back, item
    // 0001 in warehouse 1 has 120 bought, 40 sold and 4 returned, 84 on the books, against the 74
    // that the count's line gives.
    static const QVector<Bill> bills{
        {Kind::PurIn,
         58,
         2,
         {{"CKID", 1}, {"GYSID", Supplier1}, {"YGID", Buyer}, {"PH", QStringLiteral("FP0012301")}},
         {{"0001", 120}, {"0002", 100}, {"0003", 150}, {"0004", 80}, {"0005", 60}}},
        {Kind::PurIn,
         55,
         2,
         {{"CKID", 1}, {"GYSID", Supplier2}, {"YGID", Buyer2}, {"XFJE", 1500}, {"SFKFSID", 2}},
         {{"0006", 50}, {"0007", 40}, {"0008", 60}, {"0009", 30}, {"0010", 30}}},
        {Kind::PurIn,
         52,
         2,
         {{"CKID", 2}, {"GYSID", Supplier3}, {"YGID", Buyer}},
         {{"0001", 30}, {"0002", 30}, {"0006", 20}, {"0011", 24}}},
        {Kind::Transfer,
         48,
         2,
         {{"DCCID", 1}, {"DRCID", 3}, {"YGID", Keeper}},
         {{"0003", 40}, {"0004", 20}}},
        {Kind::ProductIn, 46, 2, {{"CKID", 1}, {"YGID", Keeper2}}, {{"0012", 50, 3.5}}},
        {Kind::Income,
         45,
         2,
         {{"KHID", Customer2}, {"YGID", Accountant}, {"SFKFSID", 2}},
         {{"0001", 36.8}, {"0002", 500}}},
        {Kind::SalOunt,
         44,
         2,
         {{"aFPLX", QStringLiteral("收据")},
          {"CKID", 1},
          {"KHID", Customer2},
          {"YGID", Seller},
          {"XSJE", 800},
          {"SFKFSID", 1}},
         {{"0001", 40}, {"0002", 30}, {"0003", 50}}},
        {Kind::Expense,
         42,
         2,
         {{"GYSID", Supplier4}, {"YGID", Accountant}, {"SFKFSID", 1}},
         {{"0003", 268}, {"0004", 150}}},
        {Kind::Requisition,
         40,
         2,
         {{"CKID", 1}, {"YGID", Keeper}, {"BZ", QStringLiteral("门市陈列用")}},
         {{"0005", 6}, {"0007", 4}}},
        {Kind::PurOut,
         38,
         2,
         {{"CKID", 1}, {"GYSID", Supplier1}, {"YGID", Buyer}, {"BZ", QStringLiteral("包装破损")}},
         {{"0004", 5}}},
        {Kind::SalOunt,
         35,
         2,
         {{"aFPLX", QStringLiteral("增值税发票")},
          {"CKID", 3},
          {"KHID", Customer3},
          {"YGID", Seller2}},
         {{"0003", 25}, {"0004", 10}}},
        {Kind::StockChange,
         33,
         2,
         {{"CKID", 1}, {"QTKCBDLXID", 3}, {"XGXX", QStringLiteral("供应商随货赠送")}},
         {{"0006", 6}}},
        {Kind::MaterialReturn, 31, 2, {{"CKID", 1}, {"YGID", Keeper}}, {{"0005", 2}}},
        {Kind::Payment, 30, 2, {{"GYSID", Supplier1}, {"SFKFSID", 2}}, {}},
        {Kind::SalIn,
         28,
         2,
         {{"CKID", 1}, {"KHID", Customer2}, {"YGID", Seller}, {"BZ", QStringLiteral("临期退回")}},
         {{"0001", 4}}},
        {Kind::StockCount, 25, 2, {{"CKID", 1}, {"YGID", Keeper2}}, {{"0001", 74}, {"0002", 70}}},
        {Kind::SalOunt,
         21,
         2,
         {{"aFPLX", QStringLiteral("普通发票")}, {"CKID", 1}, {"KHID", Customer4}, {"YGID", Seller2}},
         {{"0006", 20}, {"0008", 25}, {"0009", 10}}},
        {Kind::Expense,
         18,
         2,
         {{"GYSID", Supplier1}, {"YGID", Accountant}, {"SFKFSID", 2}},
         {{"0005", 1860}}},
        {Kind::Collection, 16, 2, {{"KHID", Customer4}, {"SFKFSID", 2}}, {}},
        {Kind::StockAdjust, 15, 2, {{"CKID", 2}, {"YGID", Keeper}}, {{"0011", -2}}},
        {Kind::PurIn,
         12,
         1,
         {{"CKID", 1}, {"GYSID", Supplier2}, {"YGID", Buyer2}},
         {{"0007", 30}, {"0010", 20}}},
        {Kind::StockChange,
         10,
         1,
         {{"CKID", 1}, {"QTKCBDLXID", 4}, {"XGXX", QStringLiteral("受潮报损")}},
         {{"0002", 3}}},
        {Kind::SalOunt,
         8,
         1,
         {{"aFPLX", QStringLiteral("收据")}, {"CKID", 1}, {"KHID", Customer5}, {"YGID", Seller}},
         {{"0001", 12}, {"0007", 8}}},
        {Kind::Transfer, 6, 1, {{"DCCID", 1}, {"DRCID", 2}, {"YGID", Keeper2}}, {{"0008", 10}}},
        {Kind::Income,
         5,
         1,
         {{"KHID", Customer3}, {"YGID", Accountant}, {"SFKFSID", 1}},
         {{"0002", 120}}},
        {Kind::Requisition, 4, 1, {{"CKID", 1}, {"YGID", Keeper}}, {{"0009", 2}}},
        {Kind::PurOut, 3, 0, {{"CKID", 1}, {"GYSID", Supplier2}, {"YGID", Buyer2}}, {{"0008", 4}}},
        {Kind::SalIn, 3, 0, {{"CKID", 1}, {"KHID", Customer4}, {"YGID", Seller2}}, {{"0006", 1}}},
        {Kind::PurIn,
         2,
         0,
         {{"CKID", 1}, {"GYSID", Supplier3}, {"YGID", Buyer}},
         {{"0003", 60}, {"0004", 40}}},
        {Kind::StockCount, 2, 0, {{"CKID", 2}, {"YGID", Keeper2}}, {{"0001", 28}}},
        {Kind::Collection, 1, 1, {{"KHID", Customer2}, {"SFKFSID", 1}}, {}},
        {Kind::Payment, 1, 0, {{"GYSID", Supplier3}, {"SFKFSID", 2}}, {}},
        {Kind::ProductIn, 1, 0, {{"CKID", 1}, {"YGID", Keeper2}}, {{"0012", 20, 3.5}}},
        {Kind::MaterialReturn, 1, 0, {{"CKID", 1}, {"YGID", Keeper}}, {{"0007", 1}}},
        {Kind::Expense,
         1,
         0,
         {{"GYSID", Supplier4}, {"YGID", Accountant}, {"SFKFSID", 1}},
         {{"0006", 4800}}},
        {Kind::SalOunt,
         0,
         0,
         {{"aFPLX", QStringLiteral("收据")}, {"CKID", 1}, {"KHID", Customer3}, {"YGID", Seller2}},
         {{"0002", 6}, {"0003", 12}}},
    };
    // One static list for the whole process, built on first use.
    return bills;
}

// Retail sales of today at the till: the item codes scanned, one piece each.
const QVector<QStringList> &sales()
{
    // Each inner list is one sale; the first scans 0001 twice and 0003 once, so AddItem runs three
    // times.
    static const QVector<QStringList> all{
        {QStringLiteral("0001"), QStringLiteral("0001"), QStringLiteral("0003")},
        {QStringLiteral("0002"), QStringLiteral("0006")},
        {QStringLiteral("0005")},
    };
    return all;
}

// The header set each window shows, and the tables whose bills count as
// "the account set has bills".
struct KindWindow
{
    // Name passed to TData::dataSet to reach the header set that enter reopens.
    const char *headerSet;
    const char *headerTable;
    // An empty string leaves SetBillKind uncalled, since enter tests only its first character.
    const char *billKind; // given before the window shows
    // Builds the window on the caller's data module and rights; the caller owns it.
    std::unique_ptr<TfrmComDj> (*make)(TData &, TSystemFunctionRight &);
};

// One instance per window class fills the make pointer of KindWindow.
template<typename Window>
std::unique_ptr<TfrmComDj> make(TData &data, TSystemFunctionRight &rights)
{
    return std::make_unique<Window>(data, rights);
}

// The hash holds an entry for each of the fifteen Kind values, so the dereference always finds
// one.
const KindWindow &windowOf(Kind kind)
{
    static const QHash<Kind, KindWindow> all{
        {Kind::PurIn, {"Cgshzb", "CGSHZB", "", make<TfrmPurIn>}},
        {Kind::PurOut, {"Cgthzb", "CGTHZB", "", make<TfrmPurOut>}},
        {Kind::SalOunt, {"Xskdzb", "XSKDZB", "", make<TfrmSalOunt>}},
        {Kind::SalIn, {"Xsthzb", "XSTHZB", "", make<TfrmSalIn>}},
        {Kind::Requisition, {"Llzb", "LLZB", "", make<TfrmStockLl>}},
        {Kind::MaterialReturn, {"Tlzb", "TLZB", "", make<TfrmStockTl>}},
        {Kind::ProductIn, {"Cpjczb", "CPJCZB", "", make<TfrmProductIn>}},
        {Kind::StockCount, {"Kcpdzb", "KCPDZB", "KCPD", make<TFrmpd>}},
        {Kind::StockAdjust, {"Kcpdzb", "KCPDZB", "KCTZ", make<TFrmpd>}},
        {Kind::Transfer, {"Ckdbzb", "CKDBZB", "CKDB", make<TfrmStockdb>}},
        {Kind::StockChange, {"Qtkcbdzb", "QTKCBDZB", "", make<TfrmQtkcbd>}},
        {Kind::Income, {"Qtsrzb", "QTSRZB", "", make<TfrmQtsr>}},
        {Kind::Expense, {"Fykzzb", "FYKZZB", "", make<TfrmFykz>}},
        {Kind::Collection, {"Xsskzb", "XSSKZB", "", make<TfrmXssk>}},
        {Kind::Payment, {"Cgfkzb", "CGFKZB", "", make<TfrmCgfk>}},
    };
    return *all.constFind(kind);
}

// Every header table a bill of the program lands in.
const QStringList &billTables()
{
    // Wider than the script's kinds: a row in any of these tables, the till's LSKDZB included,
    // makes Make skip the whole run.
    static const QStringList tables{QStringLiteral("CGSHZB"),
                                    QStringLiteral("CGTHZB"),
                                    QStringLiteral("XSKDZB"),
                                    QStringLiteral("XSTHZB"),
                                    QStringLiteral("LLZB"),
                                    QStringLiteral("TLZB"),
                                    QStringLiteral("CPJCZB"),
                                    QStringLiteral("KCPDZB"),
                                    QStringLiteral("CKDBZB"),
                                    QStringLiteral("QTKCBDZB"),
                                    QStringLiteral("QTSRZB"),
                                    QStringLiteral("FYKZZB"),
                                    QStringLiteral("LSKDZB"),
                                    QStringLiteral("XSSKZB"),
                                    QStringLiteral("CGFKZB"),
                                    QStringLiteral("CGDDZB"),
                                    QStringLiteral("XSDDZB"),
                                    QStringLiteral("CKZZZB")};
    return tables;
}

// Enters the script. What the windows say is recorded in messages; anything
// a step does not expect (a refusal, a question) is reported as a problem of
// that bill, which is then left as far as it got.
class Entry
{
public:
    // Public so that Make can install it as the message service; steps load answers before actions
    // that ask a question.
    RecordingMessageService messages;

    // Keeps references only: data, rights and outcome must outlive the Entry.
    Entry(TData &data, TSystemFunctionRight &rights, Outcome &outcome)
        : m_data(data)
        , m_rights(rights)
        , m_outcome(outcome)
    {}

    void enter(const Bill &bill, const QDate &today);
    void sell(const QStringList &codes, bool postToo);

private:
    // Gives the first column of the first row, or an invalid QVariant when the statement fails or
    // finds no rows.
    QVariant read(const QString &sql);
    // Picks the route by field name: the aFPLX combo, a picker for GYSID, KHID and YGID, or a
    // direct write.
    void setHeader(TfrmComDj &window, const char *field, const QVariant &value);
    // True only when the recorded texts equal texts exactly and no unexpected dialog opened.
    bool expect(const QString &what, const QStringList &texts);

    TData &m_data;
    TSystemFunctionRight &m_rights;
    Outcome &m_outcome;
};

QVariant Entry::read(const QString &sql)
{
    // The shared scratch set is closed again before returning, whatever the outcome.
    DataSet *scratch = m_data.GetTmpDataSet();
    QVariant value;
    if (m_data.OpenSQL(scratch, sql, true) && !scratch->IsEmpty())
        value = scratch->Fields().at(0)->Value();
    scratch->Close();
    return value;
}

// What was said since the last step against what the step says when all goes well.
bool Entry::expect(const QString &what, const QStringList &texts)
{
    // Taken before the reset below, which empties both sources.
    const QStringList said = messages.texts();
    const QStringList dialogs = ModalService::unexpected();
    // Messages, queued answers and modal state are cleared even on failure, so the next step
    // starts fresh.
    messages.clear();
    messages.answers.clear();
    ModalService::reset();
    // A save that says nothing passes with texts empty, while an audit must say its confirmation
    // question once and nothing more.
    if (said == texts && dialogs.isEmpty())
        return true;
    // The problem line is the step name, a colon, then the texts and the unexpected dialog titles
    // joined by " / ".
    QStringList all = said;
    for (const QString &dialog : dialogs)
        all << QStringLiteral("（窗口 %1）").arg(dialog);
    m_outcome.problems << what + QStringLiteral("：") + all.join(QStringLiteral(" / "));
    return false;
}

// GYSID, KHID and YGID go through the window's own pickers: its partner or
// employee edit's button opens the list in select mode, where the row with
// the key is chosen with 选中退出.
void Entry::setHeader(TfrmComDj &window, const char *name, const QVariant &value)
{
    const QString field = QString::fromLatin1(name);
    // YGID may be shown in either the YWY or the JSR edit; an empty list means a plain header
    // field.
    const QStringList boundTo = field == u"GYSID"  ? QStringList{QStringLiteral("aGYSMC")}
                                : field == u"KHID" ? QStringList{QStringLiteral("aKHMC")}
                                : field == u"YGID"
                                    ? QStringList{QStringLiteral("YWY"), QStringLiteral("JSR")}
                                    : QStringList();
    if (field == u"aFPLX") {
        // The invoice kind is chosen in its combo, which sets the lines' tax rate.
        for (DBComboBox *combo : window.findChildren<DBComboBox *>()) {
            // Every combo bound to aFPLX is set and given an activated signal, as a user's choice
            // would give it.
            if (combo->DataField() != field)
                continue;
            const int index = combo->findText(value.toString());
            combo->setCurrentIndex(index);
            Q_EMIT combo->activated(index);
        }
        return;
    }
    // Plain fields are written straight into the header set, which is put into edit first when it
    // is browsing.
    if (boundTo.isEmpty()) {
        DataSet *header = window.HeaderSet();
        if (header->State() == DataSetState::Browse)
            header->Edit();
        header->FieldByName(field)->SetValue(value);
        return;
    }
    DBButtonEdit *edit = nullptr;
    // The loop does not stop, so the last matching edit found is the one used.
    for (DBButtonEdit *candidate : window.findChildren<DBButtonEdit *>()) {
        if (boundTo.contains(candidate->DataField(), Qt::CaseInsensitive))
            edit = candidate;
    }
    // A missing picker is recorded as a problem and the field is left unset.
    if (!edit) {
        m_outcome.problems << window.windowTitle() + QStringLiteral("：没有选") + field
                                  + QStringLiteral("的框");
        return;
    }
    // Runs when the picker dialog opens; without the list or the row it rejects, and the field
    // stays as it was.
    ModalService::script([value](QDialog *dialog) {
        auto *list = dialog->findChild<TfrmComJbzl *>();
        if (!list || !list->ListDataSet || !list->ListDataSet->Locate(QStringLiteral("ID"), value))
            return int(QDialog::Rejected);
        list->btnSelectExit->click();
        return dialog->result();
    });
    // Emitted only after the script above is registered, since this click opens the dialog.
    Q_EMIT edit->buttonClicked();
}

void Entry::enter(const Bill &bill, const QDate &today)
{
    const KindWindow &kind = windowOf(bill.kind);
    // The header set as the kind's list leaves it.
    DataSet *headers = m_data.dataSet(QString::fromLatin1(kind.headerSet));
    // Closing and clearing the command text before Open drops any query an earlier bill left on
    // the set.
    headers->Close();
    headers->SetCommandText(QString());
    headers->Open();

    std::unique_ptr<TfrmComDj> window = kind.make(m_data, m_rights);
    // FormClose runs on every return, the early ones after a failed expect included.
    const auto closed = qScopeGuard([&window] { window->FormClose(); });
    if (*kind.billKind)
        window->SetBillKind(QString::fromLatin1(kind.billKind));
    // Opens the window adding a bill; the check after saving expects it to have moved to "M".
    window->FMode = QStringLiteral("A");
    window->show();
    QCoreApplication::processEvents();
    const QString what = window->windowTitle();
    // Opening the window must say nothing; anything said stops this bill here.
    if (!expect(what, {}))
        return;

    DataSet *header = window->HeaderSet();
    if (header->State() == DataSetState::Browse)
        header->Edit();
    Field *date = header->FieldByName(QStringLiteral("RQ"));
    QDateTime when = date->AsDateTime();
    // For example, daysAgo 58 dates the bill 58 days before the server's date.
    when.setDate(today.addDays(-bill.daysAgo));
    date->SetAsDateTime(when);
    for (const auto &[field, value] : bill.header)
        setHeader(*window, field, value);

    if (bill.kind == Kind::Collection || bill.kind == Kind::Payment) {
        // 选择单据: every bill of the partner still open, settled in full.
        ModalService::script([](QDialog *dialog) {
            auto *refer = qobject_cast<TReferSkFkFrm *>(dialog);
            if (!refer)
                return int(QDialog::Rejected);
            // An early begin date lets the list reach every earlier bill of the partner.
            refer->dtpBegin->setDate(QDate(2000, 1, 1));
            refer->Refresh();
            // Ticks every header row the refreshed list shows before confirming.
            for (refer->Headers->First(); !refer->Headers->Eof(); refer->Headers->Next())
                refer->SetBillChecked(true);
            refer->btnOkClick();
            return refer->result();
        });
        window->aRefer->trigger();
    }
    const bool categories = bill.kind == Kind::Income || bill.kind == Kind::Expense;
    DataSet *lines = window->DetailSet();
    for (int n = 0; n < bill.lines.size(); ++n) {
        const Line &line = bill.lines.at(n);
        if (n < lines->RecordCount()) {
            lines->SetRecNo(n + 1);
            lines->Edit();
        } else {
            lines->Append();
        }
        // Set as text so the field's own handling looks the code up, as typing it would.
        lines->FieldByName(QStringLiteral("aBH"))->SetText(QString::fromLatin1(line.code));
        lines->FieldByName(categories ? QStringLiteral("JE") : QStringLiteral("SL"))
            ->SetAsFloat(line.quantity);
        if (line.price != 0)
            lines->FieldByName(QStringLiteral("DJ"))->SetAsFloat(line.price);
        lines->Post();
    }
    // Filling header and lines must say nothing.
    if (!expect(what, {}))
        return;

    window->aSave->trigger();
    if (!expect(what + QStringLiteral("保存"), {}))
        return;
    // A save that said nothing but left the window outside mode "M" still counts as not saved.
    if (window->FMode != u"M") {
        m_outcome.problems << what + QStringLiteral("：没有保存");
        return;
    }
    // Counted once saved, whether or not the audits below succeed.
    ++m_outcome.bills;
    // With audits 2 the action runs twice, each time answered Yes and expected to ask exactly
    // once.
    for (int level = 1; level <= bill.audits; ++level) {
        messages.answers = {Button::Yes};
        window->aAudit->trigger();
        if (!expect(what + QStringLiteral("审核"), {QStringLiteral("确定要审核此单据吗?")}))
            return;
    }
}

// A sale at the till: the codes scanned, 收款F9 with the amount due handed
// over. The till audits once as it finishes; postToo gives the sale its
// second audit, as the retail bill list does, so it reaches the ledger.
void Entry::sell(const QStringList &codes, bool postToo)
{
    // Checked after LoadBill to see whether the sale just paid was found.
    DataSet *headers = m_data.dataSet(QStringLiteral("Lskdzb"));
    TfrmLsOut till(m_data, m_rights);
    till.show();
    QCoreApplication::processEvents();
    for (const QString &code : codes)
        till.AddItem(code);
    // Registered before TakePayment, which opens the cash dialog; its OK takes the amount the
    // dialog shows.
    ModalService::script([](QDialog *dialog) {
        auto *cash = qobject_cast<TFrmCash *>(dialog);
        if (!cash)
            return int(QDialog::Rejected);
        cash->btnOK->click();
        return cash->result();
    });
    till.TakePayment();
    const QString what = till.windowTitle();
    // The payment step must say nothing for the sale to count.
    const bool sold = expect(what, {});
    // The highest ID in LSKDZB is taken as the sale just paid.
    const qint64 id = read(QStringLiteral("select max(ID) from LSKDZB")).toLongLong();
    if (sold && postToo) {
        till.LoadBill(id);
        if (headers->IsEmpty()) {
            m_outcome.problems << what + QStringLiteral("：找不到刚收款的单据");
        } else {
            // Audits the loaded sale once more through BillAudit with the recording service, then
            // expects silence.
            BillAudit(m_data, till.Context(), TBillSettings::From(m_rights), messages).Audit(false);
            expect(what + QStringLiteral("审核"), {});
        }
        till.LoadBill(0);
    }
    // Counted on a quiet payment even when the extra audit reported a problem.
    if (sold)
        ++m_outcome.bills;
    // Closing may ask about keeping the screen; No is queued as its answer.
    messages.answers = {Button::No}; // nothing is left on screen to keep
    till.close();
    // Dropped so that the closing question does not count against the next step.
    messages.clear();
}

} // namespace

Outcome Make(TData &data)
{
    Outcome outcome;
    // A table that cannot be counted stops the run with a problem; the first table holding a row
    // sets skipped and returns with bills still 0.
    for (const QString &table : billTables()) {
        std::unique_ptr<DataSet> count(data.NewTmpDataSet(nullptr));
        if (!data.OpenSQL(count.get(), QStringLiteral("select count(*) from ") + table, true)) {
            outcome.problems << QStringLiteral("读不出 %1 的单据数").arg(table);
            return outcome;
        }
        if (count->Fields().at(0)->AsInteger() > 0) {
            outcome.skipped = true;
            return outcome;
        }
    }

    // The windows talk to these services only while the bills are entered.
    MessageService &callerMessages = MessageService::instance();
    // Remembered so that the guard below can put the caller's state back.
    const bool callerScripted = ModalService::isScripted();
    TSystemFunctionRight rights;
    Entry entry(data, rights, outcome);
    MessageService::install(&entry.messages);
    ModalService::setScripted(true);
    ModalService::reset();
    // Declared after entry, so it runs before entry is destroyed and the caller's service is back
    // before entry.messages goes.
    const auto restore = qScopeGuard([&] {
        ModalService::reset();
        ModalService::setScripted(callerScripted);
        MessageService::install(&callerMessages);
    });

    // The company audits in two levels. The bills are numbered at save, for
    // their own dates ("单号连续" as the program holds it, for this run only:
    // the company's own setting is put back before the first bill).
    std::unique_ptr<DataSet> user(data.NewTmpDataSet(nullptr));
    std::unique_ptr<DataSet> setting(data.NewTmpDataSet(nullptr));
    // The audit levels are set first; a failed write or read stops the run before any window
    // opens.
    if (!data.ExecSQL(QStringLiteral("update CompanyInfo set fAuditNum = 2"))
        || !data.OpenSQL(user.get(),
                         QStringLiteral("select ID, uName from AppUser where uCode = 'SYS'"),
                         true)
        || !data.OpenSQL(setting.get(), QStringLiteral("select fBoolean3 from CompanyInfo"), true)) {
        outcome.problems << QStringLiteral("读写公司设置失败");
        return outcome;
    }
    // Keeps the company's fBoolean3 as "-1" or "0" so it can be written back as it was.
    const QString gapFree = setting->Fields().at(0)->AsBoolean() ? QStringLiteral("-1")
                                                                 : QStringLiteral("0");
    rights.SetUser(user->FieldByName(QStringLiteral("ID"))->AsString(),
                   QStringLiteral("SYS"),
                   user->FieldByName(QStringLiteral("uName"))->AsString(),
                   QString(),
                   QStringLiteral("(1)"));
    rights.SetDataModule(&data);
    // fBoolean3 is forced to -1 only while LoadSettings reads it into rights, then the saved value
    // is written back; the rights keep what they loaded for this run.
    const bool numbered = data.ExecSQL(QStringLiteral("update CompanyInfo set fBoolean3 = -1"));
    rights.LoadSettings(data);
    if (!numbered
        || !data.ExecSQL(QStringLiteral("update CompanyInfo set fBoolean3 = ") + gapFree)) {
        outcome.problems << QStringLiteral("读写公司设置失败");
        return outcome;
    }
    rights.LoadRights(data);

    // Every bill's date is counted back from this server date, not from the client's clock.
    const QDate today = data.GetServerDate().date();
    for (const Bill &bill : script())
        entry.enter(bill, today);
    // Only the first sale (n is 0) gets the second audit that brings it into the ledger.
    for (int n = 0; n < sales().size(); ++n)
        entry.sell(sales().at(n), n == 0);
    return outcome;
}

} // namespace DemoBills
