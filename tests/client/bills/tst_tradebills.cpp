// The purchase and sales bills and the other income and expense bills
// against a real server with the demo data, driven by object name through
// the message service: one round trip per kind (new bill, lines by code,
// save, audit, the ledger rows read back with "qingsong-server sql",
// un-audit, "qingsong-server check"), and the money rules: the paid amount
// with its settlement method and account, the invoice kind's tax rate, the
// header and customer discounts, the category lines and the handler typed
// as an employee code.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/MoneyBills.h"
#include "client/bills/PurIn.h"
#include "client/bills/Returns.h"
#include "client/bills/SalOunt.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ComHelp.h"
#include "client/masterdata/ComJbzl.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Button = MessageService::Button;

namespace {

using Factory = std::function<TfrmComDj *(TData &, TSystemFunctionRight &)>;

// Wraps construction of one window type in a Factory, so the kind table can hold every window type
// behind a single function type. The lambda captures nothing and returns a new object on each
// call. openNew and combosFollowTheStoredAmount take ownership of it in a unique_ptr.
template<typename Window>
Factory make()
{
    return [](TData &data, TSystemFunctionRight &rights) -> TfrmComDj * {
        return new Window(data, rights);
    };
}

// One row of the kind table. headerSet and lineSet are dataset names looked up through
// TData::dataSet. headerTable is the table named in the SQL checks. prefix is what a new bill
// number must start with. partnerId and partnerName are the header fields that fillHeader sets.
// categories switches typeLine from quantity (SL) to amount (JE) and makes fillHeader set SFKFSID
// and ZHID.
struct Kind
{
    Factory create;
    QString headerSet, lineSet, headerTable, prefix;
    QString partnerId, partnerName; // header fields
    bool categories = false;        // other income and expense
};

// The table is built once, on the first call, as a function-local static and returned by
// reference. That lets m_kind keep pointing into it for the whole run. The callers dereference
// constFind without checking for end, so every caller passes one of the six keys listed here.
const QHash<QString, Kind> &kinds()
{
    // Only the last two entries pass true for categories. The other four leave it at its default
    // of false through aggregate initialisation.
    static const QHash<QString, Kind> all{
        {QStringLiteral("PurIn"),
         {make<TfrmPurIn>(), "Cgshzb", "Cgsh", "CGSHZB", "CS", "GYSID", "aGYSMC"}},
        {QStringLiteral("PurOut"),
         {make<TfrmPurOut>(), "Cgthzb", "Cgth", "CGTHZB", "CT", "GYSID", "aGYSMC"}},
        {QStringLiteral("SalOunt"),
         {make<TfrmSalOunt>(), "Xskdzb", "Xskd", "XSKDZB", "XS", "KHID", "aKHMC"}},
        {QStringLiteral("SalIn"),
         {make<TfrmSalIn>(), "Xsthzb", "Xsth", "XSTHZB", "XT", "KHID", "aKHMC"}},
        {QStringLiteral("Qtsr"),
         {make<TfrmQtsr>(), "Qtsrzb", "Qtsr", "QTSRZB", "SR", "KHID", "aKHMC", true}},
        {QStringLiteral("Fykz"),
         {make<TfrmFykz>(), "Fykzzb", "Fykz", "FYKZZB", "KZ", "GYSID", "aGYSMC", true}},
    };
    return all;
}

// Each character goes out as a press and then a release, with Key_unknown and the character as the
// event text. Handlers therefore have to go by the text, not by a key code. sendEvent delivers
// synchronously, so every press and release handler has run for each character before the next one
// is sent, and before this returns.
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// One server, one TData connection and one set of rights signed in as sys serve every slot and
// every data row. Each test opens a window through openNew, which sets m_kind. From then on,
// header(), lines(), fillHeader and typeLine address that kind's datasets, and value and exec read
// or write the database through the same connection the window uses.
class tst_TradeBills : public QObject
{
    Q_OBJECT
private:
    // Started in initTestCase. check and serverRows run the server's own command line against its
    // data directory, not through the client connection.
    ServerFixture m_server;
    // Home folder handed to connectedData. It is removed when the test object is destroyed, after
    // m_data has been reset.
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Installed as the message service, so each message a window raises is recorded in texts().
    // Each prompt takes the next answer queued in answers.
    RecordingMessageService m_messages;
    // Null until openNew or combosFollowTheStoredAmount sets it. header(), lines(), fillHeader and
    // typeLine dereference it without a check.
    const Kind *m_kind = nullptr;

    DataSet *header() const { return m_data->dataSet(m_kind->headerSet); }
    DataSet *lines() const { return m_data->dataSet(m_kind->lineSet); }
    // Reads through the client connection and converts to text, so the comparisons are textual,
    // such as "1" for a count or "150.5" for a sum.
    QString value(const QString &sql) { return ::serverValue(*m_data, sql).toString(); }
    // A failing statement is recorded with its SQL text. QVERIFY2 returns only from this helper,
    // so the calling slot keeps running after the failure.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }
    // Rows as "qingsong-server sql" prints them.
    QString serverRows(const QString &sql)
    {
        // The rows come from the server process itself, not from the client's datasets. Trimming
        // removes the trailing line break, so roundTrip's endsWith can match the last ledger row
        // exactly.
        const ServerFixture::Run run = m_server.sql(sql);
        return run.out.trimmed();
    }
    QString check()
    {
        // Runs the server's check command on account 001. Exit code 0 gives an empty string, so
        // QCOMPARE(check(), QString()) passes. Any other exit code returns stdout plus stderr,
        // which then appears in the failure report.
        const ServerFixture::Run run = ServerFixture::run({QStringLiteral("check"),
                                                           QStringLiteral("--data"),
                                                           m_server.dataDir(),
                                                           QStringLiteral("--account"),
                                                           QStringLiteral("001")});
        return run.exitCode == 0 ? QString() : run.out + run.err;
    }

