// Auditing bills against the real server: the ledger rows each kind posts
// at its last level, un-auditing, source lots of requisitions, and the
// audit that another client got to first.
#include "BillScenario.h"
#include "client/bills/BillAudit.h"
#include "client/bills/BillPosting.h"
#include "client/bills/BillSave.h"

// All slots share one scenario. initTestCase starts the server once, init resets messages,
// settings and audit levels before each test, and cleanup requires an empty check after each one.
class tst_BillAudit : public QObject
{
    Q_OBJECT
private:
    BillScenario s;

    void saved(const TBillContext &bill)
    {
        // Fails the test unless the save returns Done.
        QCOMPARE(BillSave(*s.data, bill, s.settings, s.messages).Execute(), BillOutcome::Done);
    }
    BillOutcome audit(const TBillContext &bill)
    {
        // Queues one Yes so the confirmation asked before the audit is accepted; answers are reset
        // on every call.
        s.messages.answers = {MessageService::Button::Yes};
        return BillAudit(*s.data, bill, s.settings, s.messages).Audit();
    }
    BillOutcome unAudit(const TBillContext &bill)
    {
        s.messages.answers = {MessageService::Button::Yes};
        return BillAudit(*s.data, bill, s.settings, s.messages).UnAudit();
    }
    QStringList ledger(const TBillContext &bill, const QString &columns)
    {
        // The ledger rows whose DJBH is the bill's number, ordered by ID, limited to the requested
        // columns.
        return s.rows(QStringLiteral("select %1 from Inv_ItemList where DJBH='%2' order by ID")
                          .arg(columns, s.number(bill)));
    }
    void setLevels(int levels)
    {
        s.settings.AuditLevels = levels;
        s.sql(QStringLiteral("update CompanyInfo set fAuditNum=%1").arg(levels));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(s.start()); }
    void init()
    {
        s.messages.clear();
        // Settings are replaced whole, so changes made by one test do not carry into the next.
        s.settings = TBillSettings{1, false, false, QStringLiteral("系统管理员")};
        setLevels(1);
    }
    void cleanup() { QCOMPARE(s.check(), QString()); }

