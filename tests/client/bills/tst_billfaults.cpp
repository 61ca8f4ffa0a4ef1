// A connection lost at any point of a save or an audit: the socket is
// closed right after the k-th request of the sequence, for every k. The
// server then has either all of the save or audit or none of it, the window
// keeps everything typed, the next try goes through, and the server's check
// finds nothing wrong.
#include "BillScenario.h"
#include "client/bills/BillAudit.h"
#include "client/bills/BillSave.h"

class tst_BillFaults : public QObject
{
    Q_OBJECT
private:
    // One scenario for the whole test object: server, data module, settings and recorded messages.
    // Every test shares it.
    BillScenario s;

    // Runs one save sequence for the bill and returns its outcome.
    BillOutcome save(const TBillContext &bill)
    {
        return BillSave(*s.data, bill, s.settings, s.messages).Execute();
    }
    // Reads the number counter before and after a save. After a successful save it is one more
    // than the last four digits of the bill's number, and a failed save must leave it as it was.
    QString counter()
    {
        return s.value(QStringLiteral("select MaxNo from MaxBillNo where TableName='CS202406'"));
    }
    // The requests a sequence sends, counted on a run without a fault.
    template<typename Work>
    qint64 requestsOf(Work work)
    {
        // Counts the requests the work sends as the difference in the connection's request count.
        // It is used on a fault-free run to learn how many cut points k there are.
        const qint64 before = s.data->cn.RequestCount();
        work();
        return s.data->cn.RequestCount() - before;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.start());
        s.settings = TBillSettings{1, false, true, QStringLiteral("系统管理员")};
    }
    // Cleared before each test so that the message counts below start from zero.
    void init() { s.messages.clear(); }

    void saveLosesTheConnection()
    {
        // a new bill with "新单": number, lines and header in one transaction
        const TBillContext counted = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, counted);
        s.newBill(counted, QDate(2024, 6, 1), true);
        s.addLine(counted, 1, 2, 3);
        const qint64 steps = requestsOf([&] { QCOMPARE(save(counted), BillOutcome::Done); });
        // More than four requests, so the loop covers several distinct points in the sequence.
        QVERIFY(steps > 4);
        // For each k the socket closes right after the k-th request of this save. For example,
        // with steps 7 and k 3, the third request is sent and then the connection drops.
        for (qint64 k = 1; k <= steps; ++k) {
            const TBillContext bill = s.context(PurchaseReceipt);
            s.open(PurchaseReceipt, bill);
            s.newBill(bill, QDate(2024, 6, 1), true);
            s.addLine(bill, 1, 2, 3);
            s.addLine(bill, 2, 4, 5);
            // A blank third line. The checks after a failed save expect two lines kept and two
            // changes, so this line does not count.
            s.addLine(bill, 0, 0);
            // Read before the fault so that a failed save can be shown to use up no number.
            const QString before = counter();
            s.messages.clear();
            s.data->cn.SetCloseAfterRequest(s.data->cn.RequestCount() + k);
            const BillOutcome first = save(bill);
            // Set back to 0 before any other request, so the checks and the retry run on a
            // connection that is not cut.
            s.data->cn.SetCloseAfterRequest(0);
            // only when the commit was answered before the socket closed is the save whole
            QCOMPARE(first == BillOutcome::Done, k == steps);
            if (first != BillOutcome::Done) {
                QCOMPARE(first, BillOutcome::Failed);
                // A failed save reports exactly one message.
                QCOMPARE(s.messages.messages.size(), 1);
                // nothing of it on the server, no number used up, all typed kept
                QCOMPARE(counter(), before);
                // The bill keeps "新单" instead of a number, so the retry draws the number again.
                QCOMPARE(s.number(bill), QStringLiteral("新单"));
                QCOMPARE(bill.Lines->RecordCount(), 2);
                QCOMPARE(bill.Lines->ChangeCount(), 2);
                QCOMPARE(s.check(), QString());
                // The retry uses the same window state, with nothing typed again.
                QCOMPARE(save(bill), BillOutcome::Done);
            }
            // Whether it succeeded at once or on the retry, the server holds exactly the bill's
            // two lines.
            QCOMPARE(s.value(
                         QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(s.id(bill))),
                     QStringLiteral("2"));
            // the number is the next one: no gap
            QCOMPARE(s.number(bill).right(4).toInt() + 1, counter().toInt());
            QCOMPARE(s.check(), QString());
        }
    }

    // Saves a two-line bill, then changes it for each k: it deletes the first line, sets the
    // remaining line's quantity to 6+k and adds an item 3 line with the same quantity.
    void changeOfASavedBillLosesTheConnection()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill, QDate(2024, 6, 2));
        s.addLine(bill, 1, 1, 1);
        s.addLine(bill, 2, 2, 2);
        QCOMPARE(save(bill), BillOutcome::Done);
        const qint64 key = s.id(bill);
        // After change(5) the lines are item 2 and item 3 at quantity 5. Each later change deletes
        // the first line, sets the remaining item 3 line to 6+k and adds another item 3 line, so
        // the stored rows must be HH 1 and 2, both item 3, at quantity 6+k.
        const auto change = [&](double quantity) {
            // Reopens the bill from the server each time, so every change starts from what is
            // stored.
            s.open(PurchaseReceipt, bill, key);
            bill.Lines->First();
            bill.Lines->Delete();
            bill.Lines->Edit();
            bill.Lines->FieldByName(QStringLiteral("SL"))->SetAsFloat(quantity);
            bill.Lines->Post();
            s.addLine(bill, 3, quantity, 1);
        };
        change(5);
        const qint64 steps = requestsOf([&] { QCOMPARE(save(bill), BillOutcome::Done); });
        const QString lines
            = QStringLiteral("select HH, HPID, SL from CGSH where ZBID=%1 order by HH").arg(key);
        for (qint64 k = 1; k <= steps; ++k) {
            // Captured before the change, so a failed save can be shown to leave the server's rows
            // exactly as they were.
            const QStringList stored = s.rows(lines);
            change(6 + k);
            s.data->cn.SetCloseAfterRequest(s.data->cn.RequestCount() + k);
            const BillOutcome first = save(bill);
            s.data->cn.SetCloseAfterRequest(0);
            QCOMPARE(first == BillOutcome::Done, k == steps);
            if (first != BillOutcome::Done) {
                QCOMPARE(s.rows(lines), stored);
                QCOMPARE(save(bill), BillOutcome::Done);
            }
            QCOMPARE(s.rows(lines),
                     QStringList({QStringLiteral("1\t3\t%1").arg(6 + k),
                                  QStringLiteral("2\t3\t%1").arg(6 + k)}));
            QCOMPARE(s.check(), QString());
        }
    }

    void auditLosesTheConnection()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill, QDate(2024, 6, 3));
        s.addLine(bill, 4, 3, 3);
        s.addLine(bill, 5, 4, 4);
        QCOMPARE(save(bill), BillOutcome::Done);
        // Counts the stock rows written for the bill's number. A complete audit writes two, one
        // per line, and none are expected before the audit.
        const QString rows = QStringLiteral("select count(*) from Inv_ItemList where DJBH='%1'")
                                 .arg(s.number(bill));
        // The server's audit level of the bill, which moves from "0" to "1" with each audit.
        const QString level = QStringLiteral("select uFlag from CGSHZB where ID=%1").arg(s.id(bill));
        const qint64 steps = requestsOf([&] {
            QCOMPARE(BillAudit(*s.data, bill, s.settings, s.messages).Audit(false),
                     BillOutcome::Done);
        });
        // Queues a Yes for the question UnAudit asks, and UnAudit returns the bill to level 0 so
        // that each k audits from the same state.
        s.messages.answers = {MessageService::Button::Yes};
        QCOMPARE(BillAudit(*s.data, bill, s.settings, s.messages).UnAudit(), BillOutcome::Done);
        for (qint64 k = 1; k <= steps; ++k) {
            s.messages.clear();
            s.data->cn.SetCloseAfterRequest(s.data->cn.RequestCount() + k);
            const BillOutcome first = BillAudit(*s.data, bill, s.settings, s.messages).Audit(false);
            s.data->cn.SetCloseAfterRequest(0);
            QCOMPARE(first == BillOutcome::Done, k == steps);
            if (first != BillOutcome::Done) {
                QVERIFY(s.messages.texts().last().startsWith(QStringLiteral("主表保存出错！")));
                QCOMPARE(s.value(level), QStringLiteral("0"));
                QCOMPARE(s.value(rows), QStringLiteral("0"));
                // The window's header must also stay at level 0, not only the server's row.
                QCOMPARE(bill.Header->FieldByName(QStringLiteral("uFlag"))->AsInteger(), 0);
                QCOMPARE(BillAudit(*s.data, bill, s.settings, s.messages).Audit(false),
                         BillOutcome::Done);
            }
            QCOMPARE(s.value(level), QStringLiteral("1"));
            QCOMPARE(s.value(rows), QStringLiteral("2"));
            QCOMPARE(s.check(), QString());
            // Each round ends unaudited, so the next k starts from level 0.
            s.messages.answers = {MessageService::Button::Yes};
            QCOMPARE(BillAudit(*s.data, bill, s.settings, s.messages).UnAudit(), BillOutcome::Done);
        }
    }

    // A header refused by a key clash keeps none of the lines.
    void headerKeyClashKeepsNoLines()
    {
        const TBillContext first = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, first);
        s.newBill(first, QDate(2024, 6, 4));
        s.addLine(first, 1, 1, 1);
        QCOMPARE(save(first), BillOutcome::Done);
        const qint64 taken = s.id(first);

        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill, QDate(2024, 6, 4));
        const QString ownNumber = s.number(bill);
        // Gives the new header the key already used by the first bill, so the header insert
        // clashes.
        bill.Header->FieldByName(QStringLiteral("ID"))->SetValue(taken);
        s.addLine(bill, 6, 1, 1);
        QCOMPARE(save(bill), BillOutcome::Failed);
        QVERIFY(s.messages.texts().last().startsWith(QStringLiteral("主表保存失败！")));
        // The first bill still has its one line, and the clashing save added none under either
        // key.
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(taken)),
                 QStringLiteral("1"));
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSH where DJBH='%1'").arg(ownNumber)),
                 QStringLiteral("0"));
        QCOMPARE(s.check(), QString());
        // The key is changed inside Edit and Post so that the header record carries it.
        // BillKeyFromNo derives that key from the bill's own number.
        bill.Header->Edit();
        bill.Header->FieldByName(QStringLiteral("ID"))->SetValue(BillKeyFromNo(ownNumber));
        bill.Header->Post();
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSH where DJBH='%1'").arg(ownNumber)),
                 QStringLiteral("1"));
        QCOMPARE(s.check(), QString());
    }
};

QTEST_GUILESS_MAIN(tst_BillFaults)
#include "tst_billfaults.moc"
