// What the generic bill window does by kind and by user, against a real
// server with the demo data: small test kinds named as the sales delivery,
// the requisition, the retail sale and the stock count take the line price
// their rules give (price levels, the moving average, the book quantity);
// the company's item attributes become columns after the size; and the
// actions and the audit button follow the user's rights, the bill's audit
// level and the view mode.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/ComDj.h"
#include "client/bills/PurIn.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A bill kind as small as a kind can be: its component name and caption,
// its two datasets and its tables.
class TestKind : public TfrmComDj
{
public:
    // The object name chosen here decides which kind's rules the window follows, as the linePrices
    // rows show. The seven grid columns are added in a fixed order: code, name, size, unit,
    // quantity, price and amount.
    TestKind(TData &data,
             TSystemFunctionRight &rights,
             const QString &name,
             const QString &caption,
             const QString &headerSet,
             const QString &lineSet,
             const QString &headerTable)
        : TfrmComDj(data, rights)
        , m_headerSet(headerSet)
        , m_lineSet(lineSet)
        , m_headerTable(headerTable)
    {
        setObjectName(name);
        setWindowTitle(caption);
        for (const char *field : {"aBH", "aPM", "aGG", "aDW", "SL", "DJ", "cJE"})
            DBGrid1->AddColumn(QString::fromLatin1(field));
    }

    void FormShow() override
    {
        // The data sources are named "s" plus the dataset name, for example "sXskdzb".
        SetHeaderSource(Data().dataSource(QLatin1Char('s') + m_headerSet));
        SetDetailSource(Data().dataSource(QLatin1Char('s') + m_lineSet));
        // All these are set before the base FormShow runs, because the base class reads them
        // there.
        strZbTable = m_headerTable;
        // The line table is the header table without its last two characters, for example "XSKDZB"
        // gives "XSKD".
        strMxDetailTables = m_headerTable.chopped(2);
        FObjectName = QStringLiteral("mnuTest");
        strMxSequenceField = QStringLiteral("HH");
        TfrmComDj::FormShow();
    }

    // The save proper, as the save sequence answers it.
    bool saveAnswer = false;
    // Counts the calls to SaveBill, so a test can check the save ran exactly once.
    int saves = 0;
    bool SaveBill() override
    {
        ++saves;
        // The base result is combined with saveAnswer, so saveAnswer true makes the save count as
        // done even when the base save stops.
        return TfrmComDj::SaveBill() || saveAnswer;
    }

private:
    QString m_headerSet, m_lineSet, m_headerTable;
};

} // namespace

