// The bill lists against a real server with the demo data: their captions,
// statements and columns, the date panel (the box, the pickers, the named
// periods, the default range that lists every date), the kinds the menus
// give, Enter opening or viewing the current bill in its window, Enter in a
// date picker, and deleting a whole bill from the other-income list.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/BillLists.h"
#include "client/bills/BillWindows.h"
#include "client/bills/ComDj.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

// One test object serves every slot, so the server, home folder, data module, rights and workspace
// are set up once in initTestCase; init then clears the recorded messages and answers, resets
// scripted dialogs and removes the settings file, so each slot starts from the seeded rows and the
// default date range.
class tst_BillLists : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase; the data module connects to its port and reads the rows seeded
    // there.
    ServerFixture m_server;
    // Serves as the client's home folder; writeDateSetting writes System/SystemSet.ini under it
    // and init deletes that file again.
    QTemporaryDir m_home;
    // Owned here; the rights, the workspace and every list built by shown() use it through
    // references or raw pointers, so it must outlive them.
    std::unique_ptr<TData> m_data;
    // Loaded from the server once; the workspace factory below hands it out without ever deleting
    // it.
    TSystemFunctionRight m_rights;
    TWorkspace m_workspace;
    // Installed as the message service: each message is recorded with text and caption, and
    // questions are answered from the answers list.
    RecordingMessageService m_messages;

    // A failing statement fails the current test and prints the SQL as the message.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }
    QVariant value(const QString &sql) { return serverValue(*m_data, sql); }

    // Builds a list of the given type on the shared data and rights and sets Mode before showing
    // it, since the kind decides caption and rows; processEvents lets pending events run before
    // the caller inspects the list.
    template<typename List>
    std::unique_ptr<List> shown(const QString &kind = QString())
    {
        auto list = std::make_unique<List>(*m_data, m_rights);
        // An empty kind leaves Mode unset, which kindsFromTheMenu uses to check that such a list
        // opens no rows.
        if (!kind.isEmpty())
            list->setProperty("Mode", kind);
        list->resize(900, 500);
        list->show();
        QCoreApplication::processEvents();
        return list;
    }
    // Walks ListDataSet from First to Eof and collects each DJBH in row order; it leaves the
    // cursor past the last row, so callers Locate a row before acting on the current one.
    static QStringList numbers(TfrmComJbzl &list)
    {
        QStringList found;
        DataSet *rows = list.ListDataSet;
        for (rows->First(); !rows->Eof(); rows->Next())
            found << rows->FieldByName(QStringLiteral("DJBH"))->AsString();
        return found;
    }
    // Collects only visible column titles in grid order, so the comparisons check what the user
    // sees and ignore hidden columns.
    static QStringList titles(TDBGridEh *grid)
    {
        QStringList found;
        for (int i = 0; i < grid->ColumnCount(); ++i)
            if (grid->Column(i)->Visible())
                found << grid->Column(i)->Title();
        return found;
    }
    // Must run before the list is built; it replaces the whole file with a CurrentWork section
    // holding ItemIndex, with CRLF line ends.
    void writeDateSetting(int itemIndex)
    {
        // The System folder does not exist yet in a fresh temporary home, and open() would fail
        // without it.
        QDir(m_home.path()).mkpath(QStringLiteral("System"));
        QFile file(QDir(m_home.path()).filePath(QStringLiteral("System/SystemSet.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[CurrentWork]\r\nItemIndex=%1\r\n").arg(itemIndex).toUtf8());
    }

private Q_SLOTS:
    // Order matters: the server must run before connectedData, rights need the data module, and
    // bill windows are registered on the workspace so that opening a row from a list finds its
    // window.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_rights.LoadSettings(*m_data);
        m_rights.SetDataModule(m_data.get());
        m_workspace.setData(m_data.get());
        // The shared_ptr has a no-op deleter, so the workspace never deletes the member m_rights.
        m_workspace.setSystemFunctionRightFactory(
            [this] { return std::shared_ptr<TSystemFunctionRight>(&m_rights, [](auto *) {}); });
        RegisterBillWindows(m_workspace);

        // Today's date in yyyy-MM-dd fills the #...# date literals so that the default range
        // (today to today) matches.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Both tables are emptied first, so every count below depends only on the rows inserted
        // here.
        exec(QStringLiteral("delete from CGSH"));
        exec(QStringLiteral("delete from CGSHZB"));
        const QString receipt = QStringLiteral(
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, FPLX, uFlag, NZK, YWY, JE, SFKFSID, "
            "ZHID) values (%1, '%2', #%3#, 1, 1, 1, %4, 1, '王芳', %5, 0, 0)");
        // CS-OLD is dated in the past and shows only without the date box; CS-TODAY and CS-AUDIT
        // are dated today, and only CS-AUDIT has uFlag 1. Today's range therefore lists two rows,
        // all dates three, and the draft tab the two uFlag 0 rows.
        exec(receipt.arg(801).arg("CS-OLD").arg("2020-05-06").arg(0).arg(10));
        exec(receipt.arg(802).arg("CS-TODAY").arg(today).arg(0).arg(20.5));
        exec(receipt.arg(803).arg("CS-AUDIT").arg(today).arg(1).arg(30));
        exec(QStringLiteral("delete from KCPD"));
        exec(QStringLiteral("delete from KCPDZB"));
        // The two count rows differ only in BillType, so a list whose Mode is KCPD or KCTZ shows
        // exactly one of them.
        const QString count = QStringLiteral("insert into KCPDZB (ID, DJBH, RQ, CKID, BillType, "
                                             "uFlag, JE) values (%1, '%2', #%3#, 1, '%4', 0, 0)");
        exec(count.arg(811).arg("PD-COUNT").arg(today).arg("KCPD"));
        exec(count.arg(812).arg("PD-ADJUST").arg(today).arg("KCTZ"));
        exec(QStringLiteral("delete from QTSR"));
        exec(QStringLiteral("delete from QTSRZB"));
        // SR-DRAFT (uFlag 0) gets two line rows with amounts 2 and 3, while SR-LEVEL2 (uFlag 2)
        // gets none; deleting uses the pair to check refusal and a full delete.
        const QString income = QStringLiteral("insert into QTSRZB (ID, DJBH, RQ, KHID, uFlag, JE) "
                                              "values (%1, '%2', #%3#, 1, %4, 5)");
        exec(income.arg(821).arg("SR-DRAFT").arg(today).arg(0));
        exec(income.arg(822).arg("SR-LEVEL2").arg(today).arg(2));
        exec(QStringLiteral("insert into QTSR (ZBID, HH, JE) values (821, 1, 2)"));
        exec(QStringLiteral("insert into QTSR (ZBID, HH, JE) values (821, 2, 3)"));
    }
    // Clearing answers matters because a leftover Yes or No would answer the next slot's question.
    void init()
    {
        m_messages.messages.clear();
        m_messages.answers.clear();
        ModalService::reset();
        QFile::remove(QDir(m_home.path()).filePath(QStringLiteral("System/SystemSet.ini")));
    }

    // Captions, visible column titles and the footer of each list.
    void listsAsTheyOpen()
    {
        auto purchases = shown<TfrmPurInWork>();
        QCOMPARE(purchases->objectName(), QStringLiteral("frmPurInWork"));
        QCOMPARE(purchases->windowTitle(), QStringLiteral("采购入库单总表"));
        QCOMPARE(titles(purchases->DBGrid1),
                 QStringList({"单号", "日期", "进货仓", "业务员", "总金额", "备注", "是否审核"}));
        QVERIFY(purchases->DBGrid1->ShowFooter());
        QVERIFY(!purchases->Panel1->isVisible()); // no search row
        QVERIFY(!purchases->aSearch->isEnabled());
        QVERIFY(!purchases->aDel->isVisible());
        // Ctrl+D is bound to DeleteKey; the deleting slot emits its activated signal directly.
        QCOMPARE(purchases->DeleteKey->key(), QKeySequence(Qt::CTRL | Qt::Key_D));

        auto transfers = shown<TfrmStockdbWork>();
        QCOMPARE(titles(transfers->DBGrid1),
                 QStringList({"单号", "日期", "调出仓", "调入仓", "总金额", "备注", "是否审核"}));
        auto expenses = shown<TfrmArapFykzWork>();
        QCOMPARE(expenses->windowTitle(), QStringLiteral("费用开支单总表"));
        QCOMPARE(titles(expenses->DBGrid1),
                 QStringList({"单号",
                              "日期",
                              "经办人",
                              "供应商名称",
                              "付款方式",
                              "付款来源",
                              "总金额",
                              "备注",
                              "是否审核"}));
        auto incomes = shown<TfrmArapQtsrWork>();
        QCOMPARE(
            titles(incomes->DBGrid1),
            QStringList(
                {"日期", "单号", "经办人", "客户名称", "收款账户", "总金额", "备注", "是否审核"}));
        // Both income rows are dated today, so the default range lists both of them.
        QCOMPARE(incomes->ListDataSet->RecordCount(), 2);
        QCOMPARE(purchases->ListDataSet->RecordCount(), 2); // today's
        // Opening four lists must raise no message; the joined texts become the failure text.
        QVERIFY2(m_messages.messages.isEmpty(), qPrintable(m_messages.texts().join('\n')));
    }

    // The box restricts the list to the pickers' range; unticked it lists
    // every date. The status tabs narrow it further.
    void dateBoxAndStatus()
    {
        auto list = shown<TfrmPurInWork>();
        QVERIFY(list->chkDate->isChecked());
        // Both pickers start on today, so the between clause below repeats one date for both ends.
        QCOMPARE(list->dtpBegin->date(), QDate::currentDate());
        QCOMPARE(numbers(*list), QStringList({"CS-AUDIT", "CS-TODAY"}));
        QVERIFY(list->ListDataSet->CommandText().contains(
            QStringLiteral("where 1=1 and Z.RQ between #%1# and #%1# order by Z.DJBH")
                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));

        // Triggering F2 unticks the box: the pickers and F4 are disabled and all three receipts
        // are listed.
        list->aViewMode->trigger(); // F2
        QVERIFY(!list->chkDate->isChecked());
        QVERIFY(!list->aViewMode->isChecked());
        QVERIFY(!list->dtpBegin->isEnabled());
        QVERIFY(!list->aSetViewMode->isEnabled());
        QCOMPARE(numbers(*list), QStringList({"CS-AUDIT", "CS-OLD", "CS-TODAY"}));
        // Tab index 1 keeps only the uFlag 0 receipts, so CS-AUDIT drops out; the index is set
        // back to 0 before the date step.
        list->TabStatus->setCurrentIndex(1); // 草稿
        QCOMPARE(numbers(*list), QStringList({"CS-OLD", "CS-TODAY"}));
        list->TabStatus->setCurrentIndex(0);

        // Ticking the box again re-checks aViewMode, enables the pickers and returns to today's
        // two rows.
        list->chkDate->click();
        QVERIFY(list->aViewMode->isChecked());
        QVERIFY(list->dtpEnd->isEnabled());
        QCOMPARE(numbers(*list), QStringList({"CS-AUDIT", "CS-TODAY"}));
    }

    // The default range "all dates" opens the list with the box unticked.
    void defaultRangeWithoutDates()
    {
        // The slot expects index 4 to be the range that opens with the box unticked and every date
        // listed.
        writeDateSetting(4);
        auto list = shown<TfrmPurInWork>();
        QVERIFY(!list->chkDate->isChecked());
        QVERIFY(!list->dtpBegin->isEnabled());
        QVERIFY(!list->aViewMode->isChecked());
        QCOMPARE(numbers(*list).size(), 3);
        list->chkDate->click();
        // Ticking the box falls back to today's range, which leaves two of the three receipts.
        QCOMPARE(numbers(*list).size(), 2);
    }

    // A named period sets both pickers and lists that range.
    void periodChosen()
    {
        auto list = shown<TfrmPurInWork>();
        // findText returns -1 when the text is missing, hence the check before using it.
        const int lastYear = list->cbbPeriod->findText(QStringLiteral("上年"));
        QVERIFY(lastYear >= 0);
        QCOMPARE(list->cbbPeriod->placeholderText(), QStringLiteral("时段"));
        list->cbbPeriod->setCurrentIndex(lastYear);
        // setCurrentIndex does not emit activated, which only user interaction does in Qt, so the
        // signal is emitted by hand.
        Q_EMIT list->cbbPeriod->activated(lastYear);
        // The pickers should span January 1 to December 31 of the year before the current one; no
        // seeded receipt falls in that range, so the list is expected to be empty.
        const int year = QDate::currentDate().year() - 1;
        QCOMPARE(list->dtpBegin->date(), QDate(year, 1, 1));
        QCOMPARE(list->dtpEnd->date(), QDate(year, 12, 31));
        QVERIFY(numbers(*list).isEmpty());
    }

    // The menu's mode is the kind: caption and rows follow it; without one
    // nothing is listed.
    void kindsFromTheMenu()
    {
        auto none = shown<TFrmPdWork>();
        // Without a Mode the list leaves its dataset closed.
        QVERIFY(!none->ListDataSet->Active());
        auto adjustments = shown<TFrmPdWork>(QStringLiteral("KCTZ"));
        QCOMPARE(adjustments->windowTitle(), QStringLiteral("库存调整单总表"));
        QCOMPARE(numbers(*adjustments), QStringList({"PD-ADJUST"}));
        // A new bill made from the adjustment list carries its kind.
        QString newKind;
        // The script reads BillType from the new bill's header set and rejects the dialog so exec
        // returns at once.
        ModalService::script([&](QDialog *dialog) {
            if (auto *bill = dialog->findChild<TfrmComDj *>())
                newKind = bill->HeaderSet()->FieldByName(QStringLiteral("BillType"))->AsString();
            dialog->reject();
            return int(QDialog::Rejected);
        });
        // The close asks whether to save, and answering No keeps the new bill off the server,
        // which the count of 2 then checks.
        m_messages.answers = {Button::No}; // not saved when it closes
        adjustments->aNewExecute();
        // A pending count of 0 shows the scripted dialog was actually shown and handled.
        QCOMPARE(ModalService::pending(), 0);
        QCOMPARE(newKind, QStringLiteral("KCTZ"));
        QCOMPARE(value(QStringLiteral("select count(*) from KCPDZB")).toInt(), 2);
        // Changing Mode on an open list retitles it and reloads its rows for the new kind.
        adjustments->setProperty("Mode", QStringLiteral("KCPD"));
        QCOMPARE(adjustments->windowTitle(), QStringLiteral("库存盘点单总表"));
        QCOMPARE(numbers(*adjustments), QStringList({"PD-COUNT"}));
        auto transfers = shown<TfrmStockdbWork>(QStringLiteral("CKDB"));
        QCOMPARE(transfers->windowTitle(), QStringLiteral("仓库调拨单总表"));
        QVERIFY(transfers->ListDataSet->Active());
    }

    // Enter belongs to 打开 while it is enabled, to 查看 otherwise; a row
    // activated opens the bill window on the list's current row in that mode.
    void enterOpensOrViews_data()
    {
        QTest::addColumn<bool>("modifyAllowed");
        QTest::addColumn<QString>("mode");
        QTest::newRow("打开") << true << "M";
        QTest::newRow("查看") << false << "V";
    }
    void enterOpensOrViews()
    {
        QFETCH(bool, modifyAllowed);
        QFETCH(QString, mode);
        auto list = shown<TfrmPurInWork>();
        if (!modifyAllowed) {
            // Setting tag 1 on aModify and rerunning SetButton is expected to disable 打开, so Enter
            // moves to 查看.
            TfrmComJbzl::SetTag(list->aModify, 1);
            list->SetButton();
        }
        // Exactly one of the two actions holds the Enter shortcut, depending on the row.
        QCOMPARE(list->aModify->shortcut().isEmpty(), !modifyAllowed);
        QCOMPARE(list->aView->shortcut().isEmpty(), modifyAllowed);
        // Locate makes CS-TODAY current, so the window opened below must show that bill.
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("DJBH"), QStringLiteral("CS-TODAY")));
        QString seenMode;
        QString seenNumber;
        ModalService::script([&](QDialog *dialog) {
            auto *bill = dialog->findChild<TfrmComDj *>();
            if (bill) {
                seenMode = bill->FMode;
                seenNumber = bill->DBEditBillNo->text();
            }
            dialog->reject();
            return int(QDialog::Rejected);
        });
        list->DBGrid1->setFocus();
        // rowActivated is emitted as Enter on the grid would, and the bill opens in M or V as the
        // row expects.
        Q_EMIT list->DBGrid1->rowActivated();
        QCOMPARE(ModalService::pending(), 0);
        QCOMPARE(seenMode, mode);
        QCOMPARE(seenNumber, QStringLiteral("CS-TODAY"));
        // After the window closes, the list is still on the same row.
        QCOMPARE(list->ListDataSet->FieldByName(QStringLiteral("DJBH"))->AsString(),
                 QStringLiteral("CS-TODAY"));
        QVERIFY(m_messages.messages.isEmpty());
    }

    // Enter in a date picker reopens the list and opens no bill.
    void enterInDatePicker()
    {
        auto list = shown<TfrmPurInWork>();
        // The window must be active for the picker to take focus.
        list->activateWindow();
        // F4 first moves focus to the begin picker and then to the end picker; while a picker has
        // focus, aModify holds no shortcut, so Enter cannot open a bill.
        list->aSetViewMode->trigger(); // F4
        QVERIFY(list->dtpBegin->hasFocus());
        QVERIFY(list->aModify->shortcut().isEmpty());
        list->aSetViewMode->trigger();
        QVERIFY(list->dtpEnd->hasFocus());
        QCoreApplication::processEvents();
        QVERIFY(list->aModify->shortcut().isEmpty());
        // A begin date in 2020 with the end still today covers CS-OLD, so all three receipts come
        // back.
        list->dtpBegin->setDate(QDate(2020, 1, 1));
        QTest::keyClick(list->dtpEnd, Qt::Key_Return);
        QCOMPARE(numbers(*list), QStringList({"CS-AUDIT", "CS-OLD", "CS-TODAY"}));
        // Focus goes back to the grid or one of its children, and Enter is bound to 打开 again.
        QVERIFY(list->DBGrid1->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == list->DBGrid1);
        QCOMPARE(list->aModify->shortcut(), QKeySequence(Qt::Key_Return));
        QVERIFY(ModalService::shown().isEmpty());
    }

    void screenshot()
    {
        // The slot is skipped unless the variable names a folder; it saves the list, with every
        // date listed, as purinwork.png there.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        auto list = shown<TfrmPurInWork>();
        list->aViewMode->trigger();
        QApplication::processEvents();
        QVERIFY(list->grab().save(QDir(folder).filePath(QStringLiteral("purinwork.png"))));
    }

    // Deleting: refused for lists without table names and for audited
    // bills; otherwise asked, and lines and header go on the server while
    // the list keeps no change to send again.
    void deleting()
    {
        auto purchases = shown<TfrmPurInWork>();
        QVERIFY(purchases->ListDataSet->Locate(QStringLiteral("DJBH"), QStringLiteral("CS-TODAY")));
        // The purchase list has no header table name, so the delete is refused and receipt 802
        // stays.
        Q_EMIT purchases->DeleteKey->activated();
        QCOMPARE(m_messages.texts(), QStringList({"没有设置主表表名，不能删除！"}));
        QCOMPARE(value(QStringLiteral("select count(*) from CGSHZB where ID = 802")).toInt(), 1);

        auto incomes = shown<TfrmArapQtsrWork>();
        m_messages.messages.clear();
        QVERIFY(incomes->ListDataSet->Locate(QStringLiteral("DJBH"), QStringLiteral("SR-LEVEL2")));
        // SR-LEVEL2 has uFlag 2, and the list refuses it with the audited message before asking
        // anything.
        incomes->aDelExecute();
        QCOMPARE(m_messages.texts(), QStringList({"本单据已经审核,不能删除。请反审后再删除单据"}));

        m_messages.messages.clear();
        QVERIFY(incomes->ListDataSet->Locate(QStringLiteral("DJBH"), QStringLiteral("SR-DRAFT")));
        // Answering No means the question is asked under the caption 确认 and both line rows remain.
        m_messages.answers = {Button::No};
        incomes->aDelExecute();
        QCOMPARE(m_messages.texts(), QStringList({"确实要删除吗？"}));
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("确认"));
        QCOMPARE(value(QStringLiteral("select count(*) from QTSR where ZBID = 821")).toInt(), 2);

        // Answering Yes removes the lines and then the header on the server; ChangeCount 0 shows
        // the list holds no delete to send again.
        m_messages.answers = {Button::Yes};
        incomes->aDelExecute();
        QCOMPARE(value(QStringLiteral("select count(*) from QTSR where ZBID = 821")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("select count(*) from QTSRZB where ID = 821")).toInt(), 0);
        QCOMPARE(numbers(*incomes), QStringList({"SR-LEVEL2"}));
        QCOMPARE(incomes->ListDataSet->ChangeCount(), 0);
    }
};

// QTEST_MAIN builds a QApplication, which the widget lists need, and runs every slot.
QTEST_MAIN(tst_BillLists)
#include "tst_billlists.moc"