    template<typename Window = TfrmComDj>
    std::unique_ptr<Window> openNew(const QString &kind)
    {
        // Sets the kind before anything else, because header() below already depends on it.
        // Closing the header and reopening it with empty command text gives the new window a
        // header dataset freshly reopened, not one still positioned on a bill left by an earlier
        // row.
        m_kind = &*kinds().constFind(kind);
        header()->Close();
        header()->SetCommandText(QString());
        header()->Open();
        // static_cast relies on the caller pairing Window with a matching kind, such as
        // TfrmSalOunt with "SalOunt" or TfrmTradeBill with the four trade kinds.
        auto window = std::unique_ptr<Window>(
            static_cast<Window *>(m_kind->create(*m_data, m_rights)));
        // The mode "A" is set after construction and before show. After show and one
        // processEvents, the header holds a new bill, and roundTrip checks that its number starts
        // with the kind's prefix.
        window->FMode = QStringLiteral("A");
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    void setHeader(const char *field, const QVariant &value)
    {
        // Calls Edit only from Browse, so a header already in insert or edit keeps that state
        // across repeated calls. The value goes in through SetValue, so any change handling on the
        // field runs: methodFillsItsAccount relies on SFKFSID 2 filling ZHID 2.
        DataSet *h = header();
        if (h->State() == DataSetState::Browse)
            h->Edit();
        h->FieldByName(QString::fromLatin1(field))->SetValue(value);
    }

    // The header's required fields: partner 1, warehouse 1, salesman.
    void fillHeader()
    {
        // Partner 1 and the name are set through the kind's own field names, because purchase-side
        // kinds use GYSID and aGYSMC while sales-side kinds use KHID and aKHMC.
        setHeader(qPrintable(m_kind->partnerId), 1);
        setHeader(qPrintable(m_kind->partnerName), QStringLiteral("伙伴一"));
        // Each optional field is set only when the kind's header has it, so the same helper serves
        // all six kinds.
        if (header()->FindField(QStringLiteral("CKID")))
            setHeader("CKID", 1);
        if (header()->FindField(QStringLiteral("YWY")))
            setHeader("YWY", QStringLiteral("王芳"));
        if (header()->FindField(QStringLiteral("aFPLX")))
            setHeader("aFPLX", QStringLiteral("收据"));
        // Only the income and expense kinds get method 1 and account 1 here. The trade kinds leave
        // both at their defaults, which is what the paid-amount tests start from.
        if (m_kind->categories) {
            setHeader("SFKFSID", 1);
            setHeader("ZHID", 1);
        }
    }

    void typeLine(int line, const QString &code, double quantity, double amount = 0)
    {
        // Callers number lines from 1. The code goes in through SetText on aBH, so the line is
        // filled by the code lookup and not by a raw ID. Category kinds take the amount; trade
        // kinds take the quantity and ignore amount.
        lines()->SetRecNo(line);
        lines()->Edit();
        lines()->FieldByName(QStringLiteral("aBH"))->SetText(code);
        if (m_kind->categories)
            lines()->FieldByName(QStringLiteral("JE"))->SetAsFloat(amount);
        else
            lines()->FieldByName(QStringLiteral("SL"))->SetAsFloat(quantity);
        // Posting each line before the next SetRecNo leaves no line half-edited. The saved header
        // total in roundTrip is built from these posted lines.
        lines()->Post();
    }

    // Gives access to members such as edtPaid, cmbSFKFS, cmbZH, cmbFPLX and edtNZK. It is only
    // called on windows of the four trade kinds.
    template<typename Window>
    Window *trade(TfrmComDj *window)
    {
        return static_cast<Window *>(window);
    }

    // ID is read as a float and narrowed to qint64 for use in the WHERE clauses.
    qint64 billId() const { return header()->FieldByName(QStringLiteral("ID"))->AsFloat(); }
    QString billNo() const { return header()->FieldByName(QStringLiteral("DJBH"))->AsString(); }

private Q_SLOTS:
    // The order matters. The server has to run before connectedData. The message service and the
    // scripted modal service have to be installed before any window exists. CompanyInfo is updated
    // before LoadSettings so the settings read the new value, and the rights are loaded only after
    // signing in.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        signInAsSys(m_rights, *m_data);
        exec(QStringLiteral("update CompanyInfo set fAuditNum = 1"));
        m_rights.LoadSettings(*m_data);
        m_rights.LoadRights(*m_data);
    }
    void cleanupTestCase()
    {
        // The connection is released before the services are uninstalled, so nothing created
        // through it runs while the services are gone.
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        // Runs before every data row: recorded messages, modal scripts and the list of shown
        // dialogs start empty each time.
        m_messages.clear();
        ModalService::reset();
    }
    void cleanup()
    {
        // A modal dialog shown without a script fails the row. Leftover answers are dropped so
        // they cannot answer a prompt in the next row.
        QCOMPARE(ModalService::unexpected(), QStringList());
        m_messages.answers.clear();
    }

