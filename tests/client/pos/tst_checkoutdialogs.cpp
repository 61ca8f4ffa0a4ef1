// The till's four checkout dialogs driven from the keyboard as a cashier
// would: the change on leaving 实收 (also a negative one), a text that is no
// number refused with the dialog kept open, the print switch kept across a
// restart and the receipt printed on OK; the discount box's key filter and
// its empty and malformed factors; the line change working out its amount;
// the recall of held sales against a real server, and its empty list.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/IniFile.h"
#include "client/data/MessageService.h"
#include "client/pos/FrmCash.h"
#include "client/pos/FrmModify.h"
#include "client/pos/FrmQd.h"
#include "client/pos/FrmZk.h"
#include "client/pos/ReceiptPrinter.h"
#include "client/ui/DBGridEh.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

// One server and one TData serve all tests. m_lines holds one bill line that the cash, line-change
// and screenshot tests read. Tests that touch settings pass their own temporary folder, so
// SysConfig.ini never carries over from one test to the next.
class tst_CheckoutDialogs : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home; // the program folder of the data module
    std::unique_ptr<TData> m_data;
    RecordingMessageService m_messages;
    DataSet m_lines; // a bill's lines as the till holds them

    // Shows the dialog as the till would and waits until it has the keyboard.
    static bool open(QDialog &dialog)
    {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
    // A key to whatever has the focus, as the keyboard sends it.
    static void press(Qt::Key key)
    {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, key);
    }
    static void type(const QString &text)
    {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, text);
    }
    static QString focusedName()
    {
        QCoreApplication::processEvents(); // a refused box takes the focus back later
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        for (const char *name : {"aBH", "aPM"})
            m_lines.addField(QLatin1String(name), FieldDataType::String, 40);
        for (const char *name : {"SL", "DJ", "NZK", "cJE"})
            m_lines.addField(QLatin1String(name), FieldDataType::Float);
        m_lines.CreateDataSet();
        // The line's last value is 1 × 13.9 × 0.9 = 12.51, the amount the line-change dialog
        // starts from.
        m_lines.AppendRecord(
            {QStringLiteral("0004"), QStringLiteral("蛋黄派"), 1.0, 13.9, 0.9, 1.0 * 13.9 * 0.9});
    }
    void init()
    {
        m_messages.clear();
        m_messages.answers.clear();
    }
    void cleanupTestCase()
    {
        // receiptOnOK leaves a print running in the background, so the test waits for the printer
        // to be idle before the data module goes.
        QTRY_VERIFY(!TReceiptPrinter::instance().Busy());
        m_data.reset();
        MessageService::install(nullptr);
    }

    // --- 收银

    void tender_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("change");
        // The change is typed minus due: 100 − 95.5 = 4.5, and 90 − 95.5 = −5.5, a negative change
        // that is still accepted. An equal amount shows "0".
        QTest::newRow("100 for 95.5") << "95.5"
                                      << "100"
                                      << "4.5";
        QTest::newRow("90 for 95.5 is accepted") << "95.5"
                                                 << "90"
                                                 << "-5.5";
        QTest::newRow("as due") << "11.25"
                                << "11.25"
                                << "0";
    }
    void tender()
    {
        QFETCH(QString, due);
        QFETCH(QString, typed);
        QFETCH(QString, change);
        QTemporaryDir folder;
        TFrmCash cash(&m_lines, folder.path());
        QCOMPARE(cash.windowTitle(), QStringLiteral("收银"));
        cash.SetAmountDue(due);
        // Setting the tendered amount to the due amount makes the change start at "0".
        cash.SetAmountTendered(due);
        QVERIFY(open(cash));
        QCOMPARE(focusedName(), QStringLiteral("edtSS"));
        QCOMPARE(cash.Change(), QStringLiteral("0"));
        type(typed); // over the amount, which is selected
        press(Qt::Key_Return);
        // Return in edtSS works out the change and moves the focus to edtZL.
        QCOMPARE(focusedName(), QStringLiteral("edtZL"));
        QCOMPARE(cash.Change(), change);
        press(Qt::Key_Return);
        QCOMPARE(focusedName(), QStringLiteral("btnOK"));
        press(Qt::Key_Return);
        QCOMPARE(cash.result(), int(QDialog::Accepted));
        QCOMPARE(cash.AmountTendered(), typed);
        QVERIFY2(m_messages.texts().isEmpty(), qPrintable(m_messages.texts().join('\n')));
    }

    void tenderedNotANumber_data()
    {
        QTest::addColumn<QString>("typed");
        // Each text fails as a number, so the tendered box refuses it.
        QTest::newRow("letters") << "abc";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("a minus alone") << "-";
    }
    void tenderedNotANumber()
    {
        QFETCH(QString, typed);
        QTemporaryDir folder;
        TFrmCash cash(&m_lines, folder.path());
        cash.SetAmountDue(QStringLiteral("95.5"));
        cash.SetAmountTendered(QStringLiteral("95.5"));
        QVERIFY(open(cash));
        type(typed);
        press(Qt::Key_Return);
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("“%1”不是有效的数字").arg(typed)});
        QCOMPARE(focusedName(), QStringLiteral("edtSS"));
        // The change is not worked out again after a refused text.
        QCOMPARE(cash.Change(), QStringLiteral("0"));
        // OK is refused for the same text, the dialog stays.
        m_messages.clear();
        cash.btnOK->click();
        QVERIFY(cash.isVisible());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("“%1”不是有效的数字").arg(typed)});
        // Typed again, the sale goes on.
        QCOMPARE(focusedName(), QStringLiteral("edtSS"));
        type(QStringLiteral("100"));
        press(Qt::Key_Return);
        // The change of 4.5 shows that the typed 100 replaced the bad text rather than being
        // appended to it.
        QCOMPARE(cash.Change(), QStringLiteral("4.5"));
        press(Qt::Key_Escape);
        QCOMPARE(cash.result(), int(QDialog::Rejected));
    }

    void escOverABadNumber()
    {
        QTemporaryDir folder;
        TFrmCash cash(&m_lines, folder.path());
        cash.SetAmountDue(QStringLiteral("95.5"));
        QVERIFY(open(cash));
        type(QStringLiteral("abc"));
        press(Qt::Key_Escape); // the cashier gives up: nothing more to say
        QCOMPARE(cash.result(), int(QDialog::Rejected));
        QVERIFY(!cash.isVisible());
        // Events are processed so that a late message would still be recorded before the check.
        QCoreApplication::processEvents();
        QVERIFY2(m_messages.texts().isEmpty(), qPrintable(m_messages.texts().join('\n')));
    }

    void emptyDue()
    {
        QTemporaryDir folder;
        TFrmCash cash(&m_lines, folder.path());
        QVERIFY(open(cash));
        type(QStringLiteral("100"));
        press(Qt::Key_Return); // nothing due: no change worked out
        QCOMPARE(cash.Change(), QStringLiteral("0"));
        press(Qt::Key_Return);
        // The second Return reaches OK and the third presses it. OK refuses an empty due amount
        // and moves the focus to edtYS.
        press(Qt::Key_Return);
        QVERIFY(cash.isVisible());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("应收金额不能为空！")});
        QCOMPARE(focusedName(), QStringLiteral("edtYS"));
    }

    void printSwitchKept()
    {
        QTemporaryDir folder;
        {
            TFrmCash cash(&m_lines, folder.path());
            // A fresh folder holds no setting, so printing starts off.
            QVERIFY(!cash.PrintReceipt());
            QVERIFY(open(cash));
            // 实收 → 找零 → 确定 → 取消 → 应收 → 打印小票, then the space bar.
            for (int i = 0; i < 5; ++i)
                press(Qt::Key_Tab);
            QCOMPARE(focusedName(), QStringLiteral("cbPrint"));
            press(Qt::Key_Space);
            QVERIFY(cash.PrintReceipt());
            press(Qt::Key_Escape); // kept however the dialog closes
        }
        // The switch is stored as print=1 in the xiaopiao section of SysConfig.ini, in the folder
        // given to the dialog.
        QCOMPARE(IniFile(folder.filePath(QStringLiteral("SysConfig.ini")))
                     .readString(QStringLiteral("xiaopiao"), QStringLiteral("print")),
                 QStringLiteral("1"));
        // The next checkout, as after a restart, reads it from the file.
        TFrmCash next(&m_lines, folder.path());
        QVERIFY(next.PrintReceipt());
    }

    void receiptOnOK()
    {
        QTemporaryDir folder;
        // A printer that is not there: the receipt is kept all the same.
        QFile ini(folder.filePath(QStringLiteral("SysConfig.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The port named for the printer is a path in the temporary folder that does not exist, so
        // the print fails.
        ini.write(QStringLiteral("[xiaopiao]\r\nprint=1\r\n[port]\r\ncom=%1\r\n")
                      .arg(folder.filePath(QStringLiteral("no-printer")))
                      .toUtf8());
        ini.close();
        QSignalSpy done(&TReceiptPrinter::instance(), &TReceiptPrinter::receiptDone);
        // The one recorded question about the failed print is answered Cancel.
        m_messages.answers = {Button::Cancel}; // the cashier gives the receipt up
        TFrmCash cash(&m_lines, folder.path());
        QVERIFY(cash.PrintReceipt());
        cash.SetAmountDue(QStringLiteral("12.51"));
        cash.SetAmountTendered(QStringLiteral("12.51"));
        QVERIFY(open(cash));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QCOMPARE(cash.result(), int(QDialog::Accepted));
        QFile saved(folder.filePath(QStringLiteral("print.text")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("12.51*1.00"));
        // receiptDone comes later and asynchronously, so the test waits for it; its false argument
        // is the failed print.
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(m_messages.messages.size(), 1);
        // The failure is the only message, under the caption 错误.
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("错误"));
    }

    // --- 整单折扣

    void discountKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("refused");
        QTest::newRow("a letter beeps") << "a"
                                        << "1.0" << 1;
        QTest::newRow("minus beeps") << "-"
                                     << "1.0" << 1;
        QTest::newRow("a factor") << "0.85"
                                  << "0.85" << 0;
        QTest::newRow("letters among digits") << "0x.9"
                                              << "0.9" << 1;
    }
    void discountKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, refused);
        TFrmZk zk;
        QCOMPARE(zk.windowTitle(), QStringLiteral("整单折扣"));
        QCOMPARE(zk.lblHint->text(), QStringLiteral("请输入折扣：0-1之间"));
        QSignalSpy beeps(&zk, &TFrmZk::keyRefused);
        QVERIFY(open(zk));
        QCOMPARE(focusedName(), QStringLiteral("edtZK"));
        type(typed);
        QCOMPARE(zk.FactorText(), shown);
        QCOMPARE(beeps.size(), refused);
    }

    void discountOK_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("0.5") << "0.5" << true << "";
        // 1.5 is accepted although the hint asks for 0–1, so OK does not check the range.
        QTest::newRow("1.5 is no error") << "1.5" << true << "";
        QTest::newRow("empty") << "" << false << "折扣不能为空!";
        QTest::newRow("two points") << "1.2.3" << false << "“1.2.3”不是有效的数字";
        QTest::newRow("a point alone") << "." << false << "“.”不是有效的数字";
    }
    void discountOK()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        TFrmZk zk;
        QVERIFY(open(zk));
        press(Qt::Key_Backspace); // the selected 1.0 goes
        type(typed);
        press(Qt::Key_Return);
        // Return in edtZK only moves the focus to OK; the text is checked when OK is pressed.
        QCOMPARE(focusedName(), QStringLiteral("btnOK"));
        press(Qt::Key_Return);
        QCOMPARE(zk.result() == QDialog::Accepted, accepted);
        // A refused OK keeps the dialog open and gives the focus back to edtZK.
        QCOMPARE(zk.isVisible(), !accepted);
        QCOMPARE(m_messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (accepted)
            QCOMPARE(zk.Factor(), typed.toDouble());
        else
            QCOMPARE(focusedName(), QStringLiteral("edtZK"));
    }

    // --- 修改

    void lineChange()
    {
        TFrmModify modify(&m_lines);
        // The boxes are filled from the current line of m_lines, and the amount 12.51 comes from 1
        // × 13.9 × 0.9.
        modify.FillFromLine();
        QCOMPARE(modify.windowTitle(), QStringLiteral("修改"));
        QCOMPARE(modify.edtBH->text(), QStringLiteral("0004"));
        QCOMPARE(modify.edtPM->text(), QStringLiteral("蛋黄派"));
        QCOMPARE(modify.edtDJ->text(), QStringLiteral("13.9"));
        QCOMPARE(modify.edtJE->text(), QStringLiteral("12.51"));
        QVERIFY(open(modify));
        QCOMPARE(focusedName(), QStringLiteral("edtSL"));
        type(QStringLiteral("2"));
        press(Qt::Key_Return);
        // Return in the quantity box works out the amount again: 2 × 13.9 × 0.9 = 25.02.
        QCOMPARE(modify.edtJE->text(), QStringLiteral("25.02"));
        QCOMPARE(focusedName(), QStringLiteral("edtDJ"));
        // Ctrl+A selects the price, so the typed 10 replaces it rather than being appended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("10"));
        press(Qt::Key_Return);
        QCOMPARE(focusedName(), QStringLiteral("edtZK"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("0.8"));
        press(Qt::Key_Return);
        // 2 × 10 × 0.8 = 16, shown without decimals.
        QCOMPARE(modify.edtJE->text(), QStringLiteral("16"));
        QCOMPARE(focusedName(), QStringLiteral("edtJE"));
        press(Qt::Key_Return);
        // The first Return moves from edtJE to OK and the second presses OK.
        press(Qt::Key_Return);
        QCOMPARE(modify.result(), int(QDialog::Accepted));
        QCOMPARE(modify.Quantity(), 2.0);
        QCOMPARE(modify.Price(), 10.0);
        QCOMPARE(modify.Discount(), 0.8);
        QVERIFY(m_messages.texts().isEmpty());
    }

    void lineChangeNotANumber()
    {
        TFrmModify modify(&m_lines);
        modify.FillFromLine();
        QVERIFY(open(modify));
        type(QStringLiteral("abc"));
        press(Qt::Key_Return);
        // A bad quantity is refused, and the focus stays in edtSL.
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("“abc”不是有效的数字")});
        QCOMPARE(focusedName(), QStringLiteral("edtSL"));
        // The amount stays as filled when the quantity is refused.
        QCOMPARE(modify.edtJE->text(), QStringLiteral("12.51"));
        // Not even OK takes it.
        m_messages.clear();
        modify.btnOK->click();
        QVERIFY(modify.isVisible());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("“abc”不是有效的数字")});
        press(Qt::Key_Escape);
        QCOMPARE(modify.result(), int(QDialog::Rejected));
    }

    void emptyBoxCountsZero()
    {
        TFrmModify modify(&m_lines);
        modify.FillFromLine();
        QVERIFY(open(modify));
        press(Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // The box after edtSL is emptied. An empty box counts as zero, so the amount becomes 0 and
        // no message is recorded.
        press(Qt::Key_Delete);
        press(Qt::Key_Return);
        QCOMPARE(modify.edtJE->text(), QStringLiteral("0"));
        QVERIFY(m_messages.texts().isEmpty());
    }

    // --- 取单

    void recallEmptyList()
    {
        // With LSKDZB emptied the list has no rows, and Return on an empty list rejects the dialog
        // with no bill chosen.
        QCOMPARE(m_server.sql(QStringLiteral("delete from LSKDZB")).exitCode, 0);
        TFrmQd qd(*m_data);
        QCOMPARE(qd.windowTitle(), QStringLiteral("取单"));
        QCOMPARE(qd.lblHint->text(), QStringLiteral("Enter键选择要解挂的单 Esc键取消"));
        QVERIFY(open(qd));
        // The list is read into m_data->Tmp, the dataset the recall checks look at.
        QVERIFY(m_data->Tmp->Active());
        QCOMPARE(m_data->Tmp->RecordCount(), 0);
        press(Qt::Key_Return);
        QCOMPARE(qd.result(), int(QDialog::Rejected));
        QVERIFY(qd.BillID().isEmpty());
        QVERIFY(m_messages.texts().isEmpty());
    }

    void recallHeldSale_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("billID");
        // The row with 2026120007 comes first in the list although it was inserted after
        // 2026120009, so the down presses pick by list order, not by insert order.
        QTest::newRow("first") << 0 << "2026120007";
        QTest::newRow("second") << 1 << "2026120009";
    }
    void recallHeldSale()
    {
        QFETCH(int, downs);
        QFETCH(QString, billID);
        QCOMPARE(m_server.sql(QStringLiteral("delete from LSKDZB")).exitCode, 0);
        // Two held sales of two cashiers and one paid, numbered out of key order.
        const char *rows[] = {
            "(2026120009, 'PS2026120001', 46000.5, 1, '张三', 20.5, '1')",
            "(2026120007, 'PS2026120000', 46000.25, 1, '李四', 11.25, '1')",
            "(2026120008, 'PS2026120002', 46000.75, 1, '张三', 8.9, '')",
        };
        for (const char *row : rows)
            QCOMPARE(m_server
                         .sql(QStringLiteral("insert into LSKDZB (ID, DJBH, RQ, CKID, YWY, JE, "
                                             "BillType) values ")
                              + QLatin1String(row))
                         .exitCode,
                     0);
        TFrmQd qd(*m_data);
        QVERIFY(open(qd));
        // Only the two rows with BillType '1' are listed; the paid sale is left out.
        QCOMPARE(m_data->Tmp->RecordCount(), 2);
        QCOMPARE(qd.DBGrid1->Column(1)->Title(), QStringLiteral("日期"));
        for (int i = 0; i < downs; ++i)
            press(Qt::Key_Down);
        // The number reads as it is kept, without separators.
        QCOMPARE(m_data->Tmp->FieldByName(QStringLiteral("ID"))->DisplayText(), billID);
        press(Qt::Key_Return);
        QCOMPARE(qd.result(), int(QDialog::Accepted));
        QCOMPARE(qd.BillID(), billID);
    }

    // The four dialogs as the cashier sees them, for a person to look at.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        // The font is set for the whole application and stays for the tests that run after this
        // one.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        QTemporaryDir home;
        TFrmCash cash(&m_lines, home.path());
        cash.SetAmountDue(QStringLiteral("95.5"));
        cash.SetAmountTendered(QStringLiteral("95.5"));
        QVERIFY(open(cash));
        type(QStringLiteral("100"));
        press(Qt::Key_Return);
        QVERIFY(cash.grab().save(QDir(folder).filePath(QStringLiteral("till_tender.png"))));
        TFrmZk zk;
        QVERIFY(open(zk));
        QVERIFY(zk.grab().save(QDir(folder).filePath(QStringLiteral("till_discount.png"))));
        TFrmModify modify(&m_lines);
        modify.FillFromLine();
        QVERIFY(open(modify));
        QVERIFY(modify.grab().save(QDir(folder).filePath(QStringLiteral("till_line_change.png"))));
        TFrmQd qd(*m_data);
        QVERIFY(open(qd));
        QVERIFY(qd.grab().save(QDir(folder).filePath(QStringLiteral("till_recall.png"))));
    }

    void recallEsc()
    {
        // Esc rejects whatever rows the list holds, and no bill is chosen.
        TFrmQd qd(*m_data);
        QVERIFY(open(qd));
        press(Qt::Key_Escape);
        QCOMPARE(qd.result(), int(QDialog::Rejected));
        QVERIFY(qd.BillID().isEmpty());
    }
};

QTEST_MAIN(tst_CheckoutDialogs)
#include "tst_checkoutdialogs.moc"