class tst_BillKinds : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    // Rights of the SYS user, signed in once in initTestCase.
    TSystemFunctionRight m_rights;
    // Records each message shown and answers questions from its answers queue.
    RecordingMessageService m_messages;

    // On failure QVERIFY2 records the SQL text and returns from exec only. The calling test goes
    // on, but it is already marked as failed.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    // Sets the five HP_SX captions from the list. A missing entry is taken as an empty QString, so
    // {"颜色", "", "", "重量"} names only attributes 1 and 4. The settings are then reloaded so that
    // windows see the new captions.
    void setAttributes(const QStringList &captions)
    {
        QStringList sets;
        for (int n = 1; n <= 5; ++n)
            sets << QStringLiteral("HP_SX%1 = %2").arg(n).arg(QuotedSql(captions.value(n - 1)));
        exec(QStringLiteral("update CompanyInfo set ") + sets.join(QLatin1Char(',')));
        m_rights.LoadSettings(*m_data);
    }

    void openShared(const QString &name)
    {
        // Reopens the shared dataset with the provider's own statement, dropping any command text
        // left by an earlier test.
        DataSet *dataSet = m_data->dataSet(name);
        dataSet->Close();
        dataSet->SetCommandText(QString());
        dataSet->Open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // The recording message service and scripted dialogs are installed before any window is
        // created, so no real dialog blocks the run.
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        signInAsSys(m_rights, *m_data, QStringLiteral("SYS"));
        m_rights.LoadSettings(*m_data);
        m_rights.LoadRights(*m_data);
        // Two receipts of item 0001 into warehouse 1 yesterday: 10 at 5 and 10 at 7.
        for (const char *price : {"5", "7"})
            exec(QStringLiteral("insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, "
                                "DJ, CBDJ, CKID) values (#%1#, 'CS', 1, 'T', 1, 1, 10, %2, %2, 1)")
                     .arg(m_data->GetServerDate().date().addDays(-1).toString(u"yyyy-MM-dd"),
                          QString::fromLatin1(price)));
        // Item ID 2 is given HPHSFSID 2. The rows for item 0002 depend on this to differ from item
        // 0001.
        exec(QStringLiteral("update HP set HPHSFSID = 2 where ID = 2"));
    }
    void cleanupTestCase()
    {
        // The data module is released before the services are uninstalled.
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        m_messages.clear();
        ModalService::reset();
    }
    // Fails any test that opened a dialog the script did not expect.
    void cleanup() { QCOMPARE(ModalService::unexpected(), QStringList()); }

    // Worked numbers from the two receipts: (10×5 + 10×7) / 20 = 6, the requisition price and the
    // expected CBDJ for 0001. The book quantity KCSL is 10 + 10 = 20.
    void linePrices_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("headerSet");
        QTest::addColumn<QString>("lineSet");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("level"); // the header's PriceLevel, where it has one
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("otherField"); // CBDJ or KCSL, when checked
        QTest::addColumn<double>("other");
        const QString sales = QStringLiteral("frmSalOunt");
        QTest::newRow("delivery, VIP price") << sales << "销售出库单"
                                             << "Xskdzb"
                                             << "Xskd"
                                             << "XSKDZB"
                                             << "VIP价"
                                             << "0001" << 8.0 << "CBDJ" << 6.0;
        QTest::newRow("delivery, member price") << sales << "销售出库单"
                                                << "Xskdzb"
                                                << "Xskd"
                                                << "XSKDZB"
                                                << "会员价"
                                                << "0001" << 8.5 << "" << 0.0;
        QTest::newRow("delivery, retail price") << sales << "销售出库单"
                                                << "Xskdzb"
                                                << "Xskd"
                                                << "XSKDZB"
                                                << "零售价"
                                                << "0001" << 8.9 << "" << 0.0;
        QTest::newRow("delivery, another level keeps wholesale") << sales << "销售出库单"
                                                                 << "Xskdzb"
                                                                 << "Xskd"
                                                                 << "XSKDZB"
                                                                 << "批发价"
                                                                 << "0002" << 9.0 << "CBDJ" << 7.5;
        QTest::newRow("retail sale ends with the retail price") << "frmLsOut"
                                                                << "零售单"
                                                                << "Lskdzb"
                                                                << "Lskd"
                                                                << "LSKDZB"
                                                                << "VIP价"
                                                                << "0001" << 8.9 << "CBDJ" << 6.0;
        QTest::newRow("requisition, moving average") << "frmStockLl"
                                                     << "领料单"
                                                     << "Llzb"
                                                     << "Ll"
                                                     << "LLZB"
                                                     << ""
                                                     << "0001" << 6.0 << "" << 0.0;
        QTest::newRow("requisition, other costing keeps the purchase price")
            << "frmStockLl"
            << "领料单"
            << "Llzb"
            << "Ll"
            << "LLZB"
            << ""
            << "0002" << 7.5 << "" << 0.0;
        QTest::newRow("stock count: the book quantity") << "Frmpd"
                                                        << "盘点单"
                                                        << "Kcpdzb"
                                                        << "Kcpd"
                                                        << "KCPDZB"
                                                        << ""
                                                        << "0001" << 6.2 << "KCSL" << 20.0;
    }
    void linePrices()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, headerSet);
        QFETCH(QString, lineSet);
        QFETCH(QString, table);
        QFETCH(QString, level);
        QFETCH(QString, code);
        QFETCH(double, price);
        QFETCH(QString, otherField);
        QFETCH(double, other);
        // Both the header table and its line table are emptied, so the window starts with no
        // stored bill.
        exec(QStringLiteral("delete from %1").arg(table));
        exec(QStringLiteral("delete from %1").arg(table.chopped(2)));
        openShared(headerSet);
        m_data->dataSet(lineSet)->SetCommandText(QString());
        TestKind window(*m_data, m_rights, kind, caption, headerSet, lineSet, table);
        window.FMode = QStringLiteral("A");
        window.show();
        QCOMPARE(m_messages.texts(), QStringList());
        DataSet *header = m_data->dataSet(headerSet);
        DataSet *lines = m_data->dataSet(lineSet);
        // In mode "A" the window opens the header in Insert, ready for a new bill.
        QCOMPARE(header->State(), DataSetState::Insert);
        header->FieldByName(QStringLiteral("CKID"))->SetValue(1);
        // Some headers have no PriceLevel field, for example Llzb. There FindField returns null
        // and the level is skipped.
        if (Field *priceLevel = header->FindField(QStringLiteral("PriceLevel")))
            priceLevel->SetAsString(level);
        lines->First();
        lines->Edit();
        // Typing the code runs the item lookup that fills the price, and no message may appear
        // while it does.
        lines->FieldByName(QStringLiteral("aBH"))->SetText(code);
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(lines->FieldByName(QStringLiteral("DJ"))->AsFloat(), price);
        if (!otherField.isEmpty())
            QCOMPARE(lines->FieldByName(otherField)->AsFloat(), other);
        // The header is closed after FormClose, so the next row opens it afresh.
        window.FormClose();
        header->Close();
    }

    // Closing an unsaved new bill asks "保存单据吗?", and Yes runs the save. The base save always stops
    // on the blank lines, so saveAnswer alone decides the result.
    void saveQuestionYes_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved: the window closes") << true;
        QTest::newRow("the save stopped: the window stays") << false;
    }
    void saveQuestionYes()
    {
        QFETCH(bool, saved);
        exec(QStringLiteral("delete from LLZB"));
        openShared(QStringLiteral("Llzb"));
        m_data->dataSet(QStringLiteral("Ll"))->SetCommandText(QString());
        TestKind window(*m_data,
                        m_rights,
                        QStringLiteral("frmStockLl"),
                        QStringLiteral("领料单"),
                        QStringLiteral("Llzb"),
                        QStringLiteral("Ll"),
                        QStringLiteral("LLZB"));
        window.FMode = QStringLiteral("A");
        window.saveAnswer = saved;
        window.show();
        QVERIFY(window.FCanSave());
        m_messages.answers << MessageService::Button::Yes;
        // close() is accepted only when the save counts as done.
        QCOMPARE(window.close(), saved);
        // the save sequence itself finds only blank lines
        QCOMPARE(m_messages.texts(),
                 QStringList(
                     {QStringLiteral("保存单据吗?"), QStringLiteral("单据明细为空，不能保存！")}));
        QCOMPARE(window.saves, 1);
        QCOMPARE(window.isVisible(), !saved);
        if (saved) {
            // A done save switches the window to mode "M" and leaves nothing to save.
            QCOMPARE(window.FMode, QStringLiteral("M"));
            QVERIFY(!window.FCanSave());
        } else {
            // The question comes again when the window closes, and No lets it close without
            // saving.
            m_messages.answers << MessageService::Button::No;
            QVERIFY(window.close());
        }
        // Drops the unsent header so that no pending insert carries into the next test.
        m_data->dataSet(QStringLiteral("Llzb"))->CancelUpdates();
        m_data->dataSet(QStringLiteral("Llzb"))->Close();
    }

    // Leaving the help field empty in add mode must open its lookup once. A filled field, or the
    // view mode, opens none.
    void helpFieldReopensItsLookup_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("opened");
        QTest::newRow("left empty") << "A"
                                    << "" << 1;
        QTest::newRow("left filled") << "A"
                                     << "0001" << 0;
        QTest::newRow("view mode") << "V"
                                   << "" << 0;
    }
    void helpFieldReopensItsLookup()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(int, opened);
        exec(QStringLiteral("delete from CGSHZB"));
        exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, uFlag, NZK) values "
                            "(2026110001, 'CS2026110001', #2026-11-02#, 1, 1, 0, 1)"));
        openShared(QStringLiteral("Cgshzb"));
        m_data->dataSet(QStringLiteral("Cgsh"))->SetCommandText(QString());
        TestKind window(*m_data,
                        m_rights,
                        QStringLiteral("frmPurIn"),
                        QStringLiteral("采购入库单"),
                        QStringLiteral("Cgshzb"),
                        QStringLiteral("Cgsh"),
                        QStringLiteral("CGSHZB"));
        // A button edit bound to aGYSBH, and a second edit that takes the focus away from it.
        auto *code = new DBButtonEdit(window.Panel3);
        code->SetDataField(QStringLiteral("aGYSBH"));
        code->SetDataSource(m_data->dataSource(QStringLiteral("sCgshzb")));
        auto *other = new DBEdit(window.Panel3);
        window.Panel3->layout()->addWidget(code);
        window.Panel3->layout()->addWidget(other);
        // Set after construction and before the window is shown.
        window.strZbHelpFields = QStringLiteral("aGYSBH");
        int lookups = 0;
        connect(code, &DBButtonEdit::buttonClicked, this, [&] { ++lookups; });
        window.FMode = mode;
        window.show();
        // Focus changes are only delivered to an active window, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        code->setFocus();
        code->setText(text);
        // Moving the focus away is what leaves the help field.
        other->setFocus();
        // Lets the queued focus handling run before the lookups are counted.
        QCoreApplication::processEvents();
        QCOMPARE(lookups, opened);
        // No answers the save question that closing asks.
        m_messages.answers << MessageService::Button::No;
        window.close();
        m_data->dataSet(QStringLiteral("Cgshzb"))->Close();
    }

    // Captions are set for attributes 1 and 4 only. Their columns are expected right after aGG and
    // before aDW, and attributes with no caption get no column.
    void attributeColumns()
    {
        setAttributes({QStringLiteral("颜色"), QString(), QString(), QStringLiteral("重量")});
        exec(QStringLiteral("update HP set SX1 = '红', SX4 = 2.5 where ID = 1"));
        exec(QStringLiteral("delete from CGSHZB"));
        openShared(QStringLiteral("Cgshzb"));
        TfrmPurIn window(*m_data, m_rights);
        window.FMode = QStringLiteral("A");
        window.show();
        TDBGridEh *grid = window.DBGrid1;
        QCOMPARE(grid->Column(2)->FieldName(), QStringLiteral("aGG"));
        QCOMPARE(grid->Column(3)->FieldName(), QStringLiteral("SX1"));
        QCOMPARE(grid->Column(3)->Title(), QStringLiteral("颜色"));
        QCOMPARE(grid->Column(3)->Width(), 130);
        QCOMPARE(grid->Column(4)->FieldName(), QStringLiteral("SX4"));
        QCOMPARE(grid->Column(4)->Title(), QStringLiteral("重量"));
        QCOMPARE(grid->Column(4)->Width(), 40);
        QCOMPARE(grid->Column(5)->FieldName(), QStringLiteral("aDW"));
        DataSet *lines = m_data->dataSet(QStringLiteral("Cgsh"));
        lines->First();
        lines->Edit();
        // Entering item 0001 fills SX1 and SX4 from the HP row of ID 1.
        lines->FieldByName(QStringLiteral("aBH"))->SetText(QStringLiteral("0001"));
        QCOMPARE(lines->FieldByName(QStringLiteral("SX1"))->AsString(), QStringLiteral("红"));
        QCOMPARE(lines->FieldByName(QStringLiteral("SX4"))->AsFloat(), 2.5);
        window.FormClose();
        // Restores the captions and the item's attributes for the later tests.
        setAttributes({});
        exec(QStringLiteral("update HP set SX1 = null, SX4 = null where ID = 1"));
    }

    void states_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("mode");
        // 新增 删除 审核 反审 打印 增行 editable, as 0/1
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("auditText");
        QTest::addColumn<QString>("status");
        // Worked example: rights "Insert,Print" on a draft in mode "M" give "1000101". That is 新增
        // on, 删除 审核 反审 off, 打印 on, 增行 off, and the bill editable.
        QTest::newRow("Insert,Print") << "Insert,Print" << 1 << 0 << "M"
                                      << "1000101"
                                      << "审核"
                                      << "草稿";
        QTest::newRow("every item") << "Insert,Delete,Auditing,UnAudit,Print" << 1 << 0 << "M"
                                    << "1110111"
                                    << "审核"
                                    << "草稿";
        QTest::newRow("three levels, draft") << "Auditing,Auditing2,Auditing3" << 3 << 0 << "M"
                                             << "0010001"
                                             << "一审"
                                             << "草稿";
        // With three levels and level 1 reached, the audit button reads "二审".
        QTest::newRow("three levels, after the first")
            << "Auditing,Auditing2,Auditing3" << 3 << 1 << "M"
            << "0010000"
            << "二审"
            << "草稿";
        QTest::newRow("three levels, done")
            << "Auditing,Auditing2,Auditing3,UnAudit" << 3 << 3 << "M"
            << "0001000"
            << "三审"
            << "已审核";
        // At level 9 of 10 the Auditing right alone does not enable the tenth audit, but UnAudit
        // is enabled. The tenth level is shown as "0审".
        QTest::newRow("ten levels, the tenth not granted") << "Auditing,UnAudit" << 10 << 9 << "M"
                                                           << "0001000"
                                                           << "0审"
                                                           << "草稿";
        QTest::newRow("ten levels, the tenth granted") << "Auditing10" << 10 << 9 << "M"
                                                       << "0010000"
                                                       << "0审"
                                                       << "草稿";
        QTest::newRow("view") << "Insert,Delete,Auditing,UnAudit,Print" << 1 << 0 << "V"
                              << "0000100"
                              << "审核"
                              << "草稿";
    }
    void states()
    {
        QFETCH(QString, items);
        QFETCH(int, levels);
        QFETCH(int, flag);
        QFETCH(QString, mode);
        QFETCH(QString, enabled);
        QFETCH(QString, auditText);
        QFETCH(QString, status);
        // The group 77 rights row is replaced for each data row, so only that row's items apply.
        exec(QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = 77"));
        exec(QStringLiteral("insert into Sys_GroupFuncRight values('VX',77,'0201','mnuCgsh','%1',"
                            "'2026-01-01')")
                 .arg(items));
        // Sets the number of audit levels for this row; it is set back to 1 at the end.
        exec(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels));
        exec(QStringLiteral("delete from CGSHZB"));
        exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, uFlag, NZK) values "
                            "(2026110001, 'CS2026110001', #2026-11-02#, 1, 1, %1, 1)")
                 .arg(flag));
        // A separate user in group 77 rather than SYS, so that the rights row decides what is
        // enabled.
        TSystemFunctionRight user;
        user.SetUser(QStringLiteral("7"),
                     QStringLiteral("U7"),
                     QStringLiteral("张三"),
                     QString(),
                     QStringLiteral("(77)"));
        // The data module is given before LoadSettings, which loads from it.
        user.SetDataModule(m_data.get());
        user.LoadSettings(*m_data);
        openShared(QStringLiteral("Cgshzb"));
        TfrmPurIn window(*m_data, user);
        window.FMode = mode;
        window.show();
        QCOMPARE(m_messages.texts(), QStringList());
        QString got;
        // Builds the 0/1 string in the same order as the data column's comment.
        for (const QAction *action : {window.aNew,
                                      window.aDel,
                                      window.aAudit,
                                      window.aUnAudit,
                                      window.aPrint,
                                      window.aInsert})
            got += action->isEnabled() ? u'1' : u'0';
        // Editable means Panel3 is enabled and the grid is not read-only.
        got += window.Panel3->isEnabled() && !window.DBGrid1->ReadOnly() ? u'1' : u'0';
        QCOMPARE(got, enabled);
        QCOMPARE(window.aAudit->text(), auditText);
        QCOMPARE(window.btnAudit->text(), auditText);
        QCOMPARE(window.pStatus->text(), status);
        QCOMPARE(window.btnOther->isEnabled(), mode != u"V");
        window.FormClose();
        exec(QStringLiteral("update CompanyInfo set fAuditNum = 1"));
    }
};

QTEST_MAIN(tst_BillKinds)
#include "tst_billkinds.moc"