    void roundTrip_data()
    {
        // The expected ledger text is what "qingsong-server sql" prints: tab-separated columns and
        // one line per row. Two bill lines give two rows. The income and expense kinds write no
        // ledger rows, hence the empty strings.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ledger"); // code, direction, warehouse per line
        QTest::newRow("purchase receipt") << "PurIn"
                                          << "CS\t1\t1\nCS\t1\t1";
        QTest::newRow("purchase return") << "PurOut"
                                         << "CT\t-1\t1\nCT\t-1\t1";
        QTest::newRow("sales delivery") << "SalOunt"
                                        << "XS\t-1\t1\nXS\t-1\t1";
        QTest::newRow("sales return") << "SalIn"
                                      << "XT\t1\t1\nXT\t1\t1";
        QTest::newRow("other income") << "Qtsr"
                                      << "";
        QTest::newRow("expense") << "Fykz"
                                 << "";
    }
    void roundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ledger);
        // The steps follow one bill through its life: open new, fill, save, audit, check the
        // ledger, un-audit, check again. Every message step expects either nothing or exactly the
        // audit prompt.
        auto window = openNew(kind);
        QCOMPARE(m_messages.texts(), QStringList());
        QVERIFY(billNo().startsWith(m_kind->prefix));
        fillHeader();
        if (m_kind->categories) {
            // Income takes categories 0001 and 0002, expense takes 0003 and 0004. The amounts are
            // 120 and 30.5, and the quantity argument is unused for these kinds.
            typeLine(1, kind == u"Qtsr" ? QStringLiteral("0001") : QStringLiteral("0003"), 0, 120);
            typeLine(2, kind == u"Qtsr" ? QStringLiteral("0002") : QStringLiteral("0004"), 0, 30.5);
        } else {
            typeLine(1, QStringLiteral("0001"), 3);
            typeLine(2, QStringLiteral("0002"), 2);
        }
        // A save that raised any message would fail the next compare, because a required field
        // left empty shows up as a message.
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        const QString number = billNo();
        const qint64 id = billId();
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where ID=%2")
                           .arg(m_kind->headerTable)
                           .arg(id)),
                 QStringLiteral("1"));
        // The header amount is the sum of the line amounts: 120 + 30.5 = 150.5, compared as the
        // text value() returns.
        if (m_kind->categories)
            QCOMPARE(value(QStringLiteral("select JE from %1 where ID=%2")
                               .arg(m_kind->headerTable)
                               .arg(id)),
                     QStringLiteral("150.5"));

        // The answer is queued before the trigger, because the confirmation prompt is answered
        // from the queue while the action runs.
        m_messages.answers = {Button::Yes};
        window->aAudit->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("确定要审核此单据吗?")});
        QCOMPARE(value(QStringLiteral("select uFlag from %1 where ID=%2")
                           .arg(m_kind->headerTable)
                           .arg(id)),
                 QStringLiteral("1"));
        const QString rows = serverRows(
            QStringLiteral("select BillType, Flag, CKID from Inv_ItemList where DJBH='%1' "
                           "order by ID")
                .arg(number));
        // endsWith tolerates a heading before the rows. An empty ledger string matches any output,
        // so the extra count check below is what proves that no rows were written.
        QVERIFY2(rows.endsWith(ledger), qPrintable(rows));
        if (ledger.isEmpty())
            QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList where DJBH='%1'")
                               .arg(number)),
                     QStringLiteral("0"));
        QCOMPARE(check(), QString());

        // The messages are cleared so the audit prompt does not carry over. A fresh Yes answers
        // the un-audit prompt, and un-auditing must remove every ledger row of the bill.
        m_messages.clear();
        m_messages.answers = {Button::Yes};
        window->aUnAudit->trigger();
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList where DJBH='%1'")
                           .arg(number)),
                 QStringLiteral("0"));
        QCOMPARE(check(), QString());
        window->FormClose();
    }

    // Nothing paid at once: no method and no account are stored, even when
    // both were chosen; "1,000" is a thousand.
    void paidAmountAtSave_data()
    {
        // Traces: "1,000" drops its commas and stores 1000. "1,0,0" drops both and stores 100. "",
        // "0" and "-0" all store 0, and method 2 and account 2 are cleared to 0 even though they
        // were chosen. A nonzero amount keeps method 2 and the account 2 that the method filled.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("paid");
        // Each part is separated by a tab, matching the chr(9) joins in the SQL of
        // paidAmountAtSave.
        QTest::addColumn<QString>("stored"); // paid, method, account
        QTest::newRow("receipt, empty") << "PurIn"
                                        << ""
                                        << "0\t0\t0";
        QTest::newRow("receipt, 0") << "PurIn"
                                    << "0"
                                    << "0\t0\t0";
        QTest::newRow("receipt, -0") << "PurIn"
                                     << "-0"
                                     << "0\t0\t0";
        QTest::newRow("receipt, 1,000") << "PurIn"
                                        << "1,000"
                                        << "1000\t2\t2";
        QTest::newRow("delivery, 0") << "SalOunt"
                                     << "0"
                                     << "0\t0\t0";
        QTest::newRow("sales return, 12.5") << "SalIn"
                                            << "12.5"
                                            << "12.5\t2\t2";
        QTest::newRow("purchase return, empty") << "PurOut"
                                                << ""
                                                << "0\t0\t0";
        QTest::newRow("receipt, 1,0,0") << "PurIn"
                                        << "1,0,0"
                                        << "100\t2\t2";
    }
    void paidAmountAtSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, paid);
        QFETCH(QString, stored);
        auto window = openNew(kind);
        fillHeader();
        typeLine(1, QStringLiteral("0001"), 1);
        auto *bill = trade<TfrmTradeBill>(window.get());
        // Method 2 is chosen before the amount is typed. Setting it fills account 2 (see
        // methodFillsItsAccount), which is why nonzero rows expect 2 and 2.
        setHeader("SFKFSID", 2);
        bill->edtPaid->setText(paid);
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        // The paid column's name comes from the window's own setup, because it differs between the
        // kinds.
        const QString paidField = bill->Setup().PaidField;
        QCOMPARE(value(QStringLiteral("select %1 & chr(9) & SFKFSID & chr(9) & ZHID from %2 "
                                      "where ID=%3")
                           .arg(paidField, m_kind->headerTable)
                           .arg(billId())),
                 stored);
        window->FormClose();
    }

    // An amount beyond what a money column holds to the cent is refused
    // before the save starts, instead of being stored rounded.
    void paidAmountOutOfRange_data()
    {
        // Both values exceed what the paid column holds to the cent, so the save must stop before
        // writing the header row.
        QTest::addColumn<QString>("paid");
        QTest::newRow("20 digits") << "12345678901234567890";
        QTest::newRow("negative, 14 digits") << "-12345678901234";
    }
    void paidAmountOutOfRange()
    {
        QFETCH(QString, paid);
        auto window = openNew(QStringLiteral("PurIn"));
        fillHeader();
        typeLine(1, QStringLiteral("0001"), 1);
        setHeader("SFKFSID", 2);
        auto *bill = trade<TfrmTradeBill>(window.get());
        bill->edtPaid->setText(paid);
        window->aSave->trigger();
        // The message quotes the typed text unchanged, so the row value itself appears inside the
        // expected message.
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("“%1”超出金额的范围，请重新录入！").arg(paid)});
        QCOMPARE(value(QStringLiteral("select count(*) from CGSHZB where ID=%1").arg(billId())),
                 QStringLiteral("0"));
        // The bill stays unsaved, so closing raises a prompt. No closes it without saving.
        m_messages.answers = {Button::No};
        window->FormClose();
    }

    void paidWithoutMethodOrAccount_data()
    {
        // Method 0 leaves the method empty. Method 2 fills account 2, and the test then clears
        // ZHID again. Purchase kinds report the missing payment account and sales kinds the
        // missing receipt account, while a missing method gives the same message on both sides.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("message");
        QTest::newRow("receipt, no method") << "PurIn" << 0 << "结算方式不能为空！";
        QTest::newRow("receipt, no account") << "PurIn" << 2 << "付款账户不能为空！";
        QTest::newRow("purchase return, no account") << "PurOut" << 2 << "付款账户不能为空！";
        QTest::newRow("delivery, no account") << "SalOunt" << 2 << "收款账户不能为空！";
        QTest::newRow("sales return, no method") << "SalIn" << 0 << "结算方式不能为空！";
        QTest::newRow("sales return, no account") << "SalIn" << 2 << "收款账户不能为空！";
    }
    void paidWithoutMethodOrAccount()
    {
        QFETCH(QString, kind);
        QFETCH(int, method);
        QFETCH(QString, message);
        auto window = openNew(kind);
        fillHeader();
        typeLine(1, QStringLiteral("0001"), 1);
        if (method) {
            setHeader("SFKFSID", method);
            setHeader("ZHID", 0); // the method's account taken away again
        }
        auto *bill = trade<TfrmTradeBill>(window.get());
        bill->edtPaid->setText(QStringLiteral("50"));
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList{message});
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where ID=%2")
                           .arg(m_kind->headerTable)
                           .arg(billId())),
                 QStringLiteral("0"));
        // After the refusal the window must still allow saving, so the user can fill in the
        // missing field and save again.
        QVERIFY(window->FCanSave());
        m_messages.answers = {Button::No};
        window->FormClose();
    }

    void methodFillsItsAccount()
    {
        // Choosing method 2 brings in account 2 and the method's name. Changing the account
        // afterwards to 1 must not change the method back, so the link only goes from method to
        // account.
        auto window = openNew(QStringLiteral("PurIn"));
        setHeader("SFKFSID", 2);
        QCOMPARE(header()->FieldByName(QStringLiteral("ZHID"))->AsInteger(), 2);
        QCOMPARE(header()->FieldByName(QStringLiteral("aSFKFSMC"))->AsString(),
                 QStringLiteral("银行转帐"));
        setHeader("ZHID", 1);
        QCOMPARE(header()->FieldByName(QStringLiteral("ZHID"))->AsInteger(), 1);
        QCOMPARE(header()->FieldByName(QStringLiteral("aZHMC"))->AsString(), QStringLiteral("现金"));
        QCOMPARE(header()->FieldByName(QStringLiteral("SFKFSID"))->AsInteger(), 2);
        window->FormClose();
    }

    void newReceiptDefaults()
    {
        // A new receipt starts with invoice kind 1 and its name, and with no method or account.
        // Both combos stay disabled while nothing is paid.
        auto window = openNew(QStringLiteral("PurIn"));
        QCOMPARE(header()->FieldByName(QStringLiteral("FPLX"))->AsInteger(), 1);
        QCOMPARE(header()->FieldByName(QStringLiteral("aFPLX"))->AsString(), QStringLiteral("收据"));
        QCOMPARE(header()->FieldByName(QStringLiteral("SFKFSID"))->AsInteger(), 0);
        QCOMPARE(header()->FieldByName(QStringLiteral("ZHID"))->AsInteger(), 0);
        auto *bill = trade<TfrmTradeBill>(window.get());
        QVERIFY(!bill->cmbSFKFS->isEnabled());
        QVERIFY(!bill->cmbZH->isEnabled());
        window->FormClose();
    }

    // A stored bill shows its method and account enabled exactly when it
    // was paid at once.
    void combosFollowTheStoredAmount_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("paid");
        QTest::newRow("receipt paid") << "PurIn" << 50.0;
        QTest::newRow("receipt unpaid") << "PurIn" << 0.0;
        QTest::newRow("purchase return paid") << "PurOut" << 8.5;
        QTest::newRow("delivery unpaid") << "SalOunt" << 0.0;
    }
    void combosFollowTheStoredAmount()
    {
        QFETCH(QString, kind);
        QFETCH(double, paid);
        // The paid column is chosen by partner field: GYSID kinds use XFJE and the others XSJE.
        // This mirrors the PaidField that paidAmountAtSave reads from the window.
        const Kind &k = *kinds().constFind(kind);
        const QString paidField = k.partnerId == u"GYSID" ? QStringLiteral("XFJE")
                                                          : QStringLiteral("XSJE");
        // The fixed ID is deleted before the insert so a row left by an interrupted run cannot
        // clash. The insert stores method 1 and account 1 whatever the paid amount is.
        exec(QStringLiteral("delete from %1 where ID = 2026010099").arg(k.headerTable));
        exec(QStringLiteral("insert into %1 (ID, DJBH, RQ, %2, CKID, uFlag, %3, SFKFSID, ZHID) "
                            "values (2026010099, '%4', #2026-01-05#, 1, 1, 0, %5, 1, 1)")
                 .arg(k.headerTable, k.partnerId, paidField, k.prefix + QStringLiteral("2026010099"))
                 .arg(paid));
        m_kind = &k;
        // The header is reopened so the inserted row becomes visible, and Locate leaves the
        // dataset on it before the window is built in mode "M".
        header()->Close();
        header()->SetCommandText(QString());
        header()->Open();
        QVERIFY(header()->Locate(QStringLiteral("ID"), 2026010099));
        auto window = std::unique_ptr<TfrmTradeBill>(
            static_cast<TfrmTradeBill *>(k.create(*m_data, m_rights)));
        window->FMode = QStringLiteral("M");
        window->show();
        QCoreApplication::processEvents();
        // The combos are enabled only when the stored amount is nonzero, even though method and
        // account are both 1 in every row.
        QCOMPARE(window->cmbSFKFS->isEnabled(), paid != 0);
        QCOMPARE(window->cmbZH->isEnabled(), paid != 0);
        window->FormClose();
        exec(QStringLiteral("delete from %1 where ID = 2026010099").arg(k.headerTable));
    }

    // The combos follow the paid amount at every key release; keys that are
    // not part of a number are dropped, a paste that is not one is refused.
    void paidAmountKeys_data()
    {
        // Traces: "1a2b" keeps only the digits, "12", and enables the combos. "abc" leaves the
        // edit empty and the combos disabled. "0" is a number but equals zero, so the combos stay
        // disabled.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("an amount") << "12.5"
                                   << "12.5" << true;
        QTest::newRow("zero") << "0"
                              << "0" << false;
        QTest::newRow("letters dropped") << "1a2b"
                                         << "12" << true;
        QTest::newRow("only letters") << "abc"
                                      << "" << false;
    }
    void paidAmountKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        auto window = openNew(QStringLiteral("PurIn"));
        auto *bill = trade<TfrmTradeBill>(window.get());
        bill->edtPaid->setFocus();
        // Without clearing, the typed keys would follow the existing text and "12.5" would not be
        // the result.
        bill->edtPaid->clear(); // a new bill shows 0
        typeKeys(bill->edtPaid, typed);
        QCOMPARE(bill->edtPaid->text(), text);
        QCOMPARE(bill->cmbSFKFS->isEnabled(), enabled);
        QCOMPARE(bill->cmbZH->isEnabled(), enabled);
        window->FormClose();
    }

    void pasteThatIsNoNumberRefused()
    {
        auto window = openNew(QStringLiteral("SalOunt"));
        auto *bill = trade<TfrmTradeBill>(window.get());
        // The clipboard text is not a number, so the paste must be refused with a message quoting
        // it, and the edit stays empty.
        QApplication::clipboard()->setText(QStringLiteral("一百元"));
        bill->edtPaid->setFocus();
        bill->edtPaid->clear();
        // The paste goes through QLineEdit's own standard shortcut, not through setText, so
        // whatever handling the edit has for pastes is exercised.
        QTest::keySequence(bill->edtPaid, QKeySequence::Paste);
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("粘贴的内容“一百元”不是数字，未粘贴。")});
        QCOMPARE(bill->edtPaid->text(), QString());
        window->FormClose();
    }

    // 增值税发票 gives every line 17, blank lines too, and lines added later.
    void invoiceKindSetsTheTaxRate_data()
    {
        // Index i in the combo stores FPLX i + 1. The rate rows are 0, 3 and 17 for indexes 0, 1
        // and 2.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rate");
        QTest::newRow("收据") << 0 << 0;
        QTest::newRow("普通发票") << 1 << 3;
        QTest::newRow("增值税发票") << 2 << 17;
    }
    void invoiceKindSetsTheTaxRate()
    {
        QFETCH(int, index);
        QFETCH(int, rate);
        auto window = openNew(QStringLiteral("PurIn"));
        typeLine(1, QStringLiteral("0001"), 2);
        auto *bill = trade<TfrmTradeBill>(window.get());
        bill->cmbFPLX->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction,
        // so the signal is emitted by hand to run the window's handling.
        Q_EMIT bill->cmbFPLX->activated(index);
        QCOMPARE(header()->FieldByName(QStringLiteral("FPLX"))->AsInteger(), index + 1);
        for (lines()->First(); !lines()->Eof(); lines()->Next())
            QCOMPARE(lines()->FieldByName(QStringLiteral("NSL"))->AsInteger(), rate);
        // A line inserted after the choice must also carry the rate. The inserted line leaves the
        // bill unsaved, so No answers the close prompt.
        window->aInsert->trigger();
        QCOMPARE(lines()->FieldByName(QStringLiteral("NSL"))->AsInteger(), rate);
        m_messages.answers = {Button::No};
        window->FormClose();
    }

    // Two places: 0.88 in the header is 0.88 on every line.
    void headerDiscount_data()
    {
        // The discount keeps two decimal places: typed "0.875" becomes 0.88 in the header, in
        // FDiscount and on every line.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("discount");
        QTest::newRow("receipt 0.88") << "PurIn"
                                      << "0.88" << 0.88;
        QTest::newRow("delivery 0.88") << "SalOunt"
                                       << "0.88" << 0.88;
        QTest::newRow("receipt 0.875") << "PurIn"
                                       << "0.875" << 0.88;
    }
    void headerDiscount()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(double, discount);
        auto window = openNew(kind);
        typeLine(1, QStringLiteral("0001"), 2);
        auto *bill = trade<TfrmTradeBill>(window.get());
        bill->edtNZK->setFocus();
        // selectAll makes the typed keys replace the edit's current text instead of adding to it.
        bill->edtNZK->selectAll();
        typeKeys(bill->edtNZK, typed);
        // Moving focus away is what commits the typed discount. processEvents lets that run before
        // the checks.
        window->DBEditBillNo->setFocus(); // leaving the edit
        QCoreApplication::processEvents();
        QCOMPARE(header()->FieldByName(QStringLiteral("NZK"))->AsFloat(), discount);
        QCOMPARE(window->FDiscount, discount);
        for (lines()->First(); !lines()->Eof(); lines()->Next())
            QCOMPARE(lines()->FieldByName(QStringLiteral("NZK"))->AsFloat(), discount);
        m_messages.answers = {Button::No};
        window->FormClose();
    }

    // The delivery's customer discount: the level's, or the company's when
    // the customer has no level (1 when the company has none).
    void customerDiscount_data()
    {
        // Traces: level 4 gives 0.85. No level with company 0 gives 1. No level with company 0.95
        // gives 0.95. Level 99, which matches no level row, falls back to company 0.9.
        QTest::addColumn<QString>("level");
        QTest::addColumn<double>("company");
        QTest::addColumn<double>("discount");
        QTest::newRow("diamond level") << "4" << 0.0 << 0.85;
        QTest::newRow("no level, company 0") << "null" << 0.0 << 1.0;
        QTest::newRow("no level, company 0.95") << "null" << 0.95 << 0.95;
        QTest::newRow("a level that is gone") << "99" << 0.9 << 0.9;
    }
    void customerDiscount()
    {
        QFETCH(QString, level);
        QFETCH(double, company);
        QFETCH(double, discount);
        // The level goes into the SQL as raw text, so the row value "null" stores a null level.
        exec(QStringLiteral("update KH set LevelID = %1 where ID = 3").arg(level));
        exec(QStringLiteral("update CompanyInfo set fZK = %1").arg(company));
        // The settings are reloaded so the window sees the new company discount. Before any
        // customer is chosen, the header starts from the company discount, or 1 when it is 0.
        m_rights.LoadSettings(*m_data);
        auto window = openNew<TfrmSalOunt>(QStringLiteral("SalOunt"));
        QCOMPARE(header()->FieldByName(QStringLiteral("NZK"))->AsFloat(),
                 company == 0 ? 1.0 : company);
        typeLine(1, QStringLiteral("0001"), 2);
        setHeader("KHID", 3);
        // The customer discount is looked up and applied by direct call after setting KHID 3, then
        // checked on the header and every line.
        window->ApplyDiscount(window->CustomerDiscount());
        QCOMPARE(header()->FieldByName(QStringLiteral("NZK"))->AsFloat(), discount);
        for (lines()->First(); !lines()->Eof(); lines()->Next())
            QCOMPARE(lines()->FieldByName(QStringLiteral("NZK"))->AsFloat(), discount);
        m_messages.answers = {Button::No};
        window->FormClose();
        // The level and company discount are restored, and the settings reloaded, so later rows
        // and tests start from the demo values.
        exec(QStringLiteral("update KH set LevelID = null where ID = 3"));
        exec(QStringLiteral("update CompanyInfo set fZK = 0"));
        m_rights.LoadSettings(*m_data);
    }

    // Picking the customer through the customer list: the delivery takes
    // the customer's price level and level discount into the header and
    // every line; the sales return takes the price level only.
    void customerPicked_data()
    {
        // Customer 3 is given level 4. The delivery takes the level discount, 0.85, while the
        // sales return keeps 1 and takes only the price level.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("discount");
        QTest::newRow("delivery") << "SalOunt" << 0.85;
        QTest::newRow("sales return") << "SalIn" << 1.0;
    }
    void customerPicked()
    {
        QFETCH(QString, kind);
        QFETCH(double, discount);
        exec(QStringLiteral("update KH set LevelID = 4 where ID = 3"));
        auto window = openNew<TfrmTradeBill>(kind);
        typeLine(1, QStringLiteral("0001"), 2);
        // The script runs when the customer list is shown. It finds the list, moves it to customer
        // 3 and confirms the choice, then returns the dialog's result to the caller.
        ModalService::script([](QDialog *dialog) {
            auto *list = dialog->findChild<TfrmComJbzl *>();
            if (list && list->ListDataSet->Locate(QStringLiteral("ID"), 3))
                list->SelectExit();
            return dialog->result();
        });
        window->edtPartner->ButtonAction()->trigger();
        // Exactly one dialog, frmCust, must be shown by the partner edit's button.
        QCOMPARE(ModalService::shown(), QStringList{QStringLiteral("frmCust")});
        QCOMPARE(header()->FieldByName(QStringLiteral("KHID"))->AsInteger(), 3);
        QCOMPARE(header()->FieldByName(QStringLiteral("aKHMC"))->AsString(),
                 QStringLiteral("好邻里便利店"));
        QCOMPARE(header()->FieldByName(QStringLiteral("PriceLevel"))->AsString(),
                 QStringLiteral("批发价"));
        QCOMPARE(header()->FieldByName(QStringLiteral("NZK"))->AsFloat(), discount);
        for (lines()->First(); !lines()->Eof(); lines()->Next()) {
            // Lines of a kind without NZK are skipped, so the same loop serves both rows.
            if (lines()->FindField(QStringLiteral("NZK")))
                QCOMPARE(lines()->FieldByName(QStringLiteral("NZK"))->AsFloat(), discount);
        }
        m_messages.answers = {Button::No};
        window->FormClose();
        exec(QStringLiteral("update KH set LevelID = null where ID = 3"));
    }

    void printLabels()
    {
        // The phone and address are written and the settings reloaded, so the report parameters
        // read them.
        exec(QStringLiteral("update CompanyInfo set fTel = '0571-88880000', fAddress = '杭州'"));
        m_rights.LoadSettings(*m_data);
        auto window = openNew<TfrmSalOunt>(QStringLiteral("SalOunt"));
        // A local widget with only a "pplink" label stands in for the report template. Filling it
        // must put the phone, with its label, into that label.
        QWidget report;
        auto *link = new QLabel(QStringLiteral("x"), &report);
        link->setObjectName(QStringLiteral("pplink"));
        window->ppReport = &report; // a template without "ppaddress"
        window->SetReprotBuildParam();
        QCOMPARE(link->text(), QStringLiteral("电话：0571-88880000"));
        // The pointer is cleared before closing, because the report widget is local and is
        // destroyed when the test returns.
        window->ppReport = nullptr;
        window->FormClose();
    }

    void customerCardOnCtrlK()
    {
        auto window = openNew<TfrmSalIn>(QStringLiteral("SalIn"));
        setHeader("KHID", 2);
        QString shown;
        // The script records the dialog's name and the full-name edit of customer 2, then rejects,
        // so nothing is changed.
        ModalService::script([&](QDialog *dialog) {
            shown = dialog->objectName() + QLatin1Char(' ')
                    + dialog->findChild<QLineEdit *>(QStringLiteral("edtQC"))->text();
            dialog->reject();
            return dialog->result();
        });
        window->aKhxx->trigger();
        QCOMPARE(shown, QStringLiteral("frmKhXx 杭州万家福超市有限公司"));
        // Ctrl+K must be the action's shortcut, not only a way of triggering the card.
        QCOMPARE(window->aKhxx->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        m_messages.answers = {Button::No};
        window->FormClose();
    }

    // A category code that matches fills the line; one that matches none
    // (quotes included) opens the picker with the side's caption.
    void categoryCodes_data()
    {
        // The code "0'1" carries a quote. It must match nothing, open the picker and raise no
        // message. The picker lists 2 income or 4 expense categories. A matched line's SRZCLBID
        // equals the code's last digit in the demo data, 0001 giving 1 and 0004 giving 4.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name"); // empty: the picker opens
        QTest::addColumn<QString>("picker");
        QTest::newRow("income") << "Qtsr"
                                << "0001"
                                << "利息收入"
                                << "";
        QTest::newRow("expense") << "Fykz"
                                 << "0004"
                                 << "运杂费"
                                 << "";
        QTest::newRow("income, unknown") << "Qtsr"
                                         << "77"
                                         << ""
                                         << "选择收支类别 - 收入类";
        QTest::newRow("expense, quotes") << "Fykz"
                                         << "0'1"
                                         << ""
                                         << "选择收支类别 - 支出类";
    }
    void categoryCodes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, picker);
        auto window = openNew(kind);
        QString seen;
        // Stays -1 if no picker is shown, so a picker that should have opened fails the count
        // compare.
        int rows = -1;
        if (!picker.isEmpty()) {
            ModalService::script([&](QDialog *dialog) {
                seen = dialog->windowTitle();
                auto *help = static_cast<TfrmComHelp *>(dialog);
                rows = help->ListDataSet->RecordCount();
                dialog->reject();
                return dialog->result();
            });
        }
        lines()->First();
        lines()->Edit();
        // Setting the code on a line under edit is what starts the lookup or opens the picker,
        // before any Post.
        lines()->FieldByName(QStringLiteral("aBH"))->SetText(code);
        QCOMPARE(m_messages.texts(), QStringList());
        if (name.isEmpty()) {
            QCOMPARE(seen, picker);
            QCOMPARE(rows, kind == u"Qtsr" ? 2 : 4);
            QCOMPARE(lines()->FieldByName(QStringLiteral("aMC"))->AsString(), QString());
        } else {
            QCOMPARE(ModalService::shown(), QStringList());
            QCOMPARE(lines()->FieldByName(QStringLiteral("aMC"))->AsString(), name);
            QCOMPARE(lines()->FieldByName(QStringLiteral("SRZCLBID"))->AsInteger(),
                     code.right(1).toInt());
        }
        // Cancel discards the edited line, so closing the window meets no pending line.
        lines()->Cancel();
        window->FormClose();
    }

    // A category chosen in the picker fills the line as a typed code does;
    // the picker lists only its side and starts on the code typed.
    void categoryPicked()
    {
        // "00" matches no code exactly, so the picker opens. It must list only the two income
        // categories, start on 0001, and when 0002 is chosen, fill code, name and SRZCLBID 2 into
        // the line.
        auto window = openNew(QStringLiteral("Qtsr"));
        QStringList listed;
        QString current;
        ModalService::script([&](QDialog *dialog) {
            auto *help = static_cast<TfrmComHelp *>(dialog);
            current = help->ListDataSet->FieldByName(QStringLiteral("BH"))->AsString();
            for (help->ListDataSet->First(); !help->ListDataSet->Eof(); help->ListDataSet->Next())
                listed << help->ListDataSet->FieldByName(QStringLiteral("BH"))->AsString();
            help->ListDataSet->Locate(QStringLiteral("BH"), QStringLiteral("0002"));
            // btnOkClick confirms the located row as a user's OK would. The picker's result is
            // returned to the modal service.
            help->btnOkClick();
            return dialog->result();
        });
        lines()->First();
        lines()->Edit();
        lines()->FieldByName(QStringLiteral("aBH"))->SetText(QStringLiteral("00"));
        QCOMPARE(listed, QStringList({QStringLiteral("0001"), QStringLiteral("0002")}));
        QCOMPARE(current, QStringLiteral("0001"));
        QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(), QStringLiteral("0002"));
        QCOMPARE(lines()->FieldByName(QStringLiteral("aMC"))->AsString(),
                 QStringLiteral("杂项收入"));
        QCOMPARE(lines()->FieldByName(QStringLiteral("SRZCLBID"))->AsInteger(), 2);
        lines()->Cancel();
        window->FormClose();
    }

    // The handler typed as an employee code becomes the name; anything else
    // stays as typed.
    void handlerByCode_data()
    {
        // "0001" becomes that employee's name. "9999" matches nobody and "00'1" carries a quote,
        // so both stay as typed, with no message raised.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("employee");
        QTest::newRow("a code") << "0001" << true;
        QTest::newRow("nobody") << "9999" << false;
        QTest::newRow("a quote") << "00'1" << false;
    }
    void handlerByCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, employee);
        auto window = openNew(QStringLiteral("Fykz"));
        setHeader("JSR", typed);
        // The expected name is read from the employee table, not written into the test, so it
        // follows the demo data.
        const QString expected = employee
                                     ? value(QStringLiteral("select XM from YG where BH='0001'"))
                                     : typed;
        QCOMPARE(header()->FieldByName(QStringLiteral("JSR"))->AsString(), expected);
        QCOMPARE(m_messages.texts(), QStringList());
        window->FormClose();
    }

    // The receipt, the delivery and the expense bill with lines, for a person to look at.
    void screenshots()
    {
        // The test is skipped unless the environment variable names a folder. The font and window
        // size are fixed so the shots look the same from run to run.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        for (const QString &kind :
             {QStringLiteral("PurIn"), QStringLiteral("SalOunt"), QStringLiteral("Fykz")}) {
            auto window = openNew(kind);
            window->resize(1100, 560);
            fillHeader();
            if (m_kind->categories) {
                typeLine(1, QStringLiteral("0003"), 0, 268);
                typeLine(2, QStringLiteral("0005"), 0, 1320.5);
            } else {
                typeLine(1, QStringLiteral("0001"), 24);
                typeLine(2, QStringLiteral("0002"), 12);
                typeLine(3, QStringLiteral("0003"), 6);
            }
            lines()->First();
            QCoreApplication::processEvents();
            // The window must be exposed before grab, or the image may be blank. Each shot is
            // saved under the kind's name in lower case.
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QVERIFY(window->grab().save(
                QDir(folder).filePath(kind.toLower() + QStringLiteral(".png"))));
            m_messages.answers = {Button::No};
            window->FormClose();
        }
    }
};

// Creates the application object and runs every private slot as a test, once per data row where a
// _data slot exists.
QTEST_MAIN(tst_TradeBills)
#include "tst_tradebills.moc"
