// The bill opener against a real server with the demo data: names and IDs it
// refuses, a purchase receipt opened alone in its window, a name that only
// reloads a dataset, and the bank voucher.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/BankVoucher.h"
#include "client/bills/BillOpener.h"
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
#include "client/workspace/BillOpening.h"
#include "client/workspace/Workspace.h"

#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// One object serves every slot: initTestCase starts the server, connects, registers the bill
// windows and inserts the rows each slot opens by ID; init clears recorded messages and scripted
// dialogs. The answers list is never set here, since no slot expects a question.
class tst_BillOpener : public QObject
{
    Q_OBJECT
private:
    // Started once; every connection and every bill opened goes to this server.
    ServerFixture m_server;
    QTemporaryDir m_home;
    // Owned here; the rights and workspace only hold pointers to it.
    std::unique_ptr<TData> m_data;
    // Handed out by the workspace factory with a no-op deleter, so the workspace never frees it.
    TSystemFunctionRight m_rights;
    TWorkspace m_workspace;
    // Records every message BillOpening shows; each slot checks its texts, caption and icon.
    RecordingMessageService m_messages;

    // A failing insert fails the current test with the SQL as the message.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

private Q_SLOTS:
    // The server must be running before connectedData, and RegisterBillWindows must run before
    // BillOpening::Open can find a window for a kind.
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
        m_workspace.setSystemFunctionRightFactory(
            [this] { return std::shared_ptr<TSystemFunctionRight>(&m_rights, [](auto *) {}); });
        RegisterBillWindows(m_workspace);
        // Receipts 901 and 902 differ only in ID and number; CGLX 1 is what the slot expects to
        // show as 现款 in aCGLX.
        const QString receipt = QStringLiteral(
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, FPLX, CGLX, uFlag, NZK, YWY, JE, "
            "SFKFSID, ZHID) values (%1, '%2', #2026-11-02#, 1, 1, 1, 1, 0, 1, '王芳', 12, 0, 0)");
        exec(receipt.arg(901).arg(QStringLiteral("CS-OPEN-1")));
        exec(receipt.arg(902).arg(QStringLiteral("CS-OPEN-2")));
        // The count rows differ in BillType, so the kind names can pick KCPD (931) or KCTZ (932);
        // 933 and 934 back the requisition and return rows.
        const QString count = QStringLiteral(
            "insert into KCPDZB (ID, DJBH, RQ, CKID, BillType, "
            "uFlag, JE) values (%1, '%2', #2026-11-03#, 1, '%3', 0, 0)");
        exec(count.arg(931).arg(QStringLiteral("PD-OPEN-1"), QStringLiteral("KCPD")));
        exec(count.arg(932).arg(QStringLiteral("PD-OPEN-2"), QStringLiteral("KCTZ")));
        exec(QStringLiteral("insert into LLZB (ID, DJBH, RQ, CKID, uFlag, JE) values (933, "
                            "'LL-OPEN-1', #2026-11-04#, 1, 0, 0)"));
        exec(QStringLiteral("insert into TLZB (ID, DJBH, RQ, CKID, uFlag, JE) values (934, "
                            "'TL-OPEN-1', #2026-11-04#, 1, 0, 0)"));
        // Voucher 77 carries the amount 12345.5, which the bankVoucher slot expects shown as
        // 12,345.50.
        exec(QStringLiteral("insert into YHCKQK (ID, RQ, JSR, ZCZHID, ZRZHID, PH, JE, BZ) values "
                            "(77, #2026-10-09#, '李会计', 1, 2, 'P-1', 12345.5, '存现')"));
    }
    void init()
    {
        m_messages.messages.clear();
        ModalService::reset();
    }

    // Each row must be refused: an empty kind, a kind not registered, and IDs that are zero,
    // negative, not purely digits, or too large for 64 bits.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::newRow("no kind") << ""
                                 << "901";
        QTest::newRow("unknown kind") << "采购发票"
                                      << "901";
        QTest::newRow("zero") << "采购入库"
                              << "0";
        QTest::newRow("negative") << "采购入库"
                                  << "-3";
        QTest::newRow("not a number") << "采购入库"
                                      << "901 or 1=1";
        QTest::newRow("beyond 64 bits") << "采购入库"
                                        << "99999999999999999999";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        // Every refusal returns false with the same warning text, caption and icon, and shows no
        // dialog.
        QVERIFY(!BillOpening::Open(kind, id));
        QCOMPARE(m_messages.texts(), QStringList({"不能打开此单据。"}));
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("操作失败"));
        QCOMPARE(m_messages.messages.first().icon, MessageService::Icon::Warning);
        QVERIFY(ModalService::shown().isEmpty());
    }

    // A purchase receipt opens editable in its window with only that bill
    // in its header dataset; a list showing that dataset meanwhile gets its
    // own bills back afterwards.
    void purchaseReceiptEditable()
    {
        QString mode;
        QString number;
        bool toolbar = false;
        // navigate starts true and is overwritten from FNoNavigate only when a bill window is
        // found.
        bool navigate = true;
        // The purchase receipt list shows the same dataset meanwhile.
        DataSet *header = m_data->dataSet(QStringLiteral("Cgshzb"));
        header->Close();
        header->SetCommandText(QStringLiteral("select * from CGSHZB where ID in (901, 902)"));
        header->Open();
        int whileOpen = 0;
        QString kindText;
        DataSet *seen = header;
        // Inside the dialog the shared dataset must hold only the opened bill, so RecordCount
        // reads 1.
        ModalService::script([&, seen](QDialog *dialog) {
            whileOpen = seen->RecordCount();
            kindText = seen->FieldByName(QStringLiteral("aCGLX"))->AsString();
            if (auto *bill = dialog->findChild<TfrmComDj *>()) {
                mode = bill->FMode;
                number = bill->DBEditBillNo->text();
                toolbar = bill->ToolBar1->isEnabled();
                navigate = !bill->FNoNavigate;
            }
            dialog->reject();
            return int(QDialog::Rejected);
        });
        // 挂帐采购 opens receipt 902 for change, with the toolbar enabled and navigation allowed.
        QVERIFY(BillOpening::Open(QStringLiteral("挂帐采购"), QStringLiteral("902")));
        QCOMPARE(ModalService::pending(), 0);
        QCOMPARE(number, QStringLiteral("CS-OPEN-2"));
        QCOMPARE(mode, QStringLiteral("M"));
        QVERIFY(toolbar);
        QVERIFY(navigate);
        QCOMPARE(whileOpen, 1);
        QCOMPARE(kindText, QStringLiteral("现款"));
        // Afterwards the list's statement is back with all its bills.
        QCOMPARE(header->RecordCount(), 2);
        QVERIFY(m_messages.messages.isEmpty());
    }

    // The stock count opens by the kind its name gives: "盘点单" with the book
    // quantity, "库存调整单" without; the requisition opens for change, the
    // material return read-only.
    void windowsByKindName_data()
    {
        // The caption column is left empty where the caption is not checked; bookQuantity says
        // whether the KCSL column is visible.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("bookQuantity");
        QTest::newRow("盘亏盘盈") << "盘亏盘盈"
                                  << "931"
                                  << "盘点单"
                                  << "M" << true;
        QTest::newRow("库存盘点") << "库存盘点"
                                  << "931"
                                  << "盘点单"
                                  << "M" << true;
        QTest::newRow("库存调整") << "库存调整"
                                  << "932"
                                  << "库存调整单"
                                  << "M" << false;
        QTest::newRow("领料") << "领料"
                              << "933"
                              << ""
                              << "M" << false;
        QTest::newRow("退料") << "退料"
                              << "934"
                              << ""
                              << "V" << false;
    }
    void windowsByKindName()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, caption);
        QFETCH(QString, mode);
        QFETCH(bool, bookQuantity);
        QString seenCaption;
        QString seenMode;
        bool seenBook = false;
        bool toolbar = false;
        ModalService::script([&](QDialog *dialog) {
            if (auto *bill = dialog->findChild<TfrmComDj *>()) {
                seenCaption = bill->windowTitle();
                seenMode = bill->FMode;
                toolbar = bill->ToolBar1->isEnabled();
                // ColumnByFieldName may return null, in which case seenBook stays false.
                GridColumn *book = bill->DBGrid1->ColumnByFieldName(QStringLiteral("KCSL"));
                seenBook = book && book->Visible();
            }
            dialog->reject();
            return int(QDialog::Rejected);
        });
        QVERIFY(BillOpening::Open(kind, id));
        QCOMPARE(ModalService::pending(), 0);
        QVERIFY2(m_messages.messages.isEmpty(), qPrintable(m_messages.texts().join('\n')));
        if (!caption.isEmpty())
            QCOMPARE(seenCaption, caption);
        QCOMPARE(seenMode, mode);
        // The toolbar is only checked for bills opened in M mode.
        if (mode == QLatin1String("M"))
            QVERIFY(toolbar);
        QCOMPARE(seenBook, bookQuantity);
    }

    // A settlement-process name reloads its dataset and opens no window.
    void datasetOnly()
    {
        // 采购付款过程 with 901 reloads CgFkgc filtered on M.DDID = 901 and shows no dialog.
        QVERIFY(BillOpening::Open(QStringLiteral("采购付款过程"), QStringLiteral("901")));
        DataSet *process = m_data->dataSet(QStringLiteral("CgFkgc"));
        QVERIFY(process->Active());
        QVERIFY(process->CommandText().contains(QStringLiteral("M.DDID = 901 order by Z.DJBH")));
        QVERIFY(ModalService::shown().isEmpty());
    }

    // The bank deposit and withdrawal names show the voucher read-only.
    void bankVoucher()
    {
        QStringList shown;
        ModalService::script([&](QDialog *dialog) {
            // The voucher is the dialog itself, not a child of it, hence qobject_cast on the
            // dialog.
            if (auto *voucher = qobject_cast<TfrmYhckqkCk *>(dialog))
                shown << voucher->lblRQ->text() << voucher->lblJSR->text()
                      << voucher->lblZCZH->text() << voucher->lblJE->text()
                      << voucher->lblBZ->text();
            dialog->reject();
            return int(QDialog::Rejected);
        });
        // 帐户转出 with ID 77 shows the voucher; five label texts are collected in a fixed order.
        QVERIFY(BillOpening::Open(QStringLiteral("帐户转出"), QStringLiteral("77")));
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown.at(0), QStringLiteral("2026-10-09"));
        QCOMPARE(shown.at(1), QStringLiteral("李会计"));
        // Only a non-empty account label is checked for ZCZH.
        QVERIFY(!shown.at(2).isEmpty());
        // 12345.5 is expected with a group separator and two decimals.
        QCOMPARE(shown.at(3), QStringLiteral("12,345.50"));
        QCOMPARE(shown.at(4), QStringLiteral("存现"));
    }
};

// QTEST_MAIN builds the QApplication the bill windows need and runs every slot.
QTEST_MAIN(tst_BillOpener)
#include "tst_billopener.moc"
