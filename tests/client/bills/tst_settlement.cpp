// The collection and payment bills: the header's amount arithmetic and the
// spread of a settled amount over the lines (headless), and against a real
// server with the demo data the settlement reference's offer, its "确定",
// the save with its checks and a payment without a supplier.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/SettleBill.h"
#include "client/bills/SettleRefer.h"
#include "client/bills/Settlement.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/CustomerCard.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"
#include "client/workspace/BillOpening.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Tests drive the collection and payment bill windows and the pure settlement arithmetic against
// one server started for the whole run. initTestCase connects a TData, signs in as the system user
// and installs a recording message service and a scripted modal service. init empties the bill
// tables and resets both recorders before every test, and cleanup fails a test that left an
// unscripted dialog. Window tests open a bill over an empty header query and set customer 2. They
// reference the offered deliveries through a scripted dialog, then read the header and line
// datasets back and query the server for what was saved.
Q_DECLARE_METATYPE(QVector<double>)

class tst_Settlement : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase; connectedData is given its port.
    ServerFixture m_server;
    // Home folder handed to connectedData; it is removed when the test object is destroyed.
    QTemporaryDir m_home;
    // Reset in cleanupTestCase before scripted mode is switched off and the message service is
    // uninstalled.
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Holds the text of every message the bills show; comparing its texts with an empty list
    // asserts that no message appeared.
    RecordingMessageService m_messages;

    DataSet *header() const { return m_data->dataSet(QStringLiteral("Xsskzb")); }
    DataSet *lines() const { return m_data->dataSet(QStringLiteral("Xssk")); }
    // On failure QVERIFY2 records the SQL as the message and returns only from exec, so the
    // calling test keeps running but is marked failed.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    // An audited delivery (or return) of customer 2 today.
    void storeDelivery(int id, const QString &table, double total, double atOnce, int flag = 1)
    {
        // Bill number is 'X' plus the id, so id 11 gives X11, which referAndSave expects as
        // SRCBillNo. flag fills uFlag, atOnce fills XSJE, and the bill is dated today for customer
        // 2 and warehouse 1.
        exec(QStringLiteral("insert into %1 (ID, DJBH, RQ, KHID, CKID, uFlag, JE, XSJE, YWY) "
                            "values (%2, 'X%2', Date(), 2, 1, %3, %4, %5, '王芳')")
                 .arg(table)
                 .arg(id)
                 .arg(flag)
                 .arg(total)
                 .arg(atOnce));
    }

    // The header query returns no rows, so the window opens in add mode "A" on an empty header.
    // processEvents lets the pending show events run before customer 2 and its name are written
    // into the header.
    std::unique_ptr<TfrmXssk> newCollection()
    {
        header()->Close();
        header()->SetCommandText(QStringLiteral("select * from XSSKZB where 1=0"));
        auto window = std::make_unique<TfrmXssk>(*m_data, m_rights);
        window->FMode = QStringLiteral("A");
        window->show();
        QCoreApplication::processEvents();
        header()->FieldByName(QStringLiteral("KHID"))->SetValue(2);
        header()->FieldByName(QStringLiteral("aKHMC"))->SetAsString(QStringLiteral("万家福超市"));
        return window;
    }

    // References every offered bill, ticked in the order given.
    void referAll(TfrmXssk &window)
    {
        // The script is registered before aRefer is triggered, so it runs when the reference
        // dialog opens modally. A begin date of 2000-01-01 puts bills dated today in range, and
        // Refresh reloads the offer before the rows are ticked and OK is pressed.
        ModalService::script([](QDialog *dialog) {
            auto *refer = static_cast<TReferSkFkFrm *>(dialog);
            if (!refer->isVisible())
                refer->show();
            refer->dtpBegin->setDate(QDate(2000, 1, 1));
            refer->Refresh();
            // Ticks each header row in the order the dataset yields it.
            for (refer->Headers->First(); !refer->Headers->Eof(); refer->Headers->Next())
                refer->SetBillChecked(true);
            refer->btnOkClick();
            return refer->result();
        });
        window.aRefer->trigger();
    }

    // Reads FKJE line by line from the first record, so comparisons depend on line order; the
    // cursor is left at Eof.
    QVector<double> paidParts()
    {
        QVector<double> parts;
        for (lines()->First(); !lines()->Eof(); lines()->Next())
            parts << lines()->FieldByName(QStringLiteral("FKJE"))->AsFloat();
        return parts;
    }