    void receiptPostsOneRowPerLine()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 3, 2.5);
        s.addLine(bill, 2, 4, 1.25);
        saved(bill);
        QCOMPARE(audit(bill), BillOutcome::Done);
        QCOMPARE(s.messages.messages.first().text, QStringLiteral("确定要审核此单据吗?"));
        QCOMPARE(s.messages.messages.first().caption, QStringLiteral("审核单据"));
        // One row per line. JE is SL times DJ, so 3 × 2.5 = 7.5 and 4 × 1.25 = 5, and CBDJ equals
        // DJ. CustVendID 1 and CKID 1 are the values newBill set.
        QCOMPARE(ledger(bill,
                        QStringLiteral(
                            "BillType, Flag, HPID, HH, SL, DJ, CBDJ, JE, CustVendID, CKID, F1")),
                 QStringList({QStringLiteral("CS\t1\t1\t1\t3\t2.5\t2.5\t7.5\t1\t1\t2"),
                              QStringLiteral("CS\t1\t2\t2\t4\t1.25\t1.25\t5\t1\t1\t2")}));
        // Auditing leaves uFlag 1 and the settings' user name in AuditName.
        QCOMPARE(s.value(QStringLiteral("select uFlag, AuditName from CGSHZB where ID=%1")
                             .arg(s.id(bill))),
                 QStringLiteral("1\t系统管理员"));
        QCOMPARE(s.check(), QString());

        // a second audit is refused; un-audit takes the rows away
        s.messages.clear();
        // After the audit, a second audit stops with a message. An un-audit removes the rows and
        // sets uFlag back to 0, and a second un-audit also stops.
        QCOMPARE(audit(bill), BillOutcome::Stopped);
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("本单据已经审核")});
        s.messages.clear();
        QCOMPARE(unAudit(bill), BillOutcome::Done);
        QCOMPARE(s.messages.messages.first().text, QStringLiteral("确定要反审此单据吗?"));
        QCOMPARE(s.messages.messages.first().caption, QStringLiteral("反审单据"));
        QCOMPARE(ledger(bill, QStringLiteral("HPID")), QStringList());
        QCOMPARE(s.value(QStringLiteral("select uFlag from CGSHZB where ID=%1").arg(s.id(bill))),
                 QStringLiteral("0"));
        s.messages.clear();
        QCOMPARE(unAudit(bill), BillOutcome::Stopped);
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("本单据已经反审！")});
    }

    void answeringNoChangesNothing()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 1, 1);
        saved(bill);
        // A No answer to the confirmation stops the audit, and the server still shows uFlag 0.
        s.messages.answers = {MessageService::Button::No};
        QCOMPARE(BillAudit(*s.data, bill, s.settings, s.messages).Audit(), BillOutcome::Stopped);
        QCOMPARE(s.value(QStringLiteral("select uFlag from CGSHZB where ID=%1").arg(s.id(bill))),
                 QStringLiteral("0"));
    }

    // Three levels: only the third posts; the source lots a requisition
    // consumed are counted at the third and given back by its un-audit.
    void threeLevelsPostAtTheThird()
    {
        setLevels(3);
        // Item 11 is switched to HPHSFSID 2 for this test and switched back to 1 at its end.
        s.sql(QStringLiteral("update HP set HPHSFSID=2 where ID=11"));
        const TBillContext receipt = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, receipt);
        s.newBill(receipt);
        s.addLine(receipt, 11, 10, 2);
        saved(receipt);
        // Only the third of these audits posts, which gives the receipt the ledger row whose
        // number the requisition uses as its lot.
        for (int level = 1; level <= 3; ++level)
            QCOMPARE(audit(receipt), BillOutcome::Done);
        const QString lot = s.number(receipt);

        const TBillContext bill = s.context(Requisition);
        s.open(Requisition, bill);
        s.newBill(bill);
        s.addLine(bill, 11, 4, 0);
        bill.Lines->Edit();
        // The line points at the receipt's lot, sequence 1, and carries the same HPHSFSID as the
        // item.
        bill.Lines->FieldByName(QStringLiteral("SRCNO"))->SetAsString(lot);
        bill.Lines->FieldByName(QStringLiteral("SRCSEQ"))->SetAsInteger(1);
        bill.Lines->FieldByName(QStringLiteral("HPHSFSID"))->SetAsInteger(2);
        bill.Lines->Post();
        saved(bill);
        // RefSL on the receipt's ledger row counts how much of the lot has been taken.
        const QString consumed = QStringLiteral("select RefSL from Inv_ItemList where DJBH='%1'")
                                     .arg(lot);
        // Two levels post no rows and leave RefSL at 0.
        QCOMPARE(audit(bill), BillOutcome::Done);
        QCOMPARE(audit(bill), BillOutcome::Done);
        QCOMPARE(ledger(bill, QStringLiteral("HPID")), QStringList());
        QCOMPARE(s.value(consumed), QStringLiteral("0"));
        // un-audit after the second level: no rows to take, lots untouched
        QCOMPARE(unAudit(bill), BillOutcome::Done);
        QCOMPARE(s.value(consumed), QStringLiteral("0"));
        // Three further audits post a single outgoing row of 4 from warehouse 1 and raise RefSL to
        // 4.
        for (int level = 1; level <= 3; ++level)
            QCOMPARE(audit(bill), BillOutcome::Done);
        QCOMPARE(ledger(bill, QStringLiteral("BillType, Flag, HPID, SL, CKID")),
                 QStringList{QStringLiteral("LL\t-1\t11\t4\t1")});
        QCOMPARE(s.value(consumed), QStringLiteral("4"));
        QCOMPARE(s.check(), QString());
        // An un-audit after posting removes the row and sets RefSL back to 0.
        QCOMPARE(unAudit(bill), BillOutcome::Done);
        QCOMPARE(ledger(bill, QStringLiteral("HPID")), QStringList());
        QCOMPARE(s.value(consumed), QStringLiteral("0"));
        s.sql(QStringLiteral("update HP set HPHSFSID=1 where ID=11"));
    }

    void stockCountPostsTheDifference()
    {
        const TBillContext bill = s.context(StockCount);
        s.open(StockCount, bill);
        s.newBill(bill);
        // Both lines are posted with SL 7 and 6, and KCSL is then set to 10 and 6.
        bill.Header->FieldByName(QStringLiteral("BillType"))->SetAsString(QStringLiteral("KCPD"));
        s.addLine(bill, 1, 7, 2);
        s.addLine(bill, 2, 6, 2);
        for (int line = 1; line <= 2; ++line) {
            // Record numbers here start at 1 and follow the order the lines were added.
            bill.Lines->SetRecNo(line);
            bill.Lines->Edit();
            bill.Lines->FieldByName(QStringLiteral("KCSL"))->SetAsFloat(line == 1 ? 10 : 6);
            bill.Lines->Post();
        }
        saved(bill);
        QCOMPARE(audit(bill), BillOutcome::Done);
        QCOMPARE(ledger(bill, QStringLiteral("BillType, Flag, HPID, HH, SL, CKID, YGID")),
                 QStringList{QStringLiteral("KCPD\t1\t1\t1\t-3\t1\t0")});
    }

    void transferPostsIntoAndOut()
    {
        const TBillContext bill = s.context(Transfer);
        s.open(Transfer, bill);
        s.newBill(bill);
        bill.Header->FieldByName(QStringLiteral("DBTYPE"))->SetAsString(QStringLiteral("CKDB"));
        s.addLine(bill, 3, 5, 4);
        saved(bill);
        QCOMPARE(audit(bill), BillOutcome::Done);
        // Two rows of 5: Flag 1 into warehouse 2 (DRCID) and Flag −1 out of warehouse 1 (DCCID).
        QCOMPARE(ledger(bill, QStringLiteral("BillType, Flag, HPID, SL, CKID")),
                 QStringList(
                     {QStringLiteral("CKDB\t1\t3\t5\t2"), QStringLiteral("CKDB\t-1\t3\t5\t1")}));
    }

    void productReceiptPostsAsCJ()
    {
        const TBillContext bill = s.context(ProductReceipt);
        s.open(ProductReceipt, bill);
        s.newBill(bill);
        bill.Header->FieldByName(QStringLiteral("BillType"))->SetAsString(QStringLiteral("CJ"));
        // The warehouse is changed from the 1 that newBill set, and the posted row carries 3. JE
        // is 12 × 3 = 36.
        bill.Header->FieldByName(QStringLiteral("CKID"))->SetAsInteger(3);
        s.addLine(bill, 4, 12, 3);
        saved(bill);
        // The number's prefix comes from BillPrefix of CPJCZB.
        QVERIFY(s.number(bill).startsWith(QLatin1String("CP")));
        QCOMPARE(audit(bill), BillOutcome::Done);
        QCOMPARE(ledger(bill, QStringLiteral("BillType, Flag, HPID, SL, DJ, CBDJ, JE, CKID, YGID")),
                 QStringList{QStringLiteral("CJ\t1\t4\t12\t3\t3\t36\t3\t0")});
        QCOMPARE(unAudit(bill), BillOutcome::Done);
        QCOMPARE(ledger(bill, QStringLiteral("HPID")), QStringList());
    }

    // Every posting prefix's statements are ones the server runs (on no
    // rows here: the numbers name no bill), inside a transaction undone after.
    void postingStatementsOfEveryPrefix_data()
    {
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("statements");
        for (const char *prefix :
             {"CS", "LL", "LS", "LW", "TL", "CT", "XS", "XT", "CJ", "SJ", "WJ", "QB", "PS", "CP"})
            QTest::newRow(prefix) << QStringLiteral("%1'209901").arg(QLatin1String(prefix))
                                  << QString() << 1;
        // PD and DB choose their kind from BillType and DBType; the two ZZ rows differ only in
        // kind, and each yields two statements.
        QTest::newRow("PD count") << "PD2099010001"
                                  << "KCPD" << 1;
        QTest::newRow("DB") << "DB2099010001"
                            << "CKDB" << 2;
        QTest::newRow("ZZ assembly") << "ZZ2099010001"
                                     << "HPZZ" << 2;
        QTest::newRow("ZZ split") << "ZZ2099010001"
                                  << "HPCF" << 2;
        QTest::newRow("CD posts nothing") << "CD2099010001" << QString() << 0;
    }
    void postingStatementsOfEveryPrefix()
    {
        QFETCH(QString, billNo);
        QFETCH(QString, kind);
        QFETCH(int, statements);
        // A standalone header with only DJBH, BillType and DBType. The kind fills both type
        // fields, and the StockCount context lends its config while its Header is replaced.
        DataSet header;
        for (const char *name : {"DJBH", "BillType", "DBType"})
            header.addField(QString::fromLatin1(name), FieldDataType::String, 20);
        header.CreateDataSet();
        header.AppendRecord({billNo, kind, kind});
        TBillContext bill = s.context(StockCount);
        bill.Header = &header;
        const QStringList posting = BillPosting::PostStatements(bill);
        QCOMPARE(posting.size(), statements);
        // Each statement and the un-post statement must return 0 from execute, inside a
        // transaction that TransactionScope ends when the test returns.
        TransactionScope undone(s.data->cn);
        for (const QString &statement : posting)
            QCOMPARE(s.data->cn.execute(QStringLiteral("pTmp"), statement), 0);
        QCOMPARE(s.data->cn.execute(QStringLiteral("pTmp"), BillPosting::UnpostStatement(billNo)),
                 0);
    }

    // An assembly bill that is neither an assembly nor a split says so
    // instead of guessing which way its items go.
    void assemblyOfNoKindIsNotPosted()
    {
        DataSet header;
        for (const char *name : {"DJBH", "BillType"})
            header.addField(QString::fromLatin1(name), FieldDataType::String, 20);
        header.CreateDataSet();
        // BillType XX under a ZZ number names neither assembly nor split, so PostStatements throws
        // DataError.
        header.AppendRecord({QStringLiteral("ZZ2099010001"), QStringLiteral("XX")});
        TBillContext bill = s.context(StockCount);
        bill.Header = &header;
        QVERIFY_THROWS_EXCEPTION(DataError, BillPosting::PostStatements(bill));
    }

    // The bill changed on the server after this client read it: the audit is
    // undone whole and the bill stays at its level.
    void auditOfABillChangedMeanwhile()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 1, 1, 1);
        saved(bill);
        // The server row is changed behind the client after it read the bill. The failed audit
        // then leaves uFlag 0 and no pending changes in the client, uFlag 0 on the server, and no
        // ledger rows.
        s.sql(QStringLiteral("update CGSHZB set BZ='别人改过' where ID=%1").arg(s.id(bill)));
        QCOMPARE(audit(bill), BillOutcome::Failed);
        QCOMPARE(s.messages.texts().last(),
                 QStringLiteral("主表保存出错！\n记录不存在或已被其他用户修改"));
        QCOMPARE(bill.Header->FieldByName(QStringLiteral("uFlag"))->AsInteger(), 0);
        QCOMPARE(bill.Header->ChangeCount(), 0);
        QCOMPARE(s.value(QStringLiteral("select uFlag from CGSHZB where ID=%1").arg(s.id(bill))),
                 QStringLiteral("0"));
        QCOMPARE(ledger(bill, QStringLiteral("HPID")), QStringList());
    }

    // Two clients show the same draft and both audit it: one set of rows.
    void twoClientsAuditOneBill()
    {
        const TBillContext bill = s.context(PurchaseReceipt);
        s.open(PurchaseReceipt, bill);
        s.newBill(bill);
        s.addLine(bill, 2, 2, 2);
        saved(bill);

        QTemporaryDir otherHome;
        // A second data module with its own home connects to the same server port. Its context
        // uses this scenario's config but its own datasets, opened on the saved bill's ID.
        std::unique_ptr<TData> other = connectedData(otherHome.path(), s.server.port());
        QVERIFY(other);
        TBillContext theirs = s.context(PurchaseReceipt);
        theirs.Header = other->dataSet(QStringLiteral("Cgshzb"));
        theirs.Lines = other->dataSet(QStringLiteral("Cgsh"));
        s.open(PurchaseReceipt, theirs, s.id(bill));

        QCOMPARE(audit(bill), BillOutcome::Done);
        s.messages.answers = {MessageService::Button::Yes};
        // The second audit fails with the same message as a bill changed meanwhile. The ledger
        // keeps one row, since the bill has one line.
        QCOMPARE(BillAudit(*other, theirs, s.settings, s.messages).Audit(), BillOutcome::Failed);
        QCOMPARE(s.messages.texts().last(),
                 QStringLiteral("主表保存出错！\n记录不存在或已被其他用户修改"));
        QCOMPARE(ledger(bill, QStringLiteral("HPID")).size(), 1);
    }
};

// Runs the tests without a GUI application; the moc include supplies the meta-object code for
// tst_BillAudit's Q_OBJECT.
QTEST_GUILESS_MAIN(tst_BillAudit)
#include "tst_billaudit.moc"
