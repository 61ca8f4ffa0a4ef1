// Saving a bill against the real server: blank lines, line numbers, the
// header total, numbers drawn at save, typed numbers, quotes, the
// negative-stock question, deleting, and the local line file.
#include "BillScenario.h"
#include "client/bills/BillAudit.h"
#include "client/bills/BillDelete.h"
#include "client/bills/BillLocalFile.h"
#include "client/bills/BillSave.h"
#include "client/bills/NegativeStock.h"

#include <QFile>

// Every test function shares one BillScenario. Tables are not emptied between tests, so the checks
// filter on each bill's own key or number.
class tst_BillSave : public QObject
{
    Q_OBJECT
private:
    // Holds the server, the data module, the recorded messages and the settings. Every consistency
    // check expects an empty string from s.check().
    BillScenario s;

    // A fresh BillSave is built per call, so nothing carries over between attempts. On failure the
    // recorded messages are logged, joined by |, so the test output shows why.
    BillOutcome save(const TBillContext &bill)
    {
        BillSave saving(*s.data, bill, s.settings, s.messages);
        const BillOutcome outcome = saving.Execute();
        if (outcome == BillOutcome::Failed && !s.messages.texts().isEmpty())
            qInfo("%s", qPrintable(s.messages.texts().join(QLatin1Char('|'))));
        return outcome;
    }
    // A saved receipt of quantity of item into warehouse 1, audited at one level.
    void receive(int item, double quantity)
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, item, quantity, 2);
        QCOMPARE(save(bill), BillOutcome::Done);
        s.settings.AuditLevels = 1;
        QCOMPARE(BillAudit(*s.data, bill, s.settings, s.messages).Audit(false), BillOutcome::Done);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(s.start()); }
    void init()
    {
        s.messages.clear();
        // Reset before each test because receive and negativeStockQuestion change the settings.
        s.settings = TBillSettings{1, false, false, QStringLiteral("系统管理员")};
    }

    void blankLinesGoAndTheRestAreNumbered()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        // 15 lines as a new bill shows them; three get items, one only a quantity.
        for (int line = 1; line <= 15; ++line) {
            const int item = line == 2 ? 4 : line == 7 ? 5 : line == 15 ? 6 : 0;
            s.addLine(bill, item, item ? line : (line == 9 ? 8 : 0), item ? 1.5 : 0);
        }
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(s.messages.texts(), QStringList());
        QCOMPARE(s.rows(
                     QStringLiteral("select HH, HPID, SL, DJBH from CGSH where ZBID=%1 order by HH")
                         .arg(s.id(bill))),
                 QStringList({QStringLiteral("1\t4\t2\t%1").arg(s.number(bill)),
                              QStringLiteral("2\t5\t7\t%1").arg(s.number(bill)),
                              QStringLiteral("3\t6\t15\t%1").arg(s.number(bill))}));
        // Header total 36 = (2 + 7 + 15) × 1.5.
        QCOMPARE(s.value(QStringLiteral("select JE from CGSHZB where ID=%1").arg(s.id(bill))),
                 QStringLiteral("36"));
        // Both change logs are empty after the save, so the bill reads as unchanged.
        QCOMPARE(bill.Lines->ChangeCount(), 0);
        QCOMPARE(bill.Header->ChangeCount(), 0);
        QCOMPARE(s.check(), QString());
    }

    void allZeroLinesKeepTheHeaderAmount()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        // One line has price 0 and the other quantity 0, so the lines add up to 0 and the typed
        // 99.5 stays.
        bill.Header->FieldByName(QStringLiteral("JE"))->SetAsFloat(99.5);
        s.addLine(bill, 1, 3, 0);
        s.addLine(bill, 2, 0, 4);
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(s.value(QStringLiteral("select JE from CGSHZB where ID=%1").arg(s.id(bill))),
                 QStringLiteral("99.5"));
    }

    void aLineWithoutItemStopsTheNumbering()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 1, 1);
        s.addLine(bill, 0, 5, 1);
        s.addLine(bill, 2, 1, 1);
        // RefeSequence is called alone here. A line with a quantity and a price but no item,
        // between two filled lines, is refused by its row number, 2.
        BillSave saving(*s.data, bill, s.settings, s.messages);
        QVERIFY(!saving.RefeSequence());
        QCOMPARE(s.messages.texts(),
                 QStringList{QStringLiteral("明细的第2行货品编号为空，不能保存！")});
        // Nothing was saved, so the open header insert is cancelled.
        bill.Header->Cancel();
    }

    void aBillWithoutLinesIsNotSaved()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        // Fifteen empty lines count as no lines at all.
        s.newBill(bill, QDate(2024, 3, 15), true);
        for (int line = 0; line < 15; ++line)
            s.addLine(bill, 0, 0);
        const QString counter = s.value(
            QStringLiteral("select MaxNo from MaxBillNo where TableName='CS202403'"));
        QCOMPARE(save(bill), BillOutcome::Stopped);
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("单据明细为空，不能保存！")});
        // The save stopped before a number was drawn, so the counter for March 2024 is unchanged.
        QCOMPARE(s.value(QStringLiteral("select MaxNo from MaxBillNo where TableName='CS202403'")),
                 counter);
        bill.Header->Cancel();
    }

    // A bill created on 31 March and saved later is numbered from its own date.
    void newBillTakesTheNumberOfItsOwnDate()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill, QDate(2025, 3, 31), true);
        // Until the save the number reads 新单.
        QCOMPARE(s.number(bill), QStringLiteral("新单"));
        s.addLine(bill, 3, 2, 5);
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(s.messages.texts(), QStringList());
        // The prefix, the year and month of the bill's own date, and a four-digit sequence. The
        // key is the same digits without the prefix.
        QCOMPARE(s.number(bill), QStringLiteral("CS2025030001"));
        QCOMPARE(s.id(bill), 2025030001);
        // After the first number is drawn, the counter reads 2.
        QCOMPARE(s.value(QStringLiteral("select MaxNo from MaxBillNo where TableName='CS202503'")),
                 QStringLiteral("2"));
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSH where DJBH='CS2025030001' and "
                                        "ZBID=2025030001")),
                 QStringLiteral("1"));
    }

    // The window's required-field check refuses the header's post: it is
    // told before the server hears anything, and no number is drawn.
    void requiredFieldsAreCheckedBeforeTheServerHearsOfTheSave()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill, QDate(2025, 5, 5), true);
        s.addLine(bill, 1, 0, 0);
        // The handlers are copied and restored after the save, so the refusing BeforePost applies
        // to this save only.
        const DataSetEvents saved = bill.Header->Events();
        bill.Header->Events().BeforePost = [this](DataSet &) {
            s.messages.warning(QStringLiteral("'供应商'未录入, 请继续录入!"),
                               QStringLiteral("录入错误"));
            // Abort cancels the post, and save reports that as Failed.
            Abort();
        };
        // Request counts taken before and after show that nothing reached the server.
        const qint64 requests = s.data->cn.RequestCount();
        const BillOutcome outcome = save(bill);
        bill.Header->Events() = saved;
        QCOMPARE(outcome, BillOutcome::Failed);
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("'供应商'未录入, 请继续录入!")});
        QCOMPARE(s.data->cn.RequestCount(), requests);
        QCOMPARE(s.number(bill), QStringLiteral("新单"));
        // The header is still in insert state, so the same bill saves once the check no longer
        // refuses, and it draws CS2025050001.
        QCOMPARE(bill.Header->State(), DataSetState::Insert);
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(s.number(bill), QStringLiteral("CS2025050001"));
    }

    void typedNumberThatDoesNotParse_data()
    {
        QTest::addColumn<QString>("typed");
        // Each is refused by its format before any request: too short, another kind's prefix,
        // month 13, letters in the sequence, a quote, or empty.
        QTest::newRow("too short") << "CS2024";
        QTest::newRow("another kind's prefix") << "XS2024030001";
        QTest::newRow("month 13") << "CS2024130001";
        QTest::newRow("letters inside") << "CS20240300A1";
        QTest::newRow("a quote") << "CS202403'001";
        QTest::newRow("empty") << "";
    }
    void typedNumberThatDoesNotParse()
    {
        QFETCH(QString, typed);
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        bill.Header->FieldByName(QStringLiteral("DJBH"))->SetAsString(typed);
        s.addLine(bill, 1, 1, 1);
        const qint64 requests = s.data->cn.RequestCount();
        QCOMPARE(save(bill), BillOutcome::Failed);
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("单号格式错误！")});
        QCOMPARE(s.data->cn.RequestCount(), requests); // nothing sent
        // The line stays in the bill after the refusal.
        QCOMPARE(bill.Lines->RecordCount(), 1);
        // Both the open insert and the logged changes are dropped.
        bill.Header->Cancel();
        bill.Header->CancelUpdates();
    }

    // A number typed over a new bill's that another bill already has: the
    // server refuses the header and keeps none of the lines.
    void typedNumberThatClashes()
    {
        const TBillContext first = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, first);
        s.newBill(first);
        s.addLine(first, 1, 1, 1);
        QCOMPARE(save(first), BillOutcome::Done);
        // The saved bill's number, typed next over the new bill's own.
        const QString taken = s.number(first);

        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        // The new bill's own key and number are read before the typed number replaces them.
        const qint64 ownKey = s.id(bill);
        const QString ownNumber = s.number(bill);
        bill.Header->FieldByName(QStringLiteral("DJBH"))->SetAsString(taken);
        s.addLine(bill, 2, 4, 1);
        s.addLine(bill, 3, 5, 1);
        // The server refuses the header. No lines reach CGSH under the new key, and only the first
        // bill holds the number.
        QCOMPARE(save(bill), BillOutcome::Failed);
        QVERIFY2(s.messages.texts().last().startsWith(QStringLiteral("主表保存失败！")),
                 qPrintable(s.messages.texts().join(QLatin1Char('|'))));
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(ownKey)),
                 QStringLiteral("0"));
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSHZB where DJBH='%1'").arg(taken)),
                 QStringLiteral("1"));
        QCOMPARE(s.check(), QString());
        // Everything typed is still there: with a number of its own it saves.
        QCOMPARE(bill.Lines->RecordCount(), 2);
        // After the failed save, the window's local line file exists.
        QVERIFY(QFile::exists(BillLocalFile::FileName(s.data->programFolder(), "frmPurIn")));
        // Putting back the bill's own number lets the same two lines save.
        bill.Header->Edit();
        bill.Header->FieldByName(QStringLiteral("DJBH"))->SetAsString(ownNumber);
        bill.Header->Post();
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(ownKey)),
                 QStringLiteral("2"));
        QCOMPARE(s.check(), QString());
    }

    void quotesInTextFields()
    {
        // Single quotes, double quotes, doubled quotes and a comment marker must all reach both
        // tables unchanged.
        const QString remark = QStringLiteral("它's \"引号\" '';--");
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        bill.Header->FieldByName(QStringLiteral("BZ"))->SetAsString(remark);
        s.addLine(bill, 1, 1, 1);
        bill.Lines->Edit();
        bill.Lines->FieldByName(QStringLiteral("BZ"))->SetAsString(remark);
        bill.Lines->Post();
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(s.value(QStringLiteral("select BZ from CGSHZB where ID=%1").arg(s.id(bill))),
                 remark);
        // The operator name recorded in CZY also contains a quote.
        QCOMPARE(s.value(QStringLiteral("select CZY from CGSHZB where ID=%1").arg(s.id(bill))),
                 QStringLiteral("O'Brien"));
        QCOMPARE(s.value(QStringLiteral("select BZ from CGSH where ZBID=%1").arg(s.id(bill))),
                 remark);
        // and it is saved again without a conflict with itself
        bill.Header->Edit();
        bill.Header->FieldByName(QStringLiteral("BZ"))->SetAsString(remark + remark);
        bill.Header->Post();
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(s.value(QStringLiteral("select BZ from CGSHZB where ID=%1").arg(s.id(bill))),
                 remark + remark);
    }

    void negativeStockQuestion_data()
    {
        // Each row uses its own item, so stock from one row does not affect another. The question
        // comes when the total out is larger than the stock of 5: two lines of 3 make 6 and ask, 5
        // does not ask, and 6 asks.
        QTest::addColumn<int>("item");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<bool>("asked");
        QTest::newRow("two lines of 3 against 5") << 7 << QList<double>{3, 3} << true;
        QTest::newRow("one line of 5 against 5") << 8 << QList<double>{5} << false;
        QTest::newRow("one line of 6 against 5") << 9 << QList<double>{6} << true;
    }
    void negativeStockQuestion()
    {
        QFETCH(int, item);
        QFETCH(QList<double>, quantities);
        QFETCH(bool, asked);
        receive(item, 5);
        s.messages.clear();
        s.settings.NoNegativeStock = true;
        const TBillContext bill = s.context(Requisition);
        s.open(Requisition, bill);
        s.newBill(bill, QDate(2024, 3, 20));
        for (double quantity : quantities)
            s.addLine(bill, item, quantity, 1);
        // One entry per line, each showing the stock before this bill. Example for item 7:
        // "序号：1|编号：0007|货品名称：货品7(库存数为：5)".
        QString expected = QStringLiteral("仓库出货后下列货品库存为负数：");
        for (int line = 1; line <= quantities.size(); ++line)
            expected += QStringLiteral("\n序号：%1|编号：%2|货品名称：货品%3(库存数为：5)")
                            .arg(line)
                            .arg(PadNumber(4, item))
                            .arg(item);
        expected += QStringLiteral("\n继续保存单据吗？");

        // Answering No stops the save and writes nothing to LL. The Yes that follows saves the
        // same lines.
        s.messages.answers = {MessageService::Button::No};
        const BillOutcome outcome = save(bill);
        if (!asked) {
            QCOMPARE(outcome, BillOutcome::Done);
            QCOMPARE(s.messages.texts(), QStringList());
        } else {
            QCOMPARE(outcome, BillOutcome::Stopped);
            QCOMPARE(s.messages.messages.size(), 1);
            QCOMPARE(s.messages.messages.first().text, expected);
            QCOMPARE(s.messages.messages.first().caption, QStringLiteral("提示"));
            QCOMPARE(s.value(
                         QStringLiteral("select count(*) from LL where ZBID=%1").arg(s.id(bill))),
                     QStringLiteral("0"));
            s.messages.answers = {MessageService::Button::Yes};
            QCOMPARE(save(bill), BillOutcome::Done);
        }
        QCOMPARE(s.value(QStringLiteral("select count(*) from LL where ZBID=%1").arg(s.id(bill))),
                 QString::number(quantities.size()));
    }

    // Two clients change the same saved draft: the one that saves second is
    // refused whole and the first one's bill stays as it saved it.
    void twoClientsSaveOneBill_data()
    {
        QTest::addColumn<bool>("headerOnly");
        QTest::newRow("the first changed a line") << false;
        QTest::newRow("the first changed the header") << true;
    }
    void twoClientsSaveOneBill()
    {
        QFETCH(bool, headerOnly);
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 1, 1);
        s.addLine(bill, 2, 2, 2);
        QCOMPARE(save(bill), BillOutcome::Done);
        const qint64 key = s.id(bill);

        // A second data module on the same server, with a home of its own, stands for the other
        // client.
        QTemporaryDir otherHome;
        std::unique_ptr<TData> other = connectedData(otherHome.path(), s.server.port());
        QVERIFY(other);
        // A copy of the context pointed at the other client's data sets, so both clients open the
        // same saved key.
        TBillContext theirs = bill;
        theirs.Header = other->dataSet(QStringLiteral("Cgshzb"));
        theirs.Lines = other->dataSet(QStringLiteral("Cgsh"));
        s.open(PurchaseReceipt, bill, key);
        s.open(PurchaseReceipt, theirs, key);

        // The first client changes either the header remark or the last line's remark, then saves.
        if (headerOnly) {
            bill.Header->Edit();
            bill.Header->FieldByName(QStringLiteral("BZ"))->SetAsString(QStringLiteral("先存"));
            bill.Header->Post();
        } else {
            bill.Lines->Last();
            bill.Lines->Edit();
            bill.Lines->FieldByName(QStringLiteral("BZ"))->SetAsString(QStringLiteral("先存"));
            bill.Lines->Post();
        }
        QCOMPARE(save(bill), BillOutcome::Done);

        theirs.Lines->First();
        theirs.Lines->Edit();
        theirs.Lines->FieldByName(QStringLiteral("SL"))->SetAsFloat(9);
        theirs.Lines->Post();
        s.addLine(theirs, 3, 3, 3);
        s.messages.clear();
        QCOMPARE(BillSave(*other, theirs, s.settings, s.messages).Execute(), BillOutcome::Failed);
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("记录不存在或已被其他用户修改")});
        QCOMPARE(s.rows(
                     QStringLiteral("select HH, HPID, SL, BZ from CGSH where ZBID=%1 order by HH")
                         .arg(key)),
                 QStringList(
                     {QStringLiteral("1\t1\t1\tNULL"),
                      QStringLiteral("2\t2\t2\t%1")
                          .arg(headerOnly ? QStringLiteral("NULL") : QStringLiteral("先存"))}));
        // Both changes stay in the second client's log.
        QCOMPARE(theirs.Lines->ChangeCount(), 2); // kept, to be looked at or saved over
        theirs.Lines->CancelUpdates();
        QCOMPARE(s.check(), QString());
    }

    void deleteSavedDraftRemovesLinesAndHeader()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 1, 1);
        s.addLine(bill, 2, 1, 1);
        QCOMPARE(save(bill), BillOutcome::Done);
        const qint64 key = s.id(bill);
        s.open(PurchaseReceipt, bill, key);
        s.messages.answers = {MessageService::Button::Yes};
        QCOMPARE(BillDelete(*s.data, bill, s.messages).DeleteBill(), BillDelete::Result::Deleted);
        // The question counts the bill's two lines before deleting.
        QCOMPARE(s.messages.messages.first().text,
                 QStringLiteral("此张单有2条明细！\n删除单后不能恢复数据，确定要删除此张单吗"));
        QCOMPARE(s.messages.messages.first().caption, QStringLiteral("资料删除"));
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(key)),
                 QStringLiteral("0"));
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSHZB where ID=%1").arg(key)),
                 QStringLiteral("0"));
        QCOMPARE(s.check(), QString());
    }

    void anAuditedBillIsNotDeleted()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 1, 1);
        QCOMPARE(save(bill), BillOutcome::Done);
        QCOMPARE(BillAudit(*s.data, bill, s.settings, s.messages).Audit(false), BillOutcome::Done);
        s.messages.clear();
        s.messages.answers = {MessageService::Button::Yes};
        QCOMPARE(BillDelete(*s.data, bill, s.messages).DeleteBill(), BillDelete::Result::Stopped);
        QCOMPARE(s.messages.texts(),
                 QStringList{QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据")});
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSHZB where ID=%1").arg(s.id(bill))),
                 QStringLiteral("1"));
    }

    // Another client audits the draft while this one still shows it as a
    // draft: the delete is refused and the audited bill stays whole.
    void deleteOfABillAuditedMeanwhileIsRefused()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 1, 1);
        QCOMPARE(save(bill), BillOutcome::Done);
        // The header row is changed in the table directly, while the local copy still reads uFlag
        // 0.
        s.sql(QStringLiteral("update CGSHZB set uFlag=1 where ID=%1").arg(s.id(bill)));
        s.messages.answers = {MessageService::Button::Yes};
        QCOMPARE(BillDelete(*s.data, bill, s.messages).DeleteBill(), BillDelete::Result::Failed);
        QCOMPARE(s.messages.texts().last(), QStringLiteral("记录不存在或已被其他用户修改"));
        QCOMPARE(s.value(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(s.id(bill))),
                 QStringLiteral("1"));
        // The local bill is kept, number included.
        QCOMPARE(s.number(bill).isEmpty(), false);
        // The flag is set back after the check.
        s.sql(QStringLiteral("update CGSHZB set uFlag=0 where ID=%1").arg(s.id(bill)));
    }

    void deleteOfANewBillAsksAndCancels()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        bill.Header->Post();
        s.messages.answers = {MessageService::Button::Yes};
        // A bill that was never saved only asks, then reports CancelNewBill. The header is
        // cancelled by the caller.
        QCOMPARE(BillDelete(*s.data, bill, s.messages).DeleteBill(),
                 BillDelete::Result::CancelNewBill);
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("确定要删除此张单吗?")});
        bill.Header->CancelUpdates();
    }

    void deleteALine_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("yes") << int(MessageService::Button::Yes) << 1;
        QTest::newRow("no") << int(MessageService::Button::No) << 2;
    }
    void deleteALine()
    {
        QFETCH(int, answer);
        QFETCH(int, linesLeft);
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 1, 1);
        s.addLine(bill, 2, 1, 1);
        s.messages.answers = {MessageService::Button(answer)};
        BillDelete(*s.data, bill, s.messages).DeleteLine();
        // The question names the current line's item, 货品2 from the last line added. Answering No
        // keeps both lines.
        QCOMPARE(s.messages.messages.first().text, QStringLiteral("确定要删除【货品2】这条明细吗?"));
        QCOMPARE(s.messages.messages.first().caption, QStringLiteral("资料删除"));
        QCOMPARE(bill.Lines->RecordCount(), linesLeft);
        bill.Header->Cancel();
    }

    void localLineFile()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 2, 3);
        s.addLine(bill, 2, 4, 5);
        const QString file = BillLocalFile::FileName(s.data->programFolder(), "frmPurIn");
        BillLocalFile::Save(bill.Lines, file);
        bill.Lines->EmptyDataSet();
        // Loaded back, the two lines come in as pending changes rather than as saved rows.
        QVERIFY(BillLocalFile::Load(bill.Lines, file, s.messages));
        QCOMPARE(bill.Lines->RecordCount(), 2);
        QCOMPARE(bill.Lines->ChangeCount(), 2);
        bill.Lines->Last();
        // The last line loaded is item 2 with quantity 4.
        QCOMPARE(bill.Lines->FieldByName(QStringLiteral("SL"))->AsFloat(), 4.0);

        // a damaged file and one of another window's lines leave the lines alone
        QFile damaged(s.home.filePath(QStringLiteral("damaged.cds")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The bytes written do not form a line file.
        damaged.write(QByteArray::fromHex("a2") + QByteArray("garbage"));
        damaged.close();
        const TBillContext count = s.context(StockCount);
        s.open(StockCount, count);
        s.newBill(count);
        s.addLine(count, 1, 1);
        // A file of the stock count's lines, saved from another window's data set.
        const QString foreign = s.home.filePath(QStringLiteral("Frmpd.cds"));
        BillLocalFile::Save(count.Lines, foreign);
        count.Header->Cancel();
        // Each wrong file gives the same message and leaves the two loaded lines in place.
        for (const QString &wrong : {damaged.fileName(), foreign}) {
            s.messages.clear();
            QVERIFY(!BillLocalFile::Load(bill.Lines, wrong, s.messages));
            QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("加载cds文件出错！")});
            QCOMPARE(bill.Lines->RecordCount(), 2);
        }
        bill.Header->Cancel();
    }
};

// No windows are built, so the tests run without a screen.
QTEST_GUILESS_MAIN(tst_BillSave)
#include "tst_billsave.moc"