private Q_SLOTS:
    // Services are installed before the data is connected, and settings and rights are loaded only
    // after signing in.
    void initTestCase()
    {
        QString error;
        // start fills error on failure, and the returning QVERIFY2 skips the rest of the setup.
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        // connectedData gives an empty pointer when it cannot connect.
        QVERIFY(m_data);
        signInAsSys(m_rights, *m_data);
        m_rights.LoadSettings(*m_data);
        m_rights.LoadRights(*m_data);
    }
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        // Only bill and settlement tables are emptied; paymentOffer clears the receipt and return
        // tables itself.
        for (const char *table : {"XSKDZB", "XSTHZB", "XSSKZB", "XSSK", "CGFKZB", "CGFK"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        m_messages.clear();
        ModalService::reset();
    }
    // unexpected lists dialogs that no script handled; any entry fails the test that just ran.
    void cleanup() { QCOMPARE(ModalService::unexpected(), QStringList()); }

    // Worked rows: 450 covers 250 then 200; 100 all goes to the first line. With the return first,
    // -80 is taken whole, which leaves 300 for the second line (220 + 80). With the return last,
    // the first line takes 220 and the return still takes -80. An amount beyond the total stops
    // each line at its outstanding. 0.1 + 0.2 is slightly above 0.3 as a double, and the 0.3
    // settled amount caps the first line.
    void distribute_data()
    {
        QTest::addColumn<QVector<double>>("outstanding");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QVector<double>>("parts");
        QTest::newRow("fills both")
            << QVector<double>{250, 200} << 450.0 << QVector<double>{250, 200};
        QTest::newRow("first only")
            << QVector<double>{250, 200} << 100.0 << QVector<double>{100, 0};
        QTest::newRow("return first")
            << QVector<double>{-80, 300} << 220.0 << QVector<double>{-80, 300};
        QTest::newRow("return last")
            << QVector<double>{300, -80} << 220.0 << QVector<double>{220, -80};
        QTest::newRow("beyond everything")
            << QVector<double>{30.1, 0.2} << 100.0 << QVector<double>{30.1, 0.2};
        QTest::newRow("binary fractions")
            << QVector<double>{0.1 + 0.2, 1} << 0.3 << QVector<double>{0.3, 0};
    }
    void distribute()
    {
        QFETCH(QVector<double>, outstanding);
        QFETCH(double, amount);
        QFETCH(QVector<double>, parts);
        // QVector equality compares each double exactly, so the binary fractions row needs a first
        // part of exactly 0.3.
        QCOMPARE(Settlement::Distribute(outstanding, amount), parts);
    }

    // Commas are dropped wherever they stand, and text with no number, like the empty string,
    // yields 0.
    void amountOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        QTest::newRow("separators") << QStringLiteral("1,2,3") << 123.0;
        QTest::newRow("thousands") << QStringLiteral("1,234.50") << 1234.5;
        QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
        QTest::newRow("minus zero") << QStringLiteral("-0") << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
    }
    void amountOfText()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QCOMPARE(Settlement::AmountOfText(text), amount);
    }

    // Same figures as amountEdits: 90 paid of 100 leaves a discount of 10 and a rate of 90.
    void amounts()
    {
        using Settlement::Amounts;
        Amounts paid = Settlement::AfterPaidAmount(Amounts{100, 90, 0, 100});
        QCOMPARE(paid.ZKJE, 10.0);
        QCOMPARE(paid.ZK, 90.0);
        // A discount of everything (rate 0) leaves the rate as it was.
        Amounts all = Settlement::AfterDiscount(Amounts{100, 90, 100, 90});
        QCOMPARE(all.FKJE, 0.0);
        QCOMPARE(all.ZK, 90.0);
        // The discount is the rest of 33.33 once the cents-rounded 30 is paid: 33.33 - 30 = 3.33.
        Amounts settled = Settlement::AfterSettledAmount(Amounts{33.33, 0, 0, 90});
        QCOMPARE(settled.FKJE, 30.0); // 29.997 in cents
        QCOMPARE(settled.ZKJE, 3.33);
        // The rate edit keeps a negative amount whole.
        Amounts back = Settlement::AfterRate(Amounts{-80, 0, 0, 100});
        QCOMPARE(back.FKJE, -80.0);
        QCOMPARE(back.ZKJE, 0.0);
    }

    // Deliveries of 300 (50 received at sale) and 200 fill 450; saved with
    // 450 the lines take 250 and 200, with 100 they take 100 and 0.
    void referAndSave_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QVector<double>>("parts");
        QTest::newRow("all") << QStringLiteral("450") << QVector<double>{250, 200};
        QTest::newRow("part") << QStringLiteral("100") << QVector<double>{100, 0};
    }
    // The draft with uFlag 0 is not offered, so two lines appear. YFJE is (300 - 50) + 200 = 450,
    // and the first line shows 50 received at sale and 250 outstanding.
    void referAndSave()
    {
        QFETCH(QString, amount);
        QFETCH(QVector<double>, parts);
        storeDelivery(11, QStringLiteral("XSKDZB"), 300, 50);
        storeDelivery(12, QStringLiteral("XSKDZB"), 200, 0);
        storeDelivery(13, QStringLiteral("XSKDZB"), 500, 0, 0); // a draft is not offered
        auto window = newCollection();
        QCOMPARE(lines()->RecordCount(), 0);
        referAll(*window);
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(lines()->RecordCount(), 2);
        QCOMPARE(header()->FieldByName(QStringLiteral("YFJE"))->AsFloat(), 450.0);
        QCOMPARE(header()->FieldByName(QStringLiteral("FKJE"))->AsFloat(), 450.0);
        lines()->First();
        QCOMPARE(lines()->FieldByName(QStringLiteral("SRCBillNo"))->AsString(),
                 QStringLiteral("X11"));
        QCOMPARE(lines()->FieldByName(QStringLiteral("YSJE"))->AsFloat(), 50.0);
        QCOMPARE(lines()->FieldByName(QStringLiteral("aWSJE"))->AsFloat(), 250.0);

        // Choosing method 1 fills the account with 1 by itself.
        header()->FieldByName(QStringLiteral("SFKFSID"))->SetValue(1);
        QCOMPARE(header()->FieldByName(QStringLiteral("ZHID"))->AsInteger(), 1);
        // The settled amount is entered as edit text, and save spreads it over the lines the way
        // Distribute does.
        window->edtYFJE->setText(amount);
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(paidParts(), parts);
        QCOMPARE(serverValue(*m_data, QStringLiteral("select sum(FKJE) from XSSK")).toDouble(),
                 parts[0] + parts[1]);
        // The header total is 300 + 200 from the referenced deliveries in both rows, whatever
        // amount was settled.
        QCOMPARE(serverValue(*m_data, QStringLiteral("select JE from XSSKZB")).toDouble(), 500.0);
        window->FormClose();
    }

    // An untouched delivery is offered; once settled in full it is not.
    void offer()
    {
        storeDelivery(21, QStringLiteral("XSKDZB"), 120, 0);
        storeDelivery(22, QStringLiteral("XSTHZB"), 80, 0);
        // true selects the collection offer; the clause limits it to customer 2.
        const QString statement = Settlement::OfferStatement(true,
                                                             QStringLiteral(" and KHID in (2)"),
                                                             1);
        // Both the delivery and the return are offered.
        QCOMPARE(serverValue(*m_data,
                             QStringLiteral("select count(*) from (") + statement
                                 + QStringLiteral(")"))
                     .toInt(),
                 2);
        // The collection header is stored with uFlag 0, yet its line settling all 120 of delivery
        // 21 still removes that delivery from the offer, leaving only the return.
        exec(QStringLiteral(
            "insert into XSSKZB (ID, DJBH, RQ, KHID, uFlag) values (1, 'K1', Date(), 2, 0)"));
        exec(QStringLiteral(
            "insert into XSSK (RECID, ZBID, HH, DDID, JE, FKJE) values ('a', 1, 1, 21, 120, 120)"));
        QCOMPARE(serverValue(*m_data,
                             QStringLiteral("select count(*) from (") + statement
                                 + QStringLiteral(")"))
                     .toInt(),
                 1);
    }

    // The offer of a payment: the supplier's receipts and returns.
    void paymentOffer()
    {
        // init does not clear these tables, so they are emptied here and again at the end, leaving
        // no rows for other tests.
        exec(QStringLiteral("delete from CGSHZB"));
        exec(QStringLiteral("delete from CGTHZB"));
        for (const char *table : {"CGSHZB", "CGTHZB"})
            exec(QStringLiteral("insert into %1 (ID, DJBH, RQ, GYSID, CKID, uFlag, JE, XFJE) "
                                "values (41, 'G41', Date(), 1, 1, 1, 90, 10)")
                     .arg(QLatin1String(table)));
        const QString statement = Settlement::OfferStatement(false,
                                                             QStringLiteral(" and GYSID in (1)"),
                                                             1);
        // The temporary dataset is closed before its query is replaced and closed again after
        // reading.
        DataSet *offered = m_data->GetTmpDataSet();
        offered->Close();
        offered->SetCommandText(statement);
        offered->Open();
        QStringList rows;
        for (offered->First(); !offered->Eof(); offered->Next())
            rows << offered->FieldByName(QStringLiteral("JE"))->AsString() + QLatin1Char('/')
                        + offered->FieldByName(QStringLiteral("YFJE"))->AsString();
        offered->Close();
        // Sorting makes the comparison independent of the order the statement returns the rows in.
        rows.sort();
        // The return is offered with its amount negated, -90, and both rows show their XFJE of 10
        // as YFJE.
        QCOMPARE(rows, (QStringList{QStringLiteral("-90/10"), QStringLiteral("90/10")}));
        exec(QStringLiteral("delete from CGSHZB"));
        exec(QStringLiteral("delete from CGTHZB"));
    }

    // Leaving an amount edit: 实收金额 90 of 100 gives 折扣额 10 and the
    // rate 90.00; a 折扣额 of everything keeps the rate.
    void amountEdits()
    {
        auto window = newCollection();
        header()->FieldByName(QStringLiteral("YFJE"))->SetAsFloat(100);
        // selectAll makes the typed text replace the old value, and editingFinished is emitted by
        // hand to stand for leaving the edit.
        const auto type = [&](DBNumberEdit *edit, const QString &text) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
            Q_EMIT edit->editingFinished();
        };
        type(window->edtFKJE, QStringLiteral("90"));
        QCOMPARE(header()->FieldByName(QStringLiteral("FKJE"))->AsFloat(), 90.0);
        QCOMPARE(header()->FieldByName(QStringLiteral("ZKJE"))->AsFloat(), 10.0);
        QCOMPARE(header()->FieldByName(QStringLiteral("ZK"))->AsFloat(), 90.0);
        type(window->edtZKJE, QStringLiteral("100"));
        QCOMPARE(header()->FieldByName(QStringLiteral("FKJE"))->AsFloat(), 0.0);
        QCOMPARE(header()->FieldByName(QStringLiteral("ZK"))->AsFloat(), 90.0);
        // The rate of 90 kept from before applies to the new 200: paid 180, discount 20.
        type(window->edtYFJE, QStringLiteral("200"));
        QCOMPARE(header()->FieldByName(QStringLiteral("FKJE"))->AsFloat(), 180.0);
        QCOMPARE(header()->FieldByName(QStringLiteral("ZKJE"))->AsFloat(), 20.0);
        QCOMPARE(m_messages.texts(), QStringList());
        // Drops the unsaved header so FormClose has nothing pending.
        window->DiscardChanges();
        window->FormClose();
    }

    // A changed 结算金额 reaches the lines at 收款, not before; the source
    // bill and the customer card open from the bill.
    void settleViewAndCustomer()
    {
        storeDelivery(51, QStringLiteral("XSKDZB"), 300, 0);
        storeDelivery(52, QStringLiteral("XSKDZB"), 200, 0);
        auto window = newCollection();
        referAll(*window);
        // Setting the text alone leaves every line at 0 until aSettle runs.
        window->edtYFJE->setText(QStringLiteral("320"));
        QCOMPARE(paidParts(), (QVector<double>{0, 0}));
        window->aSettle->trigger();
        // 320 fills the 300 of delivery 51, and the remaining 20 goes to delivery 52.
        QCOMPARE(paidParts(), (QVector<double>{300, 20}));

        QStringList opened;
        // The recorder stands in for opening a bill and reports success; an empty opener is set
        // back right after.
        BillOpening::SetOpener([&opened](const QString &kind, const QString &id) {
            opened << kind + QLatin1Char(':') + id;
            return true;
        });
        // The last line came from delivery 52, so that id is what the action opens.
        lines()->Last();
        window->aViewSource->trigger();
        BillOpening::SetOpener({});
        QCOMPARE(opened, QStringList{QStringLiteral("销售出库:52")});

        qlonglong shown = 0;
        // Records the id on the customer card and rejects the dialog; 2 is the customer set in
        // newCollection.
        ModalService::script([&shown](QDialog *dialog) {
            if (auto *card = qobject_cast<TfrmKhXx *>(dialog))
                shown = card->CustomerID;
            return int(QDialog::Rejected);
        });
        window->aCustomer->trigger();
        QCOMPARE(shown, 2);
        window->DiscardChanges();
        window->FormClose();
    }

    // Each row must give exactly one message and leave XSSKZB empty. Method 0 leaves SFKFSID
    // unset, while account 0 is written explicitly. "-0" and "abc" both count as a zero amount.
    void saveChecks_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("no method")
            << 0 << 0 << QStringLiteral("10") << QStringLiteral("结算方式不能为空！");
        QTest::newRow("no account")
            << 1 << 0 << QStringLiteral("10") << QStringLiteral("收款款账户不能为空！");
        QTest::newRow("zero") << 1 << 1 << QStringLiteral("-0")
                              << QStringLiteral("结算金额不能为零!");
        QTest::newRow("letters") << 1 << 1 << QStringLiteral("abc")
                                 << QStringLiteral("结算金额不能为零!");
    }
    void saveChecks()
    {
        QFETCH(int, method);
        QFETCH(int, account);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        auto window = newCollection();
        if (method)
            header()->FieldByName(QStringLiteral("SFKFSID"))->SetValue(method);
        header()->FieldByName(QStringLiteral("ZHID"))->SetValue(account);
        window->edtYFJE->setText(amount);
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList{message});
        QCOMPARE(serverValue(*m_data, QStringLiteral("select count(*) from XSSKZB")).toInt(), 0);
        window->DiscardChanges();
        window->FormClose();
    }

    // The actions these bills add, and the line actions they hide.
    void actions_data()
    {
        QTest::addColumn<bool>("collection");
        QTest::newRow("collection") << true;
        QTest::newRow("payment") << false;
    }
    void actions()
    {
        QFETCH(bool, collection);
        // Both bill kinds are held through their shared base type, so the same checks run on
        // either.
        std::unique_ptr<TfrmSettleBill> window;
        if (collection)
            window = std::make_unique<TfrmXssk>(*m_data, m_rights);
        else
            window = std::make_unique<TfrmCgfk>(*m_data, m_rights);
        // Each kind reads its own header dataset, which is opened over a query with no rows as in
        // newCollection.
        DataSet *bills = m_data->dataSet(collection ? QStringLiteral("Xsskzb")
                                                    : QStringLiteral("Cgfkzb"));
        bills->Close();
        bills->SetCommandText(collection ? QStringLiteral("select * from XSSKZB where 1=0")
                                         : QStringLiteral("select * from CGFKZB where 1=0"));
        window->FMode = QStringLiteral("A");
        window->show();
        QCoreApplication::processEvents();
        QCOMPARE(window->windowTitle(),
                 collection ? QStringLiteral("销售收款单") : QStringLiteral("采购付款单"));
        QCOMPARE(window->aSettle->text(),
                 collection ? QStringLiteral("收款") : QStringLiteral("付款"));
        QCOMPARE(window->aSettle->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QCOMPARE(window->aViewSource->text(),
                 collection ? QStringLiteral("查看销售单(&H)") : QStringLiteral("查看购进单(&H)"));
        QCOMPARE(window->aViewSource->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        // Only the collection bill has a customer action.
        QCOMPARE(window->aCustomer != nullptr, collection);
        QVERIFY(!window->aInsert->isVisible());
        QVERIFY(!window->aDelete->isVisible());
        // isVisibleTo checks visibility relative to the window itself.
        QVERIFY(!window->btnInsert->isVisibleTo(window.get()));
        QVERIFY(!window->btnDelete->isVisibleTo(window.get()));
        QVERIFY(window->btnSave->isVisibleTo(window.get()));
        QVERIFY(window->edtZK->isHidden());
        window->DiscardChanges();
        window->FormClose();
    }

    // A payment without a supplier saves; its reference refuses to open.
    void paymentWithoutSupplier()
    {
        DataSet *payments = m_data->dataSet(QStringLiteral("Cgfkzb"));
        payments->Close();
        payments->SetCommandText(QStringLiteral("select * from CGFKZB where 1=0"));
        TfrmCgfk window(*m_data, m_rights);
        window.FMode = QStringLiteral("A");
        window.show();
        QCoreApplication::processEvents();
        // No supplier is set, so the reference refuses with a message; the recorder is cleared
        // before the save is checked.
        window.aRefer->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("请先录入供应商资料。")});
        m_messages.clear();
        payments->FieldByName(QStringLiteral("SFKFSID"))->SetValue(2);
        window.edtYFJE->setText(QStringLiteral("60"));
        window.aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        // The account was never set; method 2 filled it with 2.
        QCOMPARE(serverValue(*m_data, QStringLiteral("select ZHID from CGFKZB")).toInt(), 2);
        window.FormClose();
    }

    // A collection after referencing, for a person to look at.
    void screenshot()
    {
        // Skipped unless the variable names a folder for the image.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        // A fixed font keeps the captured image independent of the desktop's font.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        storeDelivery(31, QStringLiteral("XSKDZB"), 300, 50);
        storeDelivery(32, QStringLiteral("XSKDZB"), 200, 0);
        storeDelivery(33, QStringLiteral("XSTHZB"), 80, 0);
        auto window = newCollection();
        window->resize(1000, 520);
        referAll(*window);
        header()->FieldByName(QStringLiteral("SFKFSID"))->SetValue(1);
        window->edtYFJE->setText(QStringLiteral("300"));
        window->aSettle->trigger();
        // The grab waits until the window is exposed on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->grab().save(QDir(folder).filePath(QStringLiteral("collection.png"))));
        window->DiscardChanges();
        window->FormClose();
    }
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around it.
QTEST_MAIN(tst_Settlement)
#include "tst_settlement.moc"
