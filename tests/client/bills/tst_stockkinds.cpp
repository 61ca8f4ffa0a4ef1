// The stock bills on the generic bill window against a real server with the
// demo data, driven by object name through the message service: each kind
// saved and audited with its ledger rows read back by the server's own sql
// and taken away again by the un-audit; the stock count and adjustment by
// their kind; the transfer's warehouses and its two spellings of the kind;
// the change type of the other stock change; the returner typed as an
// employee code; and the reference menu where a kind has none.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/StockChange.h"
#include "client/bills/StockCount.h"
#include "client/bills/StockMaterial.h"
#include "client/bills/StockTransfer.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/Employees.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using Button = MessageService::Button;

// The server, home folder, data module, rights and message recorder are made once in initTestCase
// and shared by every test, while each test makes, fills and closes its own bill window.
class tst_StockKinds : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase; its port feeds the client connection and its data folder feeds
    // check(), so the client and the server's own commands see the same data.
    ServerFixture m_server;
    // Handed to connectedData as the client's home folder; the folder is removed when the test
    // object is destroyed.
    QTemporaryDir m_home;
    // Reset in cleanupTestCase while the message and modal services are still installed.
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Installed as the message service; tests read texts() to see what was shown and fill answers
    // to reply to confirmation questions, and init clears it before every test.
    RecordingMessageService m_messages;

    // QVERIFY2 returns only from this helper, so a failed statement marks the test failed with the
    // statement as its message while the caller goes on.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    // The rows of a statement as "qingsong-server sql" prints them, without its header line.
    QStringList serverRows(const QString &statement)
    {
        // Reads through the server's own sql command rather than the client connection, so what
        // the bill wrote is checked independently of the client's data sets.
        const ServerFixture::Run run = m_server.sql(statement);
        // A failed run gives one row that starts with "<error> ", which matches no expected list,
        // so the comparison prints the server's error.
        if (run.exitCode != 0)
            return {QStringLiteral("<error> ") + run.err};
        // Output is trimmed and split with empty lines dropped, then the first line (the header)
        // is removed; output "BillType\tFlag\tCKID\tSL\nKCPD\t1\t1\t2\n" becomes
        // {"KCPD\t1\t1\t2"}.
        QStringList rows = run.out.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!rows.isEmpty())
            rows.removeFirst();
        return rows;
    }
    // Ordering by Flag descending puts a transfer's inbound row before its outbound row, the order
    // the expected lists in roundTrip_data use.
    QStringList ledger(const QString &number)
    {
        return serverRows(QStringLiteral("select BillType, Flag, CKID, SL from Inv_ItemList "
                                         "where DJBH='%1' order by Flag desc, HH")
                              .arg(number));
    }
    QString check()
    {
        // Runs the server binary's check command as its own process over the same data folder.
        const ServerFixture::Run run = ServerFixture::run({QStringLiteral("check"),
                                                           QStringLiteral("--data"),
                                                           m_server.dataDir(),
                                                           QStringLiteral("--account"),
                                                           QStringLiteral("001")});
        // An empty result means the check passed, so QCOMPARE against QString() prints the check's
        // findings on failure.
        return run.exitCode == 0 ? QString() : run.out + run.err;
    }

    // An unknown window name gives nullptr, which newBill passes on and the tests catch with
    // QVERIFY.
    static std::unique_ptr<TfrmStockKind> make(const QString &window,
                                               TData &data,
                                               TSystemFunctionRight &rights)
    {
        if (window == u"TFrmpd")
            return std::make_unique<TFrmpd>(data, rights);
        if (window == u"TfrmStockdb")
            return std::make_unique<TfrmStockdb>(data, rights);
        if (window == u"TfrmStockLl")
            return std::make_unique<TfrmStockLl>(data, rights);
        if (window == u"TfrmStockTl")
            return std::make_unique<TfrmStockTl>(data, rights);
        if (window == u"TfrmProductIn")
            return std::make_unique<TfrmProductIn>(data, rights);
        if (window == u"TfrmQtkcbd")
            return std::make_unique<TfrmQtkcbd>(data, rights);
        return nullptr;
    }

    // A new bill in the window of this class, shown with the kind as its list gives it.
    std::unique_ptr<TfrmStockKind> newBill(const QString &window, const QString &kind = QString())
    {
        // Only names known to make get past this point, and each of them has an entry in
        // headerSetOf.
        auto bill = make(window, *m_data, m_rights);
        if (!bill)
            return nullptr;
        // An empty kind leaves the window's own kind; transferKind depends on this to see the
        // transfer "as created".
        if (!kind.isEmpty())
            bill->SetBillKind(kind);
        // the header set as the bill list leaves it: open with its own statement
        DataSet *header = m_data->dataSet(headerSetOf(window));
        // The command text is cleared between Close and Open so the set opens without a statement
        // left behind by an earlier test, since the data module is shared across all tests.
        header->Close();
        header->SetCommandText(QString());
        header->Open();
        // "A" is the mode of a new bill: roundTrip expects a save to turn it into "M", and
        // changeWithoutTypeIsNotSaved expects a refused save to leave it at "A".
        bill->FMode = QStringLiteral("A");
        // Showing the window and processing events first lets later checks of isVisible and
        // focusWidget see a laid-out window.
        bill->show();
        QCoreApplication::processEvents();
        return bill;
    }
    static QString headerSetOf(const QString &window)
    {
        // Keys are the same window names that make accepts; the values are the names of the header
        // data sets in the data module.
        static const QHash<QString, QString>
            sets{{QStringLiteral("TFrmpd"), QStringLiteral("Kcpdzb")},
                 {QStringLiteral("TfrmStockdb"), QStringLiteral("Ckdbzb")},
                 {QStringLiteral("TfrmStockLl"), QStringLiteral("Llzb")},
                 {QStringLiteral("TfrmStockTl"), QStringLiteral("Tlzb")},
                 {QStringLiteral("TfrmProductIn"), QStringLiteral("Cpjczb")},
                 {QStringLiteral("TfrmQtkcbd"), QStringLiteral("Qtkcbdzb")}};
        return sets.value(window);
    }

    // Types items by code into the first lines, as the grid's editor does.
    static void typeLines(TfrmComDj &bill, const QList<QPair<QString, double>> &lines)
    {
        // Line n goes into record n + 1, because records are numbered from 1.
        DataSet *detail = bill.DetailSet();
        for (int n = 0; n < lines.size(); ++n) {
            detail->SetRecNo(n + 1);
            detail->Edit();
            // The code is typed with SetText, as the grid's editor would, so whatever the field
            // does with typed text runs before the quantity is set.
            detail->FieldByName(QStringLiteral("aBH"))->SetText(lines[n].first);
            detail->FieldByName(QStringLiteral("SL"))->SetAsFloat(lines[n].second);
            // Each line is posted before moving to the next record, so every line is committed
            // before the save.
            detail->Post();
        }
    }

    // QVariantMap iterates in key order, so {{"JSR", ...}, {"CKID", 1}} sets CKID before JSR,
    // whatever order the test writes them in.
    static void setHeader(TfrmComDj &bill, const QVariantMap &fields)
    {
        DataSet *header = bill.HeaderSet();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            header->FieldByName(it.key())->SetValue(it.value());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // If the server cannot start, this initTestCase failure makes QtTest skip every test
        // function in the class.
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // Installed before connecting, so every message from the run, sign-in included, goes to
        // the recorder.
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // Rights are signed in and loaded into the same TSystemFunctionRight that every bill
        // window receives.
        signInAsSys(m_rights, *m_data);
        m_rights.LoadSettings(*m_data);
        m_rights.LoadRights(*m_data);
        // Type 91 (RKL -1) is expected by changeType to give direction 2, "入库类", and by roundTrip
        // to post with Flag 1; type 92 (RKL 0) gives direction 1, "出库类", and posts with Flag -1.
        exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values "
                            "(91, '盘盈入库', -1, 0)"));
        exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values "
                            "(92, '报损出库', 0, 0)"));
        // an audited receipt of ten of item 0001 into warehouse 1 yesterday,
        // so that nothing goes negative and the count has a book quantity
        const QString yesterday = m_data->GetServerDate().date().addDays(-1).toString(
            u"yyyy-MM-dd");
        // Header 99 and its line share the number 'CS-INIT' and are dated yesterday so they come
        // before any bill made today.
        exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, FPLX, uFlag, NZK, "
                            "JE, SFKFSID, ZHID) values (99, 'CS-INIT', #%1#, 1, 1, 1, 1, 1, 60, "
                            "0, 0)")
                 .arg(yesterday));
        exec(QStringLiteral("insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ, NZK, NSL, DJBH, "
                            "RQ, CKID) values ('INIT1', 99, 1, 1, 10, 6, 1, 0, 'CS-INIT', #%1#, 1)")
                 .arg(yesterday));
        // This ledger row gives item 1 a book quantity of 10 in warehouse 1: countKinds expects
        // KCSL 10, and the count in roundTrip posts 12 - 10 = 2.
        exec(QStringLiteral("insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, "
                            "DJ, CBDJ, JE, CKID) values (#%1#, 'CS', 1, 'CS-INIT', 1, 1, 10, 6, "
                            "6, 60, 1)")
                 .arg(yesterday));
        // The seeded data must pass the check, so a later failure of check() comes from the bills
        // themselves.
        QCOMPARE(check(), QString());
    }
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        // Every test starts with nothing recorded and no dialog scripts left from the test before.
        m_messages.clear();
        ModalService::reset();
    }
    // Any modal dialog that no script handled fails the test that opened it.
    void cleanup() { QCOMPARE(ModalService::unexpected(), QStringList()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("header");
        QTest::addColumn<double>("quantity");  // of the one line, item 0001
        QTest::addColumn<QStringList>("rows"); // BillType, Flag, CKID, SL
        // One warehouse and a handler: enough for every kind that has a single CKID.
        const QVariantMap one{{"CKID", 1}, {"JSR", QStringLiteral("陈建国")}};
        // the count posts the counted quantity minus the book quantity
        QTest::newRow("stock count") << "TFrmpd"
                                     << "KCPD" << one << 12.0 << QStringList{"KCPD\t1\t1\t2"};
        // Counted 10 against a book of 10 leaves a difference of 0, and no ledger row is expected.
        QTest::newRow("stock count, counted as booked: nothing to post")
            << "TFrmpd"
            << "KCPD" << QVariantMap{{"CKID", 1}} << 10.0 << QStringList();
        // The adjustment posts the typed 12 as it is, not a difference from the book.
        QTest::newRow("stock adjustment") << "TFrmpd"
                                          << "KCTZ" << one << 12.0 << QStringList{"KCTZ\t1\t1\t12"};
        // One row into DRCID 2 with Flag 1 and one out of DCCID 1 with Flag -1, both for 12.
        QTest::newRow("transfer from its list")
            << "TfrmStockdb"
            << "CKDB" << QVariantMap{{"DCCID", 1}, {"DRCID", 2}, {"JSR", QStringLiteral("陈建国")}}
            << 12.0 << QStringList{"CKDB\t1\t2\t12", "CKDB\t-1\t1\t12"};
        // With no kind given, the window's own kind must post the same two rows as the kind from
        // the list.
        QTest::newRow("transfer as created")
            << "TfrmStockdb" << QString()
            << QVariantMap{{"DCCID", 1}, {"DRCID", 2}, {"JSR", QStringLiteral("陈建国")}} << 12.0
            << QStringList{"CKDB\t1\t2\t12", "CKDB\t-1\t1\t12"};
        // The requisition takes stock out (Flag -1), while the material return and the product
        // receipt bring it in (Flag 1).
        QTest::newRow("requisition")
            << "TfrmStockLl" << QString() << one << 12.0 << QStringList{"LL\t-1\t1\t12"};
        QTest::newRow("material return")
            << "TfrmStockTl" << QString() << one << 12.0 << QStringList{"TL\t1\t1\t12"};
        QTest::newRow("product receipt")
            << "TfrmProductIn" << QString() << one << 12.0 << QStringList{"CJ\t1\t1\t12"};
        // The direction comes from the change type seeded in initTestCase: 91 posts in, 92 posts
        // out, both as "QB".
        QTest::newRow("other change, inbound")
            << "TfrmQtkcbd" << QString() << QVariantMap{{"CKID", 1}, {"QTKCBDLXID", 91}} << 12.0
            << QStringList{"QB\t1\t1\t12"};
        QTest::newRow("other change, outbound")
            << "TfrmQtkcbd" << QString() << QVariantMap{{"CKID", 1}, {"QTKCBDLXID", 92}} << 12.0
            << QStringList{"QB\t-1\t1\t12"};
    }
    // New bill, a line by code, save, audit at one level, the ledger rows;
    // the un-audit takes them away and the server's check finds nothing.
    void roundTrip()
    {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        QFETCH(QVariantMap, header);
        QFETCH(double, quantity);
        QFETCH(QStringList, rows);
        auto bill = newBill(window, kind);
        // Fails here if window is a name make does not know.
        QVERIFY(bill);
        setHeader(*bill, header);
        typeLines(*bill, {{QStringLiteral("0001"), quantity}});
        // A clean save shows no message and switches the bill to mode "M".
        bill->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(bill->FMode, QStringLiteral("M"));
        // The bill number is read back from the header after the save.
        const QString number = bill->HeaderSet()->FieldByName(QStringLiteral("DJBH"))->AsString();
        // A saved but unaudited bill has no ledger rows yet.
        QCOMPARE(ledger(number), QStringList());

        // Queued answer to the audit's confirmation, which must be the only message shown.
        m_messages.answers = {Button::Yes};
        bill->aAudit->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("确定要审核此单据吗?")});
        QCOMPARE(bill->pStatus->text(), QStringLiteral("已审核"));
        QCOMPARE(ledger(number), rows);
        // The check runs after the audit as well as after the un-audit, so a ledger left
        // inconsistent at either step fails.
        QCOMPARE(check(), QString());

        m_messages.clear();
        // A fresh Yes for the un-audit's confirmation, given after clearing the recorder.
        m_messages.answers = {Button::Yes};
        bill->aUnAudit->trigger();
        // After the un-audit the bill is a draft again and its ledger rows are gone.
        QCOMPARE(bill->pStatus->text(), QStringLiteral("草稿"));
        QCOMPARE(ledger(number), QStringList());
        QCOMPARE(check(), QString());
        bill->FormClose();
    }

    void countKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("warehouseLabel");
        QTest::addColumn<bool>("bookShown");
        QTest::addColumn<QString>("quantityTitle");
        QTest::addColumn<double>("book"); // of item 0001 in warehouse 1
        // Only the count shows the book column and fills it with the seeded 10; the adjustment
        // hides it and its book stays 0.
        QTest::newRow("count") << "KCPD"
                               << "盘点单"
                               << "盘点仓" << true << "盘点数量" << 10.0;
        QTest::newRow("adjustment") << "KCTZ"
                                    << "库存调整单"
                                    << "仓  库" << false << "数量" << 0.0;
    }
    void countKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, warehouseLabel);
        QFETCH(bool, bookShown);
        QFETCH(QString, quantityTitle);
        QFETCH(double, book);
        auto bill = newBill(QStringLiteral("TFrmpd"), kind);
        // newBill with "TFrmpd" makes a TFrmpd, and the cast reaches its own members Label1, cmbCK
        // and DBGrid1.
        auto &count = static_cast<TFrmpd &>(*bill);
        QCOMPARE(count.windowTitle(), caption);
        QCOMPARE(count.Label1->text(), caption);
        QCOMPARE(count.HeaderLabel(count.cmbCK)->text(), warehouseLabel);
        QCOMPARE(count.DBGrid1->ColumnByFieldName(QStringLiteral("KCSL"))->Visible(), bookShown);
        QCOMPARE(count.DBGrid1->ColumnByFieldName(QStringLiteral("SL"))->Title(), quantityTitle);
        // The header's BillType holds the kind given to SetBillKind.
        QCOMPARE(count.HeaderSet()->FieldByName(QStringLiteral("BillType"))->AsString(), kind);
        // the book quantity is filled only on a count
        count.HeaderSet()->FieldByName(QStringLiteral("CKID"))->SetAsInteger(1);
        typeLines(count, {{QStringLiteral("0001"), 1}});
        count.DetailSet()->First();
        QCOMPARE(count.DetailSet()->FieldByName(QStringLiteral("KCSL"))->AsFloat(), book);
        // The warehouse name follows CKID 1.
        QCOMPARE(count.HeaderSet()->FieldByName(QStringLiteral("aCKMC"))->AsString(),
                 QStringLiteral("总仓"));
        // Changes are dropped before closing, so nothing from this test is saved.
        count.DiscardChanges();
        count.FormClose();
    }

    void transferWarehouses_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString same = QStringLiteral("'调出仓'与'调入仓'不能相同, 请重新录入!");
        const QString missing = QStringLiteral("仓库未录入, 请继续录入!");
        // The same warehouse on both sides gives its own message, with focus on the source box.
        QTest::newRow("equal") << 2 << 2 << same << "cmbDCC";
        QTest::newRow("source missing") << 0 << 2 << missing << "cmbDCC";
        QTest::newRow("destination missing") << 1 << 0 << missing << "cmbDRC";
        // With both missing, the generic "not entered" message is shown and focus goes to the
        // source box.
        QTest::newRow("both missing: the generic check first") << 0 << 0 << missing << "cmbDCC";
    }
    void transferWarehouses()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto bill = newBill(QStringLiteral("TfrmStockdb"), QStringLiteral("CKDB"));
        // The header count before the save; value(0) is the single row, and a refused save must
        // leave it unchanged.
        const QString before = serverRows(QStringLiteral("select count(*) from CKDBZB")).value(0);
        setHeader(*bill, {{"DCCID", from}, {"DRCID", to}, {"JSR", QStringLiteral("陈建国")}});
        typeLines(*bill, {{QStringLiteral("0001"), 1}});
        // The window is activated so focusWidget reports where the refusal moved the focus.
        bill->activateWindow();
        bill->aSave->trigger();
        // A refused save shows exactly one message, captioned "录入错误".
        QCOMPARE(m_messages.texts(), QStringList{message});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("录入错误"));
        QCOMPARE(serverRows(QStringLiteral("select count(*) from CKDBZB")).value(0), before);
        // The bill stays savable after the refusal.
        QVERIFY(bill->FCanSave());
        // A null focus widget compares as an empty name instead of being dereferenced.
        QCOMPARE(bill->focusWidget() ? bill->focusWidget()->objectName() : QString(), focus);
        bill->DiscardChanges();
        bill->FormClose();
    }

    void transferKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("otherShown");
        QTest::newRow("from the list") << "CKDB"
                                       << "CKDB" << true;
        // With no kind, BillKind returns the window's lower-case "ckdb", DBTYPE stays empty and
        // the other button is hidden.
        QTest::newRow("as created") << "" // the window's own "ckdb"
                                    << "" << false;
    }
    void transferKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(bool, otherShown);
        auto bill = newBill(QStringLiteral("TfrmStockdb"), kind);
        QCOMPARE(bill->BillKind(), kind.isEmpty() ? QStringLiteral("ckdb") : kind);
        QCOMPARE(bill->HeaderSet()->FieldByName(QStringLiteral("DBTYPE"))->AsString(), type);
        QCOMPARE(bill->btnOther->isVisible(), otherShown);
        // Both spellings of the kind show the same caption.
        QCOMPARE(bill->Label1->text(), QStringLiteral("仓库调拨单"));
        // Setting the two warehouse ids fills both name fields, here 1 and 3.
        bill->HeaderSet()->FieldByName(QStringLiteral("DCCID"))->SetAsInteger(1);
        bill->HeaderSet()->FieldByName(QStringLiteral("DRCID"))->SetAsInteger(3);
        QCOMPARE(bill->HeaderSet()->FieldByName(QStringLiteral("aDCCMC"))->AsString(),
                 QStringLiteral("总仓"));
        QCOMPARE(bill->HeaderSet()->FieldByName(QStringLiteral("aDRCMC"))->AsString(),
                 QStringLiteral("城东仓"));
        bill->DiscardChanges();
        bill->FormClose();
    }

    void changeType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("directionName");
        QTest::addColumn<QString>("typeName");
        // The ids seeded in initTestCase: 91 gives direction 2, 92 gives direction 1.
        QTest::newRow("inbound") << 91 << 2 << "入库类"
                                 << "盘盈入库";
        QTest::newRow("outbound") << 92 << 1 << "出库类"
                                  << "报损出库";
    }
    void changeType()
    {
        QFETCH(int, type);
        QFETCH(int, direction);
        QFETCH(QString, directionName);
        QFETCH(QString, typeName);
        auto bill = newBill(QStringLiteral("TfrmQtkcbd"));
        DataSet *header = bill->HeaderSet();
        // Setting only the type id must fill the direction, both names and the direction edit.
        header->FieldByName(QStringLiteral("QTKCBDLXID"))->SetAsInteger(type);
        QCOMPARE(header->FieldByName(QStringLiteral("CRLX"))->AsInteger(), direction);
        QCOMPARE(header->FieldByName(QStringLiteral("aCRLX"))->AsString(), directionName);
        QCOMPARE(header->FieldByName(QStringLiteral("aQTKCBDLXMC"))->AsString(), typeName);
        QCOMPARE(static_cast<TfrmQtkcbd &>(*bill).edtCRLX->text(), directionName);
        bill->DiscardChanges();
        bill->FormClose();
    }

    void changeWithoutTypeIsNotSaved()
    {
        auto bill = newBill(QStringLiteral("TfrmQtkcbd"));
        // Header count before the save; the refusal must leave it unchanged.
        const QString before = serverRows(QStringLiteral("select count(*) from QTKCBDZB")).value(0);
        setHeader(*bill, {{"CKID", 1}});
        typeLines(*bill, {{QStringLiteral("0001"), 1}});
        // Activated so focusWidget shows that focus went to the type box.
        bill->activateWindow();
        bill->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("库存变动类型不能为空！")});
        QCOMPARE(serverRows(QStringLiteral("select count(*) from QTKCBDZB")).value(0), before);
        // The refused bill stays in mode "A", still new.
        QCOMPARE(bill->FMode, QStringLiteral("A"));
        QCOMPARE(bill->focusWidget()->objectName(), QStringLiteral("cmbQTKCBDLX"));
        bill->DiscardChanges();
        bill->FormClose();
    }

    void returnerCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // A code that matches an employee is replaced with that employee's name; an unknown code,
        // text with a quote and a plain name are all kept as typed, and none of them may show a
        // message.
        QTest::newRow("an employee's code") << "0002"
                                            << "林晓燕";
        QTest::newRow("nobody's code stays as typed") << "9999"
                                                      << "9999";
        QTest::newRow("a quote stays as typed") << "00'2"
                                                << "00'2";
        QTest::newRow("a name stays") << "张伟"
                                      << "张伟";
    }
    void returnerCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto bill = newBill(QStringLiteral("TfrmStockTl"));
        auto &material = static_cast<TfrmStockTl &>(*bill);
        // The replacement happens as soon as the field is set, with no save needed.
        material.HeaderSet()->FieldByName(QStringLiteral("JSR"))->SetAsString(typed);
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(material.HeaderSet()->FieldByName(QStringLiteral("JSR"))->AsString(), kept);
        // The edit shows the same text as the field.
        QCOMPARE(material.edtJSR->text(), kept);
        material.DiscardChanges();
        material.FormClose();
    }

    void pickEmployee_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("fields"); // what the pick fills
        // Most windows fill only the employee id and the handler's name.
        const QStringList named{"YGID", "JSR"};
        // The requisition also fills the department id and name; the material return fills the
        // name only.
        QTest::newRow("requisition, with the department")
            << "TfrmStockLl" << QStringList{"YGID", "JSR", "BMID", "aBMMC"};
        QTest::newRow("material return, the name only") << "TfrmStockTl" << QStringList{"JSR"};
        QTest::newRow("product receipt") << "TfrmProductIn" << named;
        QTest::newRow("stock count") << "TFrmpd" << named;
        QTest::newRow("transfer") << "TfrmStockdb" << named;
    }
    // The handler's button opens the employee list; 选中退出 on 0003 fills
    // the kind's fields and leaves the others as they were.
    void pickEmployee()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, fields);
        auto bill = newBill(window);
        QHash<QString, QString> picked;
        // The script runs on the dialog opened by the handler's button; a dialog without the
        // employee list is answered with -1.
        ModalService::script([&](QDialog *dialog) {
            auto *list = dialog->findChild<TfrmEemployee *>();
            if (!list)
                return -1;
            // The values of employee 0003 are recorded before selecting, to compare with what the
            // pick wrote.
            list->ListDataSet->Locate(QStringLiteral("BH"), QStringLiteral("0003"));
            picked.insert(QStringLiteral("YGID"), list->ListDataSet->FieldByName("ID")->AsString());
            picked.insert(QStringLiteral("JSR"), list->ListDataSet->FieldByName("XM")->AsString());
            picked.insert(QStringLiteral("BMID"),
                          list->ListDataSet->FieldByName("BMID")->AsString());
            picked.insert(QStringLiteral("aBMMC"),
                          list->ListDataSet->FieldByName("aBMMC")->AsString());
            // Clicking the select-and-exit button closes the dialog, and its result goes back to
            // the modal service.
            list->btnSelectExit->click();
            return dialog->result();
        });
        // Presses the button of the edit named edtJSR, the way a user opens the list.
        bill->findChild<DBButtonEdit *>(QStringLiteral("edtJSR"))->buttonClicked();
        // Shows that the script ran and located 0003, whose name is 张伟.
        QCOMPARE(picked.value(QStringLiteral("JSR")), QStringLiteral("张伟"));
        DataSet *header = bill->HeaderSet();
        // Fields this window's header lacks are skipped; for the material return a YGID, if
        // present, must differ from the picked id.
        for (const char *name : {"YGID", "JSR", "BMID", "aBMMC"}) {
            const QString field = QString::fromLatin1(name);
            const Field *f = header->FindField(field);
            if (!f)
                continue;
            const bool filled = fields.contains(field);
            QVERIFY2(filled ? f->AsString() == picked.value(field)
                            : f->AsString() != picked.value(field),
                     name);
        }
        bill->DiscardChanges();
        bill->FormClose();
    }

    // Run with QINGSONG_UI_SHOTS naming a folder: the transfer and the count as the user sees them.
    void screenshot_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("transfer") << "TfrmStockdb"
                                  << "CKDB"
                                  << "stockdb.png";
        QTest::newRow("count") << "TFrmpd"
                               << "KCPD"
                               << "pd.png";
    }
    void screenshot()
    {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        QFETCH(QString, file);
        // With the variable unset or empty, the test is skipped rather than failed.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        // The font is set for the whole application and not reset, so tests that run after this
        // one keep it.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        auto bill = newBill(window, kind);
        // A fixed size keeps every run's images the same size.
        bill->resize(1000, 560);
        // The transfer needs both warehouses and gets a note; the count needs one warehouse.
        const QVariantMap header = window == u"TfrmStockdb"
                                       ? QVariantMap{{"DCCID", 1},
                                                     {"DRCID", 2},
                                                     {"JSR", QStringLiteral("张伟")},
                                                     {"BZ", QStringLiteral("门市补货")}}
                                       : QVariantMap{{"CKID", 1}, {"JSR", QStringLiteral("张伟")}};
        setHeader(*bill, header);
        typeLines(*bill, {{QStringLiteral("0001"), 12}, {QStringLiteral("0002"), 6}});
        bill->DetailSet()->First();
        QCoreApplication::processEvents();
        // Waits until the window is exposed so the grab holds drawn pixels; a failed save fails
        // the test.
        QVERIFY(QTest::qWaitForWindowExposed(bill.get()));
        QVERIFY(bill->grab().save(QDir(folder).filePath(file)));
        bill->DiscardChanges();
        bill->FormClose();
    }

    void referenceMenu_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("shown");
        QTest::newRow("requisition") << "TfrmStockLl" << false;
        QTest::newRow("product receipt") << "TfrmProductIn" << false;
        QTest::newRow("material return") << "TfrmStockTl" << true;
    }
    void referenceMenu()
    {
        QFETCH(QString, window);
        QFETCH(bool, shown);
        auto bill = newBill(window);
        // Only the material return shows the reference menu.
        QCOMPARE(bill->Menu_Refer->isVisible(), shown);
        if (shown) {
            // the material return references requisitions
            QString caption;
            // Records the caption of the dialog the menu opens and rejects it, so nothing is
            // referenced.
            ModalService::script([&](QDialog *dialog) {
                caption = dialog->windowTitle();
                return int(QDialog::Rejected);
            });
            bill->Menu_Refer->trigger();
            // The menu opens exactly one dialog.
            QCOMPARE(ModalService::shown().size(), 1);
            QVERIFY2(caption.contains(QStringLiteral("领料单")), qPrintable(caption));
        }
        // Made without a kind, the product receipt still has BillType "CJ", while the other two
        // windows leave it empty.
        QCOMPARE(bill->HeaderSet()->FieldByName(QStringLiteral("BillType"))->AsString(),
                 window == u"TfrmProductIn" ? QStringLiteral("CJ") : QString());
        bill->DiscardChanges();
        bill->FormClose();
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(tst_StockKinds)
#include "tst_stockkinds.moc"
