// The till against a real server with the demo data, driven by keys: codes
// typed into the code box and Enter, the function keys, the dialogs answered
// as the cashier would; what the cashier reads comes from the message
// service, what was stored from the server. Also the retail bill list's
// delete of a whole sale.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/SelectItem.h"
#include "client/pos/FrmCash.h"
#include "client/pos/FrmModify.h"
#include "client/pos/FrmQd.h"
#include "client/pos/FrmZk.h"
#include "client/pos/LsOut.h"
#include "client/pos/LskdWork.h"
#include "client/pos/Vip.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using Button = MessageService::Button;

// Each test starts from init's state: the sales tables and bill counters emptied, member points
// zeroed, one audit level, gap-free numbering off and a fresh till shown; dialogs run scripted
// through ModalService and messages are recorded, answered from m_messages.answers, so no test
// blocks on a window. Demo data a test changes, such as a level's discount, is put back by that
// test.
class tst_LsOut : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    // Signed in as the system user at start; setAuditLevels and setGapFree reload its settings
    // after each change to CompanyInfo.
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;
    // Made afresh in init and destroyed in cleanup; tests that swap in a bill list or an MDI area
    // leave one standing again for cleanup.
    std::unique_ptr<TfrmLsOut> m_till;

    // The data sets of the sale on screen, found by name in the data module; what was stored is
    // read with value instead.
    DataSet *header() const { return m_data->dataSet(QStringLiteral("Lskdzb")); }
    DataSet *lines() const { return m_data->dataSet(QStringLiteral("Lskd")); }
    QVariant value(const QString &sql) { return serverValue(*m_data, sql); }
    // A failing QVERIFY2 here returns only from this helper: the test carries on, marked failed,
    // with the statement printed.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    void scan(const QString &code)
    {
        QTest::keyClicks(m_till->edtCode, code);
        QTest::keyClick(m_till->edtCode, Qt::Key_Return);
    }
    // Keys go to the code box, where the till handles its function keys.
    void press(Qt::Key key) { QTest::keyClick(m_till->edtCode, key); }

    // Answers the next dialog of type Dialog: types into edit (when given) and
    // presses 确定.
    template<typename Dialog>
    void answer(QLineEdit *Dialog::*edit = nullptr, const QString &text = QString())
    {
        // The script is queued for the next modal dialog; a dialog of another type is rejected,
        // not confirmed. selectAll makes the typed text replace what the dialog filled in, and the
        // dialog's own result after OK is what the till gets back.
        ModalService::script([edit, text](QDialog *dialog) {
            auto *typed = qobject_cast<Dialog *>(dialog);
            if (!typed)
                return int(QDialog::Rejected);
            if (edit) {
                QLineEdit *box = typed->*edit;
                box->selectAll();
                QTest::keyClicks(box, text);
            }
            typed->btnOK->click();
            return typed->result();
        });
    }

    // checkoutRequests proves F9 makes fewer requests than this, so the rows of
    // lostConnectionAtCheckout cut after every request F9 makes, and the later rows cut nothing.
    static constexpr int CheckoutRequestsCovered = 30;

    // The member button and Enter on the member with this ID.
    void chooseMember(int id)
    {
        // Queued before the click because btnVIP opens the member list modally; the list sits
        // inside the dialog, so it is found as a child. When the ID is not found the dialog is
        // rejected and the member stays as it was.
        ModalService::script([id](QDialog *dialog) {
            auto *list = dialog->findChild<TfrmVip *>();
            if (!list || !list->ListDataSet->Locate(QStringLiteral("ID"), id))
                return int(QDialog::Rejected);
            QTest::keyClick(list->DBGrid1->view(), Qt::Key_Return); // Enter picks the row
            return dialog->result();
        });
        m_till->btnVIP->click();
    }

    void setAuditLevels(int levels)
    {
        exec(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels));
        m_rights.LoadSettings(*m_data);
    }
    void setGapFree(bool on)
    {
        // Written as -1 for on and 0 for off.
        exec(QStringLiteral("update CompanyInfo set fBoolean3 = %1").arg(on ? -1 : 0));
        m_rights.LoadSettings(*m_data);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // Scripted before connecting and before any till exists, so no dialog can open for real.
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // Rights are loaded after signing in; the settings follow in setAuditLevels, which init
        // calls.
        signInAsSys(m_rights, *m_data);
        m_rights.LoadRights(*m_data);
    }
    void cleanupTestCase()
    {
        // The connection goes before the services are uninstalled and scripting is turned off.
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        // MaxBillNo emptied makes every test's first sale number end in 0001.
        for (const char *table : {"LSKDZB", "LSKD", "Inv_ItemList", "MaxBillNo"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        // Points of every member start at 0, so each test can compare them against what it adds.
        exec(QStringLiteral("update VIP set iBPile = 0"));
        setGapFree(false);
        setAuditLevels(1);
        // Recorded messages, queued answers and scripts left from the previous test are cleared;
        // opening the till must then raise no message.
        m_messages.clear();
        m_messages.answers.clear();
        ModalService::reset();
        m_till = std::make_unique<TfrmLsOut>(*m_data, m_rights);
        m_till->resize(1000, 600);
        m_till->show();
        QCoreApplication::processEvents();
        QCOMPARE(m_messages.texts().join(u'|'), QString());
    }
    void cleanup()
    {
        // Closing a till with a sale on it asks whether to save; No drops it, as closingAsksToSave
        // shows.
        m_messages.answers = {Button::No}; // a sale left on screen is dropped
        m_till->close();
        m_till.reset();
        // Anything ModalService reports as unexpected fails the test here.
        QCOMPARE(ModalService::unexpected(), QStringList());
    }

    void opensEmpty()
    {
        QCOMPARE(m_till->windowTitle(), QStringLiteral("收银台"));
        QVERIFY(header()->Active());
        QVERIFY(header()->IsEmpty());
        // An empty till shows "0"; after a checkout it shows "0.0", as discountAndCheckout checks.
        QCOMPARE(m_till->TotalText(), QStringLiteral("0"));
        QVERIFY(!m_till->ToolBar1->isVisible());
        QVERIFY(m_till->PanelRight->isVisible());
        QCOMPARE(m_till->DBGrid1->RowHeight(), 25);
    }

    void sameCodeTwiceGivesTwoLines()
    {
        // Scanning a code twice adds a second line of quantity 1, not quantity 2 on one line.
        scan(QStringLiteral("0005"));
        scan(QStringLiteral("0005"));
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QCOMPARE(lines()->RecordCount(), 2);
        for (lines()->First(); !lines()->Eof(); lines()->Next()) {
            QCOMPARE(lines()->FieldByName(QStringLiteral("SL"))->AsFloat(), 1.0);
            // Price 12.5 and cost 8.6 are those of item 0005 in the demo data.
            QCOMPARE(lines()->FieldByName(QStringLiteral("DJ"))->AsFloat(), 12.5);
            QCOMPARE(lines()->FieldByName(QStringLiteral("CBDJ"))->AsFloat(), 8.6);
        }
        QCOMPARE(m_till->TotalText(), QStringLiteral("25"));
        QVERIFY(m_till->edtCode->text().isEmpty());
        const QString month = m_data->GetServerDate().date().toString(QStringLiteral("yyyyMM"));
        // Bill number: "PS", the server's year and month, and a four-digit counter at 0001 because
        // init emptied MaxBillNo.
        QCOMPARE(header()->FieldByName(QStringLiteral("DJBH"))->AsString(),
                 QStringLiteral("PS") + month + QStringLiteral("0001"));
        // With no member chosen the sale belongs to member ID 1, the walk-in customer, and KHID is
        // 0.
        QCOMPARE(header()->FieldByName(QStringLiteral("VIPID"))->AsInteger(), 1);
        QCOMPARE(m_till->lblVIPName->text(), QStringLiteral("散客"));
        QCOMPARE(header()->FieldByName(QStringLiteral("KHID"))->AsInteger(), 0);
        QCOMPARE(header()->FieldByName(QStringLiteral("YWY"))->AsString(),
                 QStringLiteral("系统管理员"));
        // The header has its ID as soon as the sale starts, before anything is saved.
        QVERIFY(header()->FieldByName(QStringLiteral("ID"))->AsInteger() != 0);
    }

    // Once the sale has begun, a scan of an item with moving-average costing
    // asks the server three things: the item by its code, the item for the
    // bill window's lookup, and the average. The line's RECID comes from the
    // server's time at the start of the sale, not from another request.
    void requestsPerScan()
    {
        // The first scan starts the sale, so its requests are not counted.
        scan(QStringLiteral("0001"));
        const qint64 before = m_data->cn.RequestCount();
        scan(QStringLiteral("0005"));
        QCOMPARE(m_data->cn.RequestCount() - before, 3);
        // The moving-average cost is the same 8.6 sameCodeTwiceGivesTwoLines reads.
        QCOMPARE(lines()->FieldByName(QStringLiteral("CBDJ"))->AsFloat(), 8.6);
        const QString recId = lines()->FieldByName(QStringLiteral("RECID"))->AsString();
        const QDateTime began = header()->FieldByName(QStringLiteral("RQ"))->AsDateTime();
        // RECID is the server time as yyyyMMddHHmmss, an underscore and the line's number, 2 for
        // this second line; the one-second allowance covers a start time with a fraction of a
        // second.
        const QDateTime stamped = QDateTime::fromString(recId.section(u'_', 0, 0),
                                                        QStringLiteral("yyyyMMddHHmmss"));
        QVERIFY2(stamped >= began.addSecs(-1) && stamped <= m_data->GetServerDateTime(),
                 qPrintable(recId));
        QCOMPARE(recId.section(u'_', 1), QStringLiteral("2"));
    }

    void unknownCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("none") << QStringLiteral("9999");
        // A code with a quote, or one of twenty characters, gets the same not-found message as a
        // code that does not exist.
        QTest::newRow("quote") << QStringLiteral("00'5");
        QTest::newRow("long") << QString(20, QLatin1Char('x'));
    }
    void unknownCode()
    {
        QFETCH(QString, code);
        scan(code);
        QCOMPARE(m_messages.texts().join(u'|'), QStringLiteral("没有该编号的货品"));
        // The code stays in the box to be corrected.
        QCOMPARE(m_till->edtCode->text(), code);
        QVERIFY(header()->IsEmpty()); // no sale started, no number drawn
        QCOMPARE(value(QStringLiteral("select count(*) from MaxBillNo")).toInt(), 0);
    }

    // The ellipsis of the code box: the item picker in its choose-one mode;
    // the chosen code goes in as if typed; cancelled, nothing is added.
    void pickerChoosesAnItem_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("选中退出") << true;
        QTest::newRow("取消") << false;
    }
    void pickerChoosesAnItem()
    {
        QFETCH(bool, choose);
        scan(QStringLiteral("0001"));
        bool chooseOne = false;
        // The script looks for 0005 in the picker; chooseOne records that both add buttons are
        // hidden, the choose-one mode. Enter on the grid chooses the row, Cancel adds nothing.
        ModalService::script([choose, &chooseOne](QDialog *dialog) {
            auto *picker = qobject_cast<TfrmSelectItem *>(dialog);
            if (!picker || !picker->dsList->DataSet()->Locate(QStringLiteral("BH"), "0005"))
                return int(QDialog::Rejected);
            chooseOne = !picker->btnAddToBill->isVisible() && !picker->btnAddAll->isVisible();
            if (choose)
                QTest::keyClick(picker->DBGrid1->view(), Qt::Key_Return);
            else
                picker->btnCancel->click();
            return picker->result();
        });
        // The click runs the script before returning, so chooseOne is set by the checks below.
        m_till->btnCodeHelp->click();
        QCOMPARE(ModalService::shown().size(), 1);
        QVERIFY(chooseOne);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QCOMPARE(lines()->RecordCount(), choose ? 2 : 1);
        // 8.9 from the first scan plus 12.5 for the chosen 0005 make 21.4.
        QCOMPARE(m_till->TotalText(), choose ? QStringLiteral("21.4") : QStringLiteral("8.9"));
        QVERIFY(m_till->edtCode->text().isEmpty());
        // The current line is the one just added.
        if (choose)
            QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(),
                     QStringLiteral("0005"));
    }

    void reprintWithoutReceipt()
    {
        // With the file in the home folder removed, F10 has no receipt to reprint.
        QFile::remove(QDir(m_home.path()).filePath(QStringLiteral("print.text")));
        press(Qt::Key_F10);
        QCOMPARE(m_messages.texts().join(u'|'), QStringLiteral("没有可以重打的小票！"));
    }

    void emptyCodeDoesNothing()
    {
        press(Qt::Key_Return);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QVERIFY(header()->IsEmpty());
    }

    void keysDoNothingWithoutLines_data()
    {
        QTest::addColumn<int>("key");
        for (int key :
             {Qt::Key_F2, Qt::Key_F3, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9})
            QTest::newRow(qPrintable(QKeySequence(key).toString())) << key;
    }
    void keysDoNothingWithoutLines()
    {
        QFETCH(int, key);
        // Pressed twice, so a second press on the empty till must open nothing either.
        press(Qt::Key(key));
        press(Qt::Key(key));
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QCOMPARE(ModalService::shown(), QStringList());
        QVERIFY(header()->IsEmpty());
    }

    void discountAndCheckout()
    {
        scan(QStringLiteral("0005"));
        // F6 opens the whole-bill discount dialog; 0.9 on 12.5 gives 11.25.
        answer<TFrmZk>(&TFrmZk::edtZK, QStringLiteral("0.9"));
        press(Qt::Key_F6);
        QCOMPARE(m_till->TotalText(), QStringLiteral("11.25"));
        answer<TFrmCash>();
        press(Qt::Key_F9);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        // After checkout the sale leaves the screen and the total reads "0.0".
        QCOMPARE(m_till->TotalText(), QStringLiteral("0.0"));
        QVERIFY(header()->IsEmpty());
        QCOMPARE(lines()->RecordCount(), 0);

        const QString month = m_data->GetServerDate().date().toString(QStringLiteral("yyyyMM"));
        const QString number = QStringLiteral("PS") + month + QStringLiteral("0001");
        // uFlag 1: with one audit level, F9 audits the sale.
        QCOMPARE(value(QStringLiteral("select uFlag from LSKDZB where DJBH='%1'").arg(number))
                     .toInt(),
                 1);
        // The bill stores the discounted 11.25, while the posting keeps the full 12.5 with 0.9 in
        // NZK, Flag -1 and type PS.
        QCOMPARE(value(QStringLiteral("select JE from LSKDZB")).toDouble(), 11.25);
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("select JE from Inv_ItemList")).toDouble(), 12.5);
        QCOMPARE(value(QStringLiteral("select NZK from Inv_ItemList")).toDouble(), 0.9);
        QCOMPARE(value(QStringLiteral("select Flag from Inv_ItemList")).toInt(), -1);
        QCOMPARE(value(QStringLiteral("select BillType from Inv_ItemList")).toString(),
                 QStringLiteral("PS"));
        // Both counters of the month moved on once.
        QCOMPARE(value(
                     QStringLiteral("select MaxNo from MaxBillNo where TableName='LS%1'").arg(month))
                     .toInt(),
                 2);
        QCOMPARE(value(
                     QStringLiteral("select MaxNo from MaxBillNo where TableName='PS%1'").arg(month))
                     .toInt(),
                 2);
        // The walk-in customer collects what the sale came to.
        QCOMPARE(value(QStringLiteral("select iBPile from VIP where ID=1")).toDouble(), 11.25);

        // The next sale draws the following number, 0002.
        scan(QStringLiteral("0001"));
        QCOMPARE(header()->FieldByName(QStringLiteral("DJBH"))->AsString(),
                 QStringLiteral("PS") + month + QStringLiteral("0002"));
        QCOMPARE(m_till->TotalText(), QStringLiteral("8.9"));
    }

    void memberDiscountAndWholeBillDiscount()
    {
        // Level 3 is given 0.88; member 4 is expected to be of that level, and the demo value 0.9
        // is put back at the end.
        exec(QStringLiteral("update VIPLevel set ZK = 0.88 where ID = 3"));
        const double pointsBefore = value(QStringLiteral("select iBPile from VIP where ID = 4"))
                                        .toDouble();
        scan(QStringLiteral("0005"));
        scan(QStringLiteral("0001"));
        chooseMember(4);
        QCOMPARE(m_till->lblVIPName->text(), QStringLiteral("张敏"));
        // Choosing the member applies the level's discount to the lines already there.
        QCOMPARE(m_till->CurrentDiscount(), 0.88);
        const auto discounts = [this] {
            QList<double> found;
            for (lines()->First(); !lines()->Eof(); lines()->Next())
                found << lines()->FieldByName(QStringLiteral("NZK"))->AsFloat();
            return found;
        };
        QCOMPARE(discounts(), (QList<double>{0.88, 0.88}));
        QCOMPARE(m_till->TotalText(), QStringLiteral("18.832")); // (12.5 + 8.9) × 0.88
        scan(QStringLiteral("0001"));
        QCOMPARE(discounts(), (QList<double>{0.88, 0.88, 0.88}));
        // F6 sets 0.5 on every line present, replacing the member's discount.
        answer<TFrmZk>(&TFrmZk::edtZK, QStringLiteral("0.5"));
        press(Qt::Key_F6);
        QCOMPARE(discounts(), (QList<double>{0.5, 0.5, 0.5}));
        scan(QStringLiteral("0001"));
        // A line scanned after F6 takes the member's 0.88 again, not the 0.5.
        QCOMPARE(discounts(), (QList<double>{0.5, 0.5, 0.5, 0.88}));
        QCOMPARE(m_till->TotalText(), QStringLiteral("22.982")); // 15.15 + 7.832

        answer<TFrmCash>();
        press(Qt::Key_F9);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        // The sale is stored under member 4; the points below grow by 22.98, the 22.982 shown
        // taken to two places.
        QCOMPARE(value(QStringLiteral("select VIPID from LSKDZB")).toInt(), 4);
        // The points grow by the sale's total, not by what was handed over.
        QCOMPARE(value(QStringLiteral("select iBPile from VIP where ID = 4")).toDouble(),
                 pointsBefore + 22.98);
        exec(QStringLiteral("update VIPLevel set ZK = 0.9 where ID = 3"));
    }

    void closingAsksToSave_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("是: saved, not audited") << true;
        QTest::newRow("否: dropped") << false;
    }
    void closingAsksToSave()
    {
        // Yes stores the header and its line unaudited, so nothing is posted; No stores nothing.
        // Either way the window closes.
        QFETCH(bool, save);
        scan(QStringLiteral("0005"));
        m_messages.answers = {save ? Button::Yes : Button::No};
        QVERIFY(m_till->close());
        QCOMPARE(m_messages.texts().join(u'|'), QStringLiteral("保存单据吗?"));
        QCOMPARE(value(QStringLiteral("select count(*) from LSKDZB")).toInt(), save ? 1 : 0);
        QCOMPARE(value(QStringLiteral("select count(*) from LSKD")).toInt(), save ? 1 : 0);
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 0);
        m_messages.clear();
    }

    // The connection lost after each request of F9 in turn (more rows than
    // F9 makes requests): the save, the audit with its posting and the
    // points are one transaction, so the sale is either finished whole or
    // nothing of it is stored and it stays on screen, and the next F9
    // finishes it.
    void lostConnectionAtCheckout_data()
    {
        QTest::addColumn<int>("k");
        for (int k = 1; k <= CheckoutRequestsCovered; ++k)
            QTest::newRow(qPrintable(QStringLiteral("after request %1").arg(k))) << k;
    }
    void lostConnectionAtCheckout()
    {
        QFETCH(int, k);
        // (12.5 + 8.9) × 0.8 is 17.12, the total checked on either path below.
        exec(QStringLiteral("update VIPLevel set ZK = 0.8 where ID = 3"));
        scan(QStringLiteral("0005"));
        scan(QStringLiteral("0001"));
        chooseMember(4);
        const double points = value(QStringLiteral("select iBPile from VIP where ID=4")).toDouble();
        const auto count = [this](const char *sql) { return value(QLatin1String(sql)).toInt(); };
        answer<TFrmCash>();
        // The connection closes after the k-th request counted from here; it is reset with 0 once
        // F9 returns.
        m_data->cn.SetCloseAfterRequest(m_data->cn.RequestCount() + k);
        press(Qt::Key_F9);
        m_data->cn.SetCloseAfterRequest(0);
        // Lines still on screen mean F9 failed: the cashier was told, and neither the bill, its
        // lines, the postings nor the points changed.
        if (lines()->RecordCount() > 0) {
            QVERIFY(!m_messages.texts().isEmpty());
            QCOMPARE(lines()->RecordCount(), 2);
            QCOMPARE(m_till->TotalText(), QStringLiteral("17.12"));
            QCOMPARE(count("select count(*) from LSKDZB"), 0);
            QCOMPARE(count("select count(*) from LSKD"), 0);
            QCOMPARE(count("select count(*) from Inv_ItemList"), 0);
            QCOMPARE(value(QStringLiteral("select iBPile from VIP where ID=4")).toDouble(), points);
            m_messages.clear();
            answer<TFrmCash>();
            // The second F9 finishes the same sale without a message.
            press(Qt::Key_F9);
            QCOMPARE(m_messages.texts().join(u'|'), QString());
        }
        // Both paths end in one finished sale: one audited bill, two lines, two postings, and the
        // points up by 17.12 once.
        QCOMPARE(lines()->RecordCount(), 0);
        QCOMPARE(m_till->TotalText(), QStringLiteral("0.0"));
        QCOMPARE(count("select count(*) from LSKDZB"), 1);
        // count reads any value as an integer, here the bill's uFlag.
        QCOMPARE(count("select uFlag from LSKDZB"), 1);
        QCOMPARE(count("select count(*) from LSKD"), 2);
        QCOMPARE(count("select count(*) from Inv_ItemList"), 2);
        QCOMPARE(value(QStringLiteral("select iBPile from VIP where ID=4")).toDouble(),
                 points + 17.12);
        m_messages.clear();
        exec(QStringLiteral("update VIPLevel set ZK = 0.9 where ID = 3"));
    }

    // F9 of a member's sale makes fewer requests than the cut test covers.
    void checkoutRequests()
    {
        scan(QStringLiteral("0005"));
        scan(QStringLiteral("0001"));
        chooseMember(4);
        answer<TFrmCash>();
        const qint64 before = m_data->cn.RequestCount();
        press(Qt::Key_F9);
        const qint64 requests = m_data->cn.RequestCount() - before;
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QCOMPARE(m_till->TotalText(), QStringLiteral("0.0"));
        // Keeps CheckoutRequestsCovered above what F9 needs, or the cut test would miss the last
        // requests.
        QVERIFY2(requests < CheckoutRequestsCovered, qPrintable(QString::number(requests)));
    }

    // F3 (six requests) with the connection cut after each of them: either
    // nothing is held and the sale stays on screen, or the held sale leaves
    // the screen; a second F3 never holds it twice.
    void lostConnectionAtHold_data()
    {
        QTest::addColumn<int>("k");
        // Seven rows, one past the six requests, so the last row lets F3 finish uncut.
        for (int k = 1; k <= 7; ++k)
            QTest::newRow(qPrintable(QStringLiteral("after request %1").arg(k))) << k;
    }
    void lostConnectionAtHold()
    {
        QFETCH(int, k);
        scan(QStringLiteral("0005"));
        scan(QStringLiteral("0001"));
        const auto count = [this](const char *sql) { return value(QLatin1String(sql)).toInt(); };
        m_messages.answers = {Button::Yes};
        m_data->cn.SetCloseAfterRequest(m_data->cn.RequestCount() + k);
        press(Qt::Key_F3);
        m_data->cn.SetCloseAfterRequest(0);
        // Nothing held: the sale stays, and a second F3 asks again and holds it.
        if (lines()->RecordCount() > 0) {
            QCOMPARE(count("select count(*) from LSKDZB"), 0);
            m_messages.clear();
            m_messages.answers = {Button::Yes};
            press(Qt::Key_F3);
            QCOMPARE(m_messages.texts().join(u'|'), QStringLiteral("确实要挂单吗？"));
        }
        QCOMPARE(lines()->RecordCount(), 0);
        QCOMPARE(m_till->TotalText(), QStringLiteral("0.0"));
        // Exactly one held bill with two lines, whichever path ran.
        QCOMPARE(count("select count(*) from LSKDZB where BillType='1'"), 1);
        QCOMPARE(count("select count(*) from LSKD"), 2);
        m_messages.clear();
    }

    void changeLine()
    {
        scan(QStringLiteral("0005"));
        ModalService::script([](QDialog *dialog) {
            auto *change = qobject_cast<TFrmModify *>(dialog);
            if (!change)
                return int(QDialog::Rejected);
            // Quantity 2, price 10, discount 0.8 and an empty fourth value; 2 × 10 × 0.8 gives the
            // line amount 16.
            change->SetValues(QStringLiteral("2"),
                              QStringLiteral("10"),
                              QStringLiteral("0.8"),
                              QString());
            change->btnOK->click();
            return change->result();
        });
        press(Qt::Key_F5);
        QCOMPARE(lines()->FieldByName(QStringLiteral("cJE"))->AsFloat(), 16.0);
        QCOMPARE(m_till->TotalText(), QStringLiteral("16"));
    }

    void deleteLine()
    {
        scan(QStringLiteral("0005"));
        scan(QStringLiteral("0001"));
        m_messages.answers = {Button::Yes};
        // F7 deletes the current line, the 0001 scanned last, after asking with the item's name;
        // 12.5 remains.
        press(Qt::Key_F7);
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("确定要删除【苏打饼干】这条明细吗?")});
        QCOMPARE(lines()->RecordCount(), 1);
        QCOMPARE(m_till->TotalText(), QStringLiteral("12.5"));
    }

    void holdAndRecall()
    {
        scan(QStringLiteral("0005"));
        scan(QStringLiteral("0001"));
        m_messages.answers = {Button::Yes};
        press(Qt::Key_F3);
        QCOMPARE(m_messages.texts().join(u'|'), QStringLiteral("确实要挂单吗？"));
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("挂单"));
        QCOMPARE(m_till->TotalText(), QStringLiteral("0.0"));
        QVERIFY(header()->IsEmpty());
        // Held: saved, not paid, not out of the shop.
        QCOMPARE(value(QStringLiteral("select BillType from LSKDZB")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select uFlag from LSKDZB")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 0);

        m_messages.clear();
        ModalService::script([](QDialog *dialog) {
            auto *recall = qobject_cast<TFrmQd *>(dialog);
            if (!recall)
                return int(QDialog::Rejected);
            // Pick takes the held sale from the recall list.
            recall->Pick();
            return recall->result();
        });
        press(Qt::Key_F4);
        QCOMPARE(lines()->RecordCount(), 2);
        QCOMPARE(m_till->TotalText(), QStringLiteral("21.4"));
        // The recalled sale is no longer marked held.
        QCOMPARE(header()->FieldByName(QStringLiteral("BillType"))->AsString(), QString());

        answer<TFrmCash>();
        press(Qt::Key_F9);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QCOMPARE(m_till->TotalText(), QStringLiteral("0.0"));
        // Checkout clears the held mark in the stored bill, audits it and posts both lines.
        QCOMPARE(value(QStringLiteral("select BillType from LSKDZB")).toString(), QString());
        QCOMPARE(value(QStringLiteral("select uFlag from LSKDZB")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 2);
    }

    void emptyRecallList()
    {
        ModalService::script([](QDialog *dialog) {
            auto *recall = qobject_cast<TFrmQd *>(dialog);
            if (!recall)
                return int(QDialog::Rejected);
            // Pick on an empty list recalls nothing, and no message is shown.
            recall->Pick();
            return recall->result();
        });
        press(Qt::Key_F4);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QVERIFY(header()->IsEmpty());
        // The total keeps the empty till's "0".
        QCOMPARE(m_till->TotalText(), QStringLiteral("0"));
    }

    void twoAuditLevelsLeaveTheSaleUnposted()
    {
        setAuditLevels(2);
        scan(QStringLiteral("0005"));
        answer<TFrmCash>();
        press(Qt::Key_F9);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        // With two levels F9 does only the first audit: uFlag 1 and nothing posted.
        QCOMPARE(value(QStringLiteral("select uFlag from LSKDZB")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 0);

        // The list finishes the audit, which posts the sale.
        m_till->close();
        // The till goes while the list works, and a new one is made after it for cleanup to close.
        m_till.reset();
        {
            TfrmLskdWork list(*m_data, m_rights);
            list.show();
            QCoreApplication::processEvents();
            // Two levels leave the audit action visible and enabled in the list.
            QVERIFY(list.aAudit->isVisible());
            QVERIFY(list.aAudit->isEnabled());
            m_messages.answers = {Button::Yes};
            // The list's audit is the second level; uFlag 2 and the posting follow.
            list.aAudit->trigger();
            QCOMPARE(value(QStringLiteral("select uFlag from LSKDZB")).toInt(), 2);
            QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 1);
            list.close();
        }
        m_till = std::make_unique<TfrmLsOut>(*m_data, m_rights);
        m_till->show();
    }

    void fillsTheWorkAreaFromItsCorner()
    {
        // Opened where the work area cascades new windows, the till still
        // keeps its right strip inside the area.
        m_till->close();
        m_till.reset();
        QMdiArea area;
        area.resize(1200, 700);
        area.show();
        m_till = std::make_unique<TfrmLsOut>(*m_data, m_rights);
        QMdiSubWindow *frame = area.addSubWindow(m_till.get());
        frame->move(80, 30);
        frame->show();
        QCoreApplication::processEvents();
        // Moved to (80, 30), the frame still has to fill the viewport exactly.
        QCOMPARE(frame->geometry(), QRect(QPoint(0, 0), area.viewport()->size()));
        // Removed before the area goes out of scope, which would otherwise delete the till with
        // its frame while m_till still owns it.
        area.removeSubWindow(m_till.get());
        m_till->show();
    }

    void gapFreeSalesGetTheirOwnIds()
    {
        // With gap-free numbering on, each saved sale still gets its own non-zero ID and its lines
        // point to it.
        setGapFree(true);
        for (int sale = 0; sale < 2; ++sale) {
            scan(QStringLiteral("0005"));
            answer<TFrmCash>();
            press(Qt::Key_F9);
        }
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QCOMPARE(value(QStringLiteral("select count(*) from LSKDZB where ID <> 0")).toInt(), 2);
        QCOMPARE(value(QStringLiteral("select count(distinct ZBID) from LSKD")).toInt(), 2);
    }

    void noWarehouseIsRefused()
    {
        scan(QStringLiteral("0005"));
        // A warehouse ID of 0 counts as none entered.
        header()->FieldByName(QStringLiteral("CKID"))->SetValue(0);
        answer<TFrmCash>();
        press(Qt::Key_F9);
        QCOMPARE(m_messages.texts().join(u'|'), QStringLiteral("仓库未录入, 请继续录入!"));
        QCOMPARE(lines()->RecordCount(), 1); // the sale stays
        QCOMPARE(value(QStringLiteral("select count(*) from LSKDZB")).toInt(), 0);
        // Refused before anything is stored: the walk-in's points stay 0.
        QCOMPARE(value(QStringLiteral("select iBPile from VIP where ID=1")).toDouble(), 0.0);
        header()->FieldByName(QStringLiteral("CKID"))->SetValue(1);
    }

    // A scan the server cannot answer (it has stopped) is told to the
    // cashier; the sale on screen and the code typed stay, and Enter again
    // once the server is back adds the line.
    void scanWithoutServerIsTold()
    {
        scan(QStringLiteral("0005"));
        // Stopped here; restart below brings the same server back.
        QVERIFY(m_server.stop());
        scan(QStringLiteral("0001"));
        const QStringList said = m_messages.texts();
        QCOMPARE(said.size(), 1);
        // The one message mentions the connection.
        QVERIFY2(said.first().contains(QStringLiteral("连接")), qPrintable(said.first()));
        QCOMPARE(lines()->RecordCount(), 1);
        m_messages.clear();
        QString error;
        QVERIFY2(m_server.restart(&error), qPrintable(error));
        // The code typed while the server was down is still in the box, so Enter alone retries it.
        QCOMPARE(m_till->edtCode->text(), QStringLiteral("0001"));
        press(Qt::Key_Return);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QCOMPARE(lines()->RecordCount(), 2);
    }

    void listDeletesWholeSale()
    {
        scan(QStringLiteral("0005"));
        scan(QStringLiteral("0001"));
        answer<TFrmCash>();
        press(Qt::Key_F9);
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 2);
        m_till->close();
        m_till.reset();

        TfrmLskdWork list(*m_data, m_rights);
        list.show();
        QCoreApplication::processEvents();
        QVERIFY(!list.btnNew->isVisible());
        QVERIFY(!list.aAudit->isVisible()); // one level: F9 has posted
        // The one checked-out sale is the only bill in the list, which offers no new bill.
        QCOMPARE(list.ListDataSet->RecordCount(), 1);
        m_messages.clear();
        m_messages.answers = {Button::Yes};
        // Deleting the sale removes the bill, its lines and its postings.
        list.aDel->trigger();
        QCOMPARE(m_messages.texts().join(u'|'), QStringLiteral("确定要删除此项资料吗?"));
        QCOMPARE(value(QStringLiteral("select count(*) from LSKDZB")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("select count(*) from LSKD")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 0);
        QVERIFY(list.ListDataSet->IsEmpty());
        list.close();
        m_till = std::make_unique<TfrmLsOut>(*m_data, m_rights);
        m_till->show();
    }
    // The till with a member and lines, for a person to look at.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        // The application font is applied to the till, and in the cashier run to the tender dialog
        // too, before each grab.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        m_till->setFont(QApplication::font());
        m_till->resize(1180, 640);
        for (const char *code : {"0005", "0001", "0001", "0029"})
            scan(QLatin1String(code));
        // 0.9 applies to the four lines then present; 0012 scanned after it keeps its own
        // discount.
        answer<TFrmZk>(&TFrmZk::edtZK, QStringLiteral("0.9"));
        press(Qt::Key_F6);
        scan(QStringLiteral("0012"));
        QCoreApplication::processEvents();
        // Waits until the window is exposed so the grab has content.
        QVERIFY(QTest::qWaitForWindowExposed(m_till.get()));
        QVERIFY(m_till->grab().save(QDir(folder).filePath(QStringLiteral("lsout.png"))));
    }

    // A cashier's sale for a person to look at: a member, a hold and a
    // recall, the tender dialog with 100 handed over, the till after F9.
    void screenshotCashierRun()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        m_till->setFont(QApplication::font());
        m_till->resize(1180, 640);
        for (const char *code : {"0005", "0001", "0029"})
            scan(QLatin1String(code));
        // The member is chosen before the hold; F4 then brings the held sale back.
        chooseMember(4);
        m_messages.answers = {Button::Yes};
        press(Qt::Key_F3);
        ModalService::script([](QDialog *dialog) {
            auto *recall = qobject_cast<TFrmQd *>(dialog);
            if (!recall)
                return int(QDialog::Rejected);
            recall->Pick();
            return recall->result();
        });
        press(Qt::Key_F4);
        scan(QStringLiteral("0012"));
        QCoreApplication::processEvents();
        QVERIFY(m_till->grab().save(QDir(folder).filePath(QStringLiteral("lsout-recalled.png"))));
        ModalService::script([folder](QDialog *dialog) {
            auto *cash = qobject_cast<TFrmCash *>(dialog);
            if (!cash)
                return int(QDialog::Rejected);
            cash->setFont(QApplication::font());
            cash->edtSS->selectAll();
            // Tab moves focus out of the tendered box before the grab.
            QTest::keyClicks(cash->edtSS, QStringLiteral("200"));
            QTest::keyClick(cash->edtSS, Qt::Key_Tab);
            QCoreApplication::processEvents();
            cash->grab().save(QDir(folder).filePath(QStringLiteral("tender.png")));
            cash->btnOK->click();
            return cash->result();
        });
        press(Qt::Key_F9);
        // The only message of the run is the hold question; F9 adds none.
        QCOMPARE(m_messages.texts().join(u'|'), QStringLiteral("确实要挂单吗？"));
        QCOMPARE(m_till->TotalText(), QStringLiteral("0.0"));
        QVERIFY(m_till->grab().save(QDir(folder).filePath(QStringLiteral("lsout-after.png"))));
        m_messages.clear();
    }
};

QTEST_MAIN(tst_LsOut)
#include "tst_lsout.moc"
