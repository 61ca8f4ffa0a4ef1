// The purchase receipt on the generic bill window against a real server with
// the demo data, driven by object name through the message service: a new
// bill and its lines, its number, entering items by code, lookup and barcode,
// the amount that derives the price, the required header fields, the Enter
// key with and without a saved layout, copying, 取消, closing with the save
// question, and the shared datasets' handlers after the window has gone.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/ComDj.h"
#include "client/bills/ProductLookup.h"
#include "client/bills/PurIn.h"
#include "client/bills/Wnl.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"

#include <QPointer>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using Button = MessageService::Button;

namespace {

// Types text into a widget as the keyboard would, one character at a time.
void typeKeys(QWidget *widget, const QString &text)
{
    // Each character goes out as a press and a release whose key code is unknown and whose text is
    // the character. Widgets that read the event's text therefore see the typed letters, and CJK
    // text such as a product name arrives as typed. Shortcuts that match on key codes are not
    // triggered.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace
// Registers the message button type with Qt's meta-type system so that cancel_data can use it as a
// data column and QFETCH can read it back.
Q_DECLARE_METATYPE(MessageService::Button)

class tst_PurIn : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase. itemCodeWithoutServerIsToldWhy stops it and restarts it in the
    // middle of a test.
    ServerFixture m_server;
    // Its path is passed to connectedData as the client's home folder, so client-side files go
    // into a folder that is removed with the test object.
    QTemporaryDir m_home;
    // Reset first in cleanupTestCase, while the recording message service and the scripted modal
    // service are still installed.
    std::unique_ptr<TData> m_data;
    // The gap-free numbering flag and the attribute captions are read through LoadSettings. Every
    // helper that changes CompanyInfo reloads it, so the next window sees the new setting.
    TSystemFunctionRight m_rights;
    // Tests queue answers in answers before the action that asks its question. Every question and
    // notice is kept in messages, and texts() gives their texts in order.
    RecordingMessageService m_messages;

    // The window works on these same shared datasets of the data module. The tests read the bill's
    // state through them rather than through widgets.
    DataSet *header() const { return m_data->dataSet(QStringLiteral("Cgshzb")); }
    DataSet *lines() const { return m_data->dataSet(QStringLiteral("Cgsh")); }
    QVariant serverValue(const QString &sql) { return ::serverValue(*m_data, sql); }

    // A failing statement fails the test with the SQL as its text. QVERIFY2 returns only from this
    // helper, so the calling test keeps running after the failure is recorded.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    void openHeaders()
    {
        // The set is closed before its statement is replaced. Reopening then reads the rows as
        // they are on the server, including bills that storeBill has just inserted.
        header()->Close();
        header()->SetCommandText(QString()); // the list's statement with its joins
        header()->Open();
    }

    // A saved receipt of supplier 1 into warehouse 1 with two lines.
    void storeBill(int id, const QString &number, int flag = 0)
    {
        // The header's ID and number come from the caller, and flag fills uFlag. All other fields
        // are fixed values: supplier 1, warehouse 1 and salesman 王芳 are the ones that
        // requiredHeaderFields demands.
        exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, FPLX, uFlag, NZK, YWY, "
                            "JE, SFKFSID, ZHID) values (%1, '%2', #2026-11-02#, 1, 1, 1, %3, 1, "
                            "'王芳', 75.5, 0, 0)")
                 .arg(id)
                 .arg(number)
                 .arg(flag));
        // Only this first line carries a source bill number and sequence. copyBill checks that the
        // copy of this line has both of them cleared.
        exec(QStringLiteral("insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ, NZK, NSL, DJBH, "
                            "SRCNO, SRCSEQ) values ('R1', %1, 1, 1, 5, 6.2, 1, 0, '%2', 'CD1', 3)")
                 .arg(id)
                 .arg(number));
        // The second line is item 2, which copyBill reads back by its name 夹心饼干.
        exec(QStringLiteral("insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ, NZK, NSL, DJBH) "
                            "values ('R2', %1, 2, 2, 6, 7.5, 1, 0, '%2')")
                 .arg(id)
                 .arg(number));
    }

    // The mode must be set before show, because showing the window is what sets it up. In the
    // tests, "A" starts a new bill in Insert state, "M" shows the header row that is current, and
    // "V" shows it read-only. processEvents lets the show-time work finish before the test looks
    // at the window.
    std::unique_ptr<TfrmPurIn> openWindow(const QString &mode)
    {
        auto window = std::make_unique<TfrmPurIn>(*m_data, m_rights);
        window->FMode = mode;
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    void setGapFree(bool on)
    {
        // The flag is written as -1 for true and 0 for false. For example, on = true stores -1,
        // and after the reload a new bill shows 新单 instead of a number until it is saved.
        exec(QStringLiteral("update CompanyInfo set fBoolean3 = %1").arg(on ? -1 : 0));
        m_rights.LoadSettings(*m_data);
    }

    // Counts every record of the lines set, including the blank lines that a new bill gets.
    int lineCount() { return lines()->RecordCount(); }

    QLineEdit *cellEditor(TfrmComDj &window) const
    {
        // This editor exists only while a grid cell is being edited, which starts with
        // EditCurrentCell. Otherwise the result is null, and callers check it with QVERIFY.
        return window.DBGrid1->view()->viewport()->findChild<QLineEdit *>();
    }

    // Opens the window on the stored bill with this ID.
    std::unique_ptr<TfrmPurIn> openBill(int id, const QString &mode = QStringLiteral("M"))
    {
        // The headers are reopened so that a bill inserted through SQL can be found. Locate moves
        // the shared header to the bill, and the window shows whichever row is current.
        openHeaders();
        if (!header()->Locate(QStringLiteral("ID"), id))
            return nullptr;
        return openWindow(mode);
    }

    // Writes text into a line field as the grid's cell editor does.
    void typeInto(const QString &field, const QString &text)
    {
        // Edit is called only from Browse, so a line that is already in Insert or Edit keeps that
        // state and its pending values.
        if (lines()->State() == DataSetState::Browse)
            lines()->Edit();
        // SetText takes the same path as text typed into the cell. The handlers the window puts on
        // the field therefore run, for example the lookup of an item by code, and so do its length
        // and number checks.
        lines()->FieldByName(field)->SetText(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // The server must be running before connectedData, because that call connects to its port.
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // The recording message service and the scripted modal service are installed before the
        // data module and any window exist. Messages from every later step are therefore recorded.
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // Settings and rights are loaded only after signing in as the system user. newBill expects
        // 系统管理员 as the bill's operator.
        signInAsSys(m_rights, *m_data);
        m_rights.LoadSettings(*m_data);
        m_rights.LoadRights(*m_data);
    }
    void cleanupTestCase()
    {
        // Teardown runs in the reverse order of setup: the data module goes first, while both
        // services are still in place, and only then are they removed.
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        // Emptying TableColumns means no saved grid layout is used. Emptying MaxBillNo makes each
        // month's numbering start again at 0001. Both headers and lines are cleared so that no
        // bill is left over from an earlier test.
        exec(QStringLiteral("delete from CGSHZB"));
        exec(QStringLiteral("delete from CGSH"));
        exec(QStringLiteral("delete from TableColumns"));
        exec(QStringLiteral("delete from MaxBillNo"));
        setGapFree(false);
        // Reopening leaves the shared header open over an empty table, which is the list that most
        // tests open their window over.
        openHeaders();
        m_messages.clear();
        ModalService::reset();
    }
    void cleanup()
    {
        // Any modal dialog that no script expected fails the test that has just run.
        QCOMPARE(ModalService::unexpected(), QStringList());
        // Answers left unused, such as a close answer queued for a question that never came, are
        // dropped so that they cannot answer a question in the next test.
        m_messages.answers.clear();
    }

    void newBill_data()
    {
        QTest::addColumn<bool>("gapFree");
        // Without gap-free numbering the new bill gets its number when it is opened. With it, the
        // number is given only at save.
        QTest::newRow("numbered at once") << false;
        QTest::newRow("numbered at save") << true;
    }
    void newBill()
    {
        QFETCH(bool, gapFree);
        setGapFree(gapFree);
        auto window = openWindow(QStringLiteral("A"));
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("采购入库单"));
        QCOMPARE(header()->State(), DataSetState::Insert);
        // A new bill starts with fifteen blank lines, numbered 1 to 15 in the loop below.
        QCOMPARE(lineCount(), 15);
        int expected = 1;
        for (lines()->First(); !lines()->Eof(); lines()->Next())
            QCOMPARE(lines()->FieldByName(QStringLiteral("HH"))->AsInteger(), expected++);
        const QDate today = m_data->GetServerDate().date();
        const QString number = header()->FieldByName(QStringLiteral("DJBH"))->AsString();
        if (gapFree) {
            QCOMPARE(number, QStringLiteral("新单"));
        } else {
            // The number is CS, then the server's year and month, then a four-digit counter. With
            // a server date in November 2026 it is CS2026110001, and the ID is the digits after
            // CS, 2026110001.
            const QString first = QStringLiteral("CS") + today.toString(QStringLiteral("yyyyMM"))
                                  + QStringLiteral("0001");
            QCOMPARE(number, first);
            QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                     first.mid(2).toLongLong());
        }
        QCOMPARE(header()->FieldByName(QStringLiteral("uFlag"))->AsInteger(), 0);
        QCOMPARE(header()->FieldByName(QStringLiteral("CZY"))->AsString(),
                 QStringLiteral("系统管理员"));
        QCOMPARE(header()->FieldByName(QStringLiteral("RQ"))->AsDateTime().date(), today);
        QCOMPARE(window->pStatus->text(), QStringLiteral("草稿"));
        // A draft that has not been saved cannot be audited, and a second bill cannot be started
        // while this one is open.
        QVERIFY(!window->aNew->isEnabled());
        QVERIFY(!window->aAudit->isEnabled());
        QVERIFY(window->aSave->isEnabled());
        QVERIFY(window->aInsert->isEnabled());
        lines()->First();
        const QString recId = lines()->FieldByName(QStringLiteral("RECID"))->AsString();
        QVERIFY2(recId.endsWith(QStringLiteral("_1")) && recId.size() == 16, qPrintable(recId));
        window->FormClose();
    }

    void nextNumberOfTheMonth()
    {
        const QDate today = m_data->GetServerDate().date();
        const QString key = QStringLiteral("CS") + today.toString(QStringLiteral("yyyyMM"));
        // The month's counter is stored under the key CS plus year and month. A stored 7 makes the
        // next bill use 0007 rather than 0008, so the value read is the number to use, as 0001 is
        // with an empty table. In November 2026 this gives CS2026110007 and ID 2026110007.
        exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('%1', 7)").arg(key));
        auto window = openWindow(QStringLiteral("A"));
        QCOMPARE(header()->FieldByName(QStringLiteral("DJBH"))->AsString(),
                 key + QStringLiteral("0007"));
        QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                 (key.mid(2) + QStringLiteral("0007")).toLongLong());
        window->FormClose();
    }

    // A code typed while the server cannot be reached is not called an
    // unknown item: the user reads that the connection is lost, and the line
    // takes no item.
    void itemCodeWithoutServerIsToldWhy()
    {
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        // The window is opened while the server is up, so only the item lookup itself meets the
        // lost connection.
        QVERIFY(m_server.stop());
        typeInto(QStringLiteral("aBH"), QStringLiteral("0001"));
        // The messages are read before the restart, so the only message counted is the one caused
        // by the lookup.
        const QStringList said = m_messages.texts();
        QString error;
        QVERIFY2(m_server.restart(&error), qPrintable(error));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("连接")), qPrintable(said.first()));
        QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(), QString());
        QCOMPARE(lines()->FieldByName(QStringLiteral("HPID"))->AsInteger(), 0);
        m_messages.clear();
        // The same code after the restart finds item 1 without any message. This shows that the
        // failed lookup left nothing behind that blocks a second try.
        typeInto(QStringLiteral("aBH"), QStringLiteral("0001"));
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(lines()->FieldByName(QStringLiteral("HPID"))->AsInteger(), 1);
        // The line now names an item, so closing asks whether to save, and No discards the bill.
        m_messages.answers = {Button::No};
        window->FormClose();
    }

    void itemByCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::newRow("an item") << "0001" << true;
        QTest::newRow("unknown") << "ZZ99" << false;
        // Codes with quotes must come back as an unknown item rather than as a failed statement.
        QTest::newRow("a quote") << "00'1" << false;
        // Twenty quotes is exactly the field's length limit, so the length check seen in
        // overlongCodeRefusedAtTheField passes and the quotes reach the lookup.
        QTest::newRow("the field's 20 characters, all quotes") << QString(20, u'\'') << false;
        QTest::newRow("quotes and a statement") << "x' or '1'='1" << false;
    }
    void itemByCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, found);
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        lines()->Next(); // line 2
        typeInto(QStringLiteral("aBH"), code);
        if (found) {
            QCOMPARE(m_messages.texts(), QStringList());
            QCOMPARE(lines()->FieldByName(QStringLiteral("HPID"))->AsInteger(), 1);
            QCOMPARE(lines()->FieldByName(QStringLiteral("aPM"))->AsString(),
                     QStringLiteral("苏打饼干"));
            QCOMPARE(lines()->FieldByName(QStringLiteral("aDW"))->AsString(), QStringLiteral("袋"));
            QCOMPARE(lines()->FieldByName(QStringLiteral("DJ"))->AsFloat(), 6.2);
            QCOMPARE(lines()->FieldByName(QStringLiteral("HPHSFSID"))->AsInteger(), 1);
            QCOMPARE(lines()->FieldByName(QStringLiteral("HH"))->AsInteger(), 2);
        } else {
            QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("该货品不存在！")});
            QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(), QString());
            QCOMPARE(lines()->FieldByName(QStringLiteral("HH"))->AsInteger(), 0);
            // After an unknown code, the cursor goes back to the code column, which is column 0,
            // for a new entry.
            QCOMPARE(window->DBGrid1->CurrentColumn(), 0);
        }
        window->FormClose();
    }

    void overlongCodeRefusedAtTheField()
    {
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        // Handle returns false when the action it runs is refused. The oversized text is stopped
        // at the field, so the code stays empty and no lookup runs.
        QVERIFY(!window->Handle([this] { typeInto(QStringLiteral("aBH"), QString(200, u'9')); }));
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("“编号”的内容不能超过 20 个字符")});
        QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(), QString());
        window->FormClose();
    }

    void barcode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << ""
                                 << "1"
                                 << "条码不能为空！";
        QTest::newRow("no quantity") << "6915861015664"
                                     << ""
                                     << "数量不能为空！";
        QTest::newRow("quantity no number") << "6915861015664"
                                            << "两袋"
                                            << "数量必须是数字！";
        QTest::newRow("unknown") << "1234"
                                 << "1"
                                 << "输入的货品条码不正确，请重新输入！";
        QTest::newRow("a quote") << "69'15"
                                 << "1"
                                 << "输入的货品条码不正确，请重新输入！";
        // Two hundred characters, half of them quotes, must still be reported as a wrong barcode.
        QTest::newRow("200 characters with quotes")
            << QString(100, u'\'') + QString(100, u'6') << "1"
            << "输入的货品条码不正确，请重新输入！";
        QTest::newRow("an item") << "6915861015664"
                                 << "2.5"
                                 << "";
    }
    void barcode()
    {
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        auto window = openWindow(QStringLiteral("A"));
        window->editBarcode->setText(code);
        window->editNum->setText(quantity);
        // Return in the barcode field is what adds the line, using the quantity from editNum.
        QTest::keyClick(window->editBarcode, Qt::Key_Return);
        if (!message.isEmpty()) {
            QCOMPARE(m_messages.texts(), QStringList{message});
            QCOMPARE(lineCount(), 15);
            QCOMPARE(window->editBarcode->text(), code);
        } else {
            QCOMPARE(m_messages.texts(), QStringList());
            QCOMPARE(lineCount(), 16);
            QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(),
                     QStringLiteral("0001"));
            QCOMPARE(lines()->FieldByName(QStringLiteral("HPID"))->AsInteger(), 1);
            QCOMPARE(lines()->FieldByName(QStringLiteral("SL"))->AsFloat(), 2.5);
            QCOMPARE(lines()->FieldByName(QStringLiteral("DJ"))->AsFloat(), 8.9); // retail price
            QCOMPARE(lines()->FieldByName(QStringLiteral("HH"))->AsInteger(), 16);
            QCOMPARE(window->editBarcode->text(), QString());
        }
        window->FormClose();
    }

    void numbersRefusedAtTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("quantity") << "SL";
        QTest::newRow("price") << "DJ";
        QTest::newRow("discount") << "NZK";
        QTest::newRow("tax rate") << "NSL";
    }
    void numbersRefusedAtTheField()
    {
        QFETCH(QString, field);
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        // Item 0002 fills the line first, so each numeric field has a value that the refused text
        // must leave unchanged.
        typeInto(QStringLiteral("aBH"), QStringLiteral("0002"));
        const QVariant before = lines()->FieldByName(field)->Value();
        GridColumn *column = window->DBGrid1->ColumnByFieldName(field);
        QVERIFY(column);
        window->DBGrid1->SetCurrentColumn(column->Index());
        window->DBGrid1->EditCurrentCell();
        QLineEdit *editor = cellEditor(*window);
        QVERIFY(editor);
        // 十二 is a number written in Chinese characters, not digits. The field refuses it, and the
        // message quotes the refused text.
        editor->setText(QStringLiteral("十二"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(m_messages.texts().size(), 1);
        QVERIFY2(m_messages.texts().first().contains(QStringLiteral("十二")),
                 qPrintable(m_messages.texts().first()));
        QCOMPARE(lines()->FieldByName(field)->Value(), before);
        window->FormClose();
    }

    void typedNumberPostsTheLine()
    {
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        typeInto(QStringLiteral("aBH"), QStringLiteral("0001"));
        GridColumn *column = window->DBGrid1->ColumnByFieldName(QStringLiteral("SL"));
        window->DBGrid1->SetCurrentColumn(column->Index());
        window->DBGrid1->EditCurrentCell();
        QLineEdit *editor = cellEditor(*window);
        QVERIFY(editor);
        editor->setText(QStringLiteral("3"));
        // UpdateData writes the editor's text into the field. The line is still in Edit right
        // after, so the post happens later.
        QVERIFY(window->DBGrid1->UpdateData());
        QCOMPARE(lines()->State(), DataSetState::Edit);
        // Processing events runs the deferred post.
        QCoreApplication::processEvents();
        // Posted where it stands, so that its amount and the total show.
        QCOMPARE(lines()->RecNo(), 1);
        QCOMPARE(lines()->State(), DataSetState::Browse);
        QCOMPARE(lines()->UpdateStatus(), RecordStatus::Inserted);
        // Item 0001 has the price 6.2, so a quantity of 3 gives 3 × 6.2 = 18.6. The footer shows
        // this with the format #,0.00 as 18.60, and column 0's footer holds the caption 合计.
        QCOMPARE(lines()->FieldByName(QStringLiteral("cJE"))->AsFloat(), 18.6);
        const GridColumn *amount = window->DBGrid1->ColumnByFieldName(QStringLiteral("cJE"));
        QCOMPARE(window->DBGrid1->FooterText(amount->Index()), QStringLiteral("18.60"));
        QCOMPARE(window->DBGrid1->FooterText(0), QStringLiteral("合计"));
        window->FormClose();
    }

    void amountDerivesPrice_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("price");
        // Leaving the amount column divides the amount by the quantity: 100 / 4 = 25.
        QTest::newRow("100 over 4") << 4.0 << 100.0 << 25.0;
        // With quantity 0 there is no division, and the item's price 6.2 stays.
        QTest::newRow("quantity 0 keeps the price") << 0.0 << 100.0 << 6.2;
    }
    void amountDerivesPrice()
    {
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(double, price);
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        typeInto(QStringLiteral("aBH"), QStringLiteral("0001"));
        lines()->FieldByName(QStringLiteral("SL"))->SetAsFloat(quantity);
        lines()->FieldByName(QStringLiteral("cJE"))->SetAsFloat(amount);
        const GridColumn *column = window->DBGrid1->ColumnByFieldName(QStringLiteral("cJE"));
        // Emitting columnExited for the amount column stands in for the user leaving that cell,
        // which is what derives the price.
        Q_EMIT window->DBGrid1->columnExited(column->Index());
        QCOMPARE(lines()->FieldByName(QStringLiteral("DJ"))->AsFloat(), price);
        window->FormClose();
    }

    void requiredHeaderFields()
    {
        auto window = openWindow(QStringLiteral("A"));
        // a bill with a line: the header's post at the save checks its fields
        lines()->First();
        typeInto(QStringLiteral("aBH"), QStringLiteral("0001"));
        lines()->Post();
        window->aSave->trigger();
        // The checks run in this order: supplier, warehouse, salesman. Only the first field that
        // is missing is reported, and the bill stays in Insert.
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("'供应商'未录入, 请继续录入!")});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("录入错误"));
        QCOMPARE(header()->State(), DataSetState::Insert);

        m_messages.clear();
        header()->FieldByName(QStringLiteral("GYSID"))->SetValue(1);
        header()->FieldByName(QStringLiteral("aGYSMC"))->SetAsString(QStringLiteral("顺达食品"));
        // A warehouse ID of 0 counts as not entered, just as an empty value does.
        header()->FieldByName(QStringLiteral("CKID"))->SetValue(0);
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("仓库未录入, 请继续录入!")});

        m_messages.clear();
        header()->FieldByName(QStringLiteral("CKID"))->SetValue(1);
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("'业务员'未录入, 请继续录入!")});
        QCOMPARE(header()->State(), DataSetState::Insert);
        window->FormClose();
    }

    void enterKey_data()
    {
        QTest::addColumn<bool>("layout");
        QTest::addColumn<int>("limit");
        // Without a saved layout, Enter in the code column goes straight to a new line. With the
        // four layout columns the limit is 3, the index of the fourth column.
        QTest::newRow("without a saved layout: the next line at once") << false << 0;
        QTest::newRow("with a layout of four columns") << true << 3;
    }
    void enterKey()
    {
        QFETCH(bool, layout);
        QFETCH(int, limit);
        if (layout) {
            const QStringList fields{QStringLiteral("aBH"),
                                     QStringLiteral("aPM"),
                                     QStringLiteral("SL"),
                                     QStringLiteral("DJ")};
            // Each row gives the XH position, a visible flag of -1, and a width. Only SL has a
            // caption of its own, which replaces the default title.
            for (int i = 0; i < fields.size(); ++i)
                exec(
                    QStringLiteral("insert into TableColumns (XH, TableName, IsShow, PrintIsShow, "
                                   "FieldName, FieldCaption, Width) values (%1, 'mnuCgsh', -1, -1, "
                                   "'%2', '%3', 80)")
                        .arg(i + 1)
                        .arg(fields.at(i),
                             fields.at(i) == u"SL" ? QStringLiteral("入库数量") : QString()));
            // Columns the layout does not name are hidden.
            for (const QString &hidden : {QStringLiteral("aGG"),
                                          QStringLiteral("aDW"),
                                          QStringLiteral("NZK"),
                                          QStringLiteral("NSL"),
                                          QStringLiteral("cJE")})
                exec(QStringLiteral("insert into TableColumns (XH, TableName, IsShow, PrintIsShow, "
                                    "FieldName, FieldCaption, Width) values (9, 'mnuCgsh', 0, 0, "
                                    "'%1', '', 60)")
                         .arg(hidden));
        }
        auto window = openWindow(QStringLiteral("A"));
        TDBGridEh *grid = window->DBGrid1;
        QCOMPARE(window->EnterColumnLimit(), limit);
        if (layout) {
            QCOMPARE(grid->Column(2)->FieldName(), QStringLiteral("SL"));
            QCOMPARE(grid->Column(2)->Title(), QStringLiteral("入库数量"));
            QVERIFY(!grid->ColumnByFieldName(QStringLiteral("NSL"))->Visible());
        }
        lines()->Last();
        QCOMPARE(lines()->FieldByName(QStringLiteral("HH"))->AsInteger(), 15);
        grid->SetCurrentColumn(0);
        grid->EditCurrentCell();
        QVERIFY(cellEditor(*window));
        // Without a layout, a single Return on the last line appends a new line and returns to
        // column 0.
        QTest::keyClick(cellEditor(*window), Qt::Key_Return);
        if (layout) {
            // aPM is read-only: on to the quantity, then past the limit to a new line.
            QCOMPARE(grid->CurrentColumn(), 2);
            QCOMPARE(lineCount(), 15);
            QVERIFY(cellEditor(*window));
            // Column 2 is below the limit of 3, yet the next Return still appends a new line
            // rather than stepping to column 3.
            QTest::keyClick(cellEditor(*window), Qt::Key_Return);
        }
        QCOMPARE(grid->CurrentColumn(), 0);
        QCOMPARE(lines()->State(), DataSetState::Insert);
        QCOMPARE(lines()->RecNo(), 16);
        QCOMPARE(lines()->FieldByName(QStringLiteral("HH"))->AsInteger(), 16);
        window->FormClose();
    }

    void copyBill()
    {
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        auto window = openBill(2026110001);
        QVERIFY(window);
        QCOMPARE(lineCount(), 2);
        // A bill that has just been opened and not changed has nothing to save.
        QCOMPARE(window->FCanSave(), false);
        window->Menu_CopyBill->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        QVERIFY(header()->State() == DataSetState::Insert);
        const QString number = header()->FieldByName(QStringLiteral("DJBH"))->AsString();
        QVERIFY(number != QStringLiteral("CS2026110001"));
        QVERIFY(number.startsWith(QStringLiteral("CS")));
        const qint64 id = header()->FieldByName(QStringLiteral("ID"))->Value().toLongLong();
        // The copy gets the next number of the current month, and its ID is that number without
        // CS. Its date is the server's today, not the source bill's date.
        QCOMPARE(id, number.mid(2).toLongLong());
        QCOMPARE(header()->FieldByName(QStringLiteral("GYSID"))->AsInteger(), 1);
        QCOMPARE(header()->FieldByName(QStringLiteral("YWY"))->AsString(), QStringLiteral("王芳"));
        QCOMPARE(header()->FieldByName(QStringLiteral("RQ"))->AsDateTime().date(),
                 m_data->GetServerDate().date());
        QCOMPARE(lineCount(), 17); // the two copies before the new bill's fifteen blank lines
        lines()->First();
        QCOMPARE(lines()->FieldByName(QStringLiteral("HPID"))->AsInteger(), 1);
        QCOMPARE(lines()->FieldByName(QStringLiteral("HH"))->AsInteger(), 1);
        QCOMPARE(lines()->FieldByName(QStringLiteral("SL"))->AsFloat(), 5.0);
        // The source bill's reference, CD1 and 3 in storeBill, is not carried into the copy. The
        // sequence may come back either as null or as 0.
        QCOMPARE(lines()->FieldByName(QStringLiteral("SRCNO"))->AsString(), QString());
        QVERIFY(lines()->FieldByName(QStringLiteral("SRCSEQ"))->IsNull()
                || lines()->FieldByName(QStringLiteral("SRCSEQ"))->AsInteger() == 0);
        QCOMPARE(lines()->FieldByName(QStringLiteral("ZBID"))->Value().toLongLong(), id);
        QCOMPARE(lines()->FieldByName(QStringLiteral("DJBH"))->AsString(), number);
        // Every copied line points at the new header's ID and number and gets a record ID of its
        // own.
        QVERIFY(lines()->FieldByName(QStringLiteral("RECID"))->AsString() != QStringLiteral("R1"));
        lines()->Next();
        QCOMPARE(lines()->FieldByName(QStringLiteral("HPID"))->AsInteger(), 2);
        QCOMPARE(lines()->FieldByName(QStringLiteral("aPM"))->AsString(),
                 QStringLiteral("夹心饼干"));

        // The copy is itself new: it cannot be copied.
        m_messages.clear();
        window->Menu_CopyBill->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("单据处于插入状态，不能复制！")});
        window->FormClose();
        // Only the original bill is on the server afterwards, so neither copying nor FormClose
        // saved the copy.
        QCOMPARE(serverValue(QStringLiteral("select count(*) from CGSHZB")).toInt(), 1);
    }

    void cancel_data()
    {
        QTest::addColumn<Button>("answer");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("yes") << Button::Yes << true;
        QTest::newRow("no") << Button::No << false;
    }
    void cancel()
    {
        QFETCH(Button, answer);
        QFETCH(bool, dropped);
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        auto window = openBill(2026110001);
        QVERIFY(window);
        lines()->First();
        typeInto(QStringLiteral("SL"), QStringLiteral("9"));
        lines()->Post();
        // Posting the changed quantity makes the bill savable, which is also what enables 取消.
        QVERIFY(window->FCanSave());
        QVERIFY(window->aCancel->isEnabled());
        m_messages.answers << answer;
        window->aCancel->trigger();
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("没有保存的数据会丢失，确实要取消吗？")});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("取消提示"));
        lines()->First();
        // Yes reloads the saved quantity 5 and leaves no pending changes. No keeps the typed 9 and
        // the bill stays savable.
        QCOMPARE(lines()->FieldByName(QStringLiteral("SL"))->AsFloat(), dropped ? 5.0 : 9.0);
        QCOMPARE(window->FCanSave(), !dropped);
        QCOMPARE(lines()->ChangeCount() == 0, dropped);
        if (dropped) {
            QVERIFY(window->aNew->isEnabled());
            // After dropping the changes the window stays on the same stored bill.
            QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->AsInteger(), 2026110001);
        }
        // After Yes there is nothing left to save and this answer goes unused, and cleanup clears
        // it. After No the close question takes it.
        m_messages.answers << Button::No;
        window->FormClose();
    }

    void cancelNewBill()
    {
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        // The list holds the stored bill, so cancelling the new bill has a saved row to fall back
        // to.
        openHeaders();
        auto window = openWindow(QStringLiteral("A"));
        QCOMPARE(header()->State(), DataSetState::Insert);
        m_messages.answers << Button::Yes;
        window->aCancel->trigger();
        QCOMPARE(header()->State(), DataSetState::Browse);
        // Cancelling a new bill discards its header and blank lines, and the window shows the
        // stored bill with its two lines.
        QCOMPARE(header()->RecordCount(), 1);
        QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->AsInteger(), 2026110001);
        QCOMPARE(lineCount(), 2);
        QVERIFY(!window->FCanSave());
        window->FormClose();
    }

    void closeAsksToSave()
    {
        auto window = openWindow(QStringLiteral("A"));
        QVERIFY(window->isVisible());
        m_messages.answers << Button::Cancel;
        // Even a new bill that was never changed gets the save question. Cancel refuses the close
        // event, and the window stays open in Insert.
        QVERIFY(!window->close());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("保存单据吗?")});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("单据保存"));
        QVERIFY(window->isVisible());
        QCOMPARE(header()->State(), DataSetState::Insert);

        // No: the window goes and takes nothing along.
        m_messages.clear();
        m_messages.answers << Button::No;
        QVERIFY(window->close());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("保存单据吗?")});
        QCOMPARE(header()->State(), DataSetState::Browse);
        QCOMPARE(header()->ChangeCount(), 0);
        // After No, the header's insert is dropped with no pending change, and the window closes
        // the lines set as it goes.
        QVERIFY(!lines()->Active());
    }

    void closeWithACellEditorOpen()
    {
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        auto window = openBill(2026110001);
        QVERIFY(window);
        GridColumn *column = window->DBGrid1->ColumnByFieldName(QStringLiteral("SL"));
        window->DBGrid1->SetCurrentColumn(column->Index());
        window->DBGrid1->EditCurrentCell();
        QLineEdit *editor = cellEditor(*window);
        QVERIFY(editor);
        // The 8 is only in the cell editor and has not been written to the field.
        QTest::keyClicks(editor, QStringLiteral("8"));
        m_messages.answers << Button::Cancel;
        QVERIFY(!window->close());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("保存单据吗?")});
        lines()->First();
        // The field already holds 8 after the refused close. Closing therefore writes the open
        // editor into the field before it asks.
        QCOMPARE(lines()->FieldByName(QStringLiteral("SL"))->AsFloat(), 8.0);
        m_messages.answers << Button::No;
        QVERIFY(window->close());
    }

    void handlersPutBackOnClose()
    {
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        openHeaders();
        int scrolled = 0;
        int newLines = 0;
        int typed = 0;
        // The test puts its own handlers on the shared datasets before the window exists. This
        // checks that the window saves them and puts them back when it closes.
        header()->Events().AfterScroll = [&](DataSet &) { ++scrolled; };
        lines()->Events().OnNewRecord = [&](DataSet &) { ++newLines; };
        lines()->FieldByName(QStringLiteral("SL"))->SetOnSetText([&](Field &, const QString &) {
            ++typed;
        });
        {
            auto window = openBill(2026110001);
            QVERIFY(window);
            scrolled = 0;
            header()->First();
            // While the window is open, its own scroll handler replaces the test's, so the count
            // stays at 0.
            QCOMPARE(scrolled, 0);
            m_messages.answers << Button::No;
            QVERIFY(window->close());
        }
        header()->First();
        QCOMPARE(scrolled, 1);
        lines()->Close();
        // LineStatement gives the lines query for one bill's ID. It is used here to open the lines
        // set again without a window.
        lines()->SetCommandText(TfrmPurIn::LineStatement(2026110001));
        lines()->Open();
        lines()->Append();
        QCOMPARE(newLines, 1);
        lines()->FieldByName(QStringLiteral("SL"))->SetText(QStringLiteral("1"));
        QCOMPARE(typed, 1);
        lines()->Cancel();
        lines()->Close();
        // The handlers capture this test's locals by reference, so they are removed before those
        // locals go out of scope and later tests cannot call into them.
        header()->Events() = DataSetEvents();
        lines()->Events() = DataSetEvents();
        lines()->FieldByName(QStringLiteral("SL"))->SetOnSetText(nullptr);
    }

    void calendarOnce()
    {
        auto window = openWindow(QStringLiteral("M"));
        window->aCalendar->trigger();
        QPointer<TfrmWnl> calendar = window->CalendarWindow;
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        // The calendar opens modeless, so it stays next to the bill window.
        QVERIFY(!calendar->isModal());
        window->aCalendar->trigger();
        // A second trigger reuses the open calendar instead of opening another. The QPointer would
        // become null if the first one had been deleted.
        QCOMPARE(window->CalendarWindow.data(), calendar.data());
        // The day text starts with the local machine's date, not the server's.
        QVERIFY(calendar->DayText().startsWith(QDate::currentDate().toString(u"yyyy-MM-dd")));
        window->FormClose();
    }

    void calculator_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("none") << false;
    }
    void calculator()
    {
        QFETCH(bool, installed);
        int started = 0;
        const auto saved = TfrmComDj::CalculatorStarter();
        // The starter is swapped for one that counts its calls and reports whether a calculator
        // could be started. A false result must produce the message below.
        TfrmComDj::CalculatorStarter() = [&] {
            ++started;
            return installed;
        };
        auto window = openWindow(QStringLiteral("M"));
        QCOMPARE(window->aCalculator->shortcut(), QKeySequence(Qt::Key_F11));
        window->aCalculator->trigger();
        QCOMPARE(started, 1);
        QCOMPARE(m_messages.texts(),
                 installed ? QStringList() : QStringList{QStringLiteral("没有找到计算器程序。")});
        // The real starter is put back so that other windows and tests use it.
        TfrmComDj::CalculatorStarter() = saved;
        window->FormClose();
    }

    void viewMode()
    {
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        auto window = openBill(2026110001, QStringLiteral("V"));
        QVERIFY(window);
        // In V mode the grid is read-only and selects whole rows. Every action that changes the
        // bill is disabled, while printing and exit stay enabled.
        QVERIFY(window->DBGrid1->ReadOnly());
        QVERIFY(window->DBGrid1->RowSelect());
        QVERIFY(!window->aNew->isEnabled());
        QVERIFY(!window->aUnAudit->isEnabled());
        QVERIFY(!window->aAudit->isEnabled());
        QVERIFY(!window->aDelete->isEnabled());
        QVERIFY(!window->btnOther->isEnabled());
        QVERIFY(window->aExit->isEnabled());
        QVERIFY(window->aPrint->isEnabled());
        QVERIFY(!window->Panel3->isEnabled());
        // Nothing changes the bill, whatever route is tried.
        lines()->First();
        // Even a direct Edit on the lines set is refused, so the bill cannot change by a route
        // other than the grid.
        QVERIFY(!window->Handle([this] { lines()->Edit(); }));
        QCOMPARE(lines()->State(), DataSetState::Browse);
        // Nothing could change, so closing asks no question.
        QVERIFY(window->close());
        QCOMPARE(m_messages.texts(), QStringList());
        // The list sharing the header's source edits as before.
        QVERIFY(m_data->dataSource(QStringLiteral("sCgshzb"))->AutoEdit());
        QVERIFY(m_data->dataSource(QStringLiteral("sCgsh"))->AutoEdit());
    }

    void actionsAndMenus()
    {
        auto window = openWindow(QStringLiteral("M"));
        // The & in each caption marks the menu's keyboard mnemonic, the letter in brackets.
        const QList<QPair<QAction *, QString>> captions{
            {window->aPrior, QStringLiteral("前单")},
            {window->aFirst, QStringLiteral("第一张单(&F)")},
            {window->aLast, QStringLiteral("最后一张单(&L)")},
            {window->aNew, QStringLiteral("新增(&N)")},
            {window->aDel, QStringLiteral("整单删除(&D)")},
            {window->aInsert, QStringLiteral("增加项目(&A)")},
            {window->aDelete, QStringLiteral("删除项目(&E)")},
            {window->aCalendar, QStringLiteral("万年历(&C)")},
        };
        for (const auto &[action, caption] : captions)
            QCOMPARE(action->text(), caption);
        QCOMPARE(window->btnDel->text(), QStringLiteral("删除"));
        QCOMPARE(window->btnInsert->text(), QStringLiteral("增行"));
        QCOMPARE(window->aDelete->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        QCOMPARE(window->pmnInsert1->text(), QStringLiteral("插入明细(&Z)"));
        QCOMPARE(window->pmnInsert1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(window->Menu_Refer->isVisible());
        QVERIFY(window->PanelBottom->isVisible());
        QCOMPARE(window->editNum->text(), QStringLiteral("1"));
        const GridColumn *code = window->DBGrid1->ColumnByFieldName(QStringLiteral("aBH"));
        // The code column always shows two edit buttons. quickLookupButton uses button 1 of column
        // 0.
        QCOMPARE(code->EditButtons().size(), 2);
        QVERIFY(code->AlwaysShowEditButton());
        QVERIFY(window->DBGrid1->ColumnByFieldName(QStringLiteral("aDW"))->ReadOnly());
        QCOMPARE(window->DBGrid1->ColumnByFieldName(QStringLiteral("DJ"))->ButtonStyle(),
                 EditButtonStyle::Ellipsis);
        const GridColumn *amount = window->DBGrid1->ColumnByFieldName(QStringLiteral("cJE"));
        // The amount column's footer is a sum, shown in the format that typedNumberPostsTheLine
        // reads as 18.60.
        QCOMPARE(amount->GetFooterValueType(), FooterValueType::Sum);
        QCOMPARE(amount->FooterDisplayFormat(), QStringLiteral("#,0.00"));
        QCOMPARE(window->DBGrid1->FooterColor(), QColor(231, 239, 239));
        window->FormClose();
    }

    void shownModally()
    {
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        storeBill(2026110002, QStringLiteral("CS2026110002"));
        openHeaders();
        // The last of the two bills is current, so the modal window must open on CS2026110002.
        header()->Last();
        TfrmPurIn window(*m_data, m_rights);
        window.FMode = QStringLiteral("M");
        QString seen;
        // The script runs while the dialog is modal. It notes the dialog's name, title and shown
        // number, changes a line, and leaves with 退出 and No. Its return value ends the modal call.
        ModalService::script([&](QDialog *dialog) {
            seen = dialog->objectName() + QLatin1Char(' ') + dialog->windowTitle()
                   + QLatin1Char(' ') + window.DBEditBillNo->text();
            // Changed, then left with 退出 and the answer No.
            lines()->First();
            typeInto(QStringLiteral("SL"), QStringLiteral("2"));
            m_messages.answers << Button::No;
            window.aExit->trigger();
            return dialog->result();
        });
        window.ShowModal();
        QCOMPARE(seen, QStringLiteral("frmPurIn 采购入库单 CS2026110002"));
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("保存单据吗?")});
        // After closing without saving, the header stays on the bill that was shown.
        QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->AsInteger(), 2026110002);
        QVERIFY(!lines()->Active());
        // A window that has closed leaves no scroll handler behind on the shared header.
        QVERIFY(header()->Events().AfterScroll == nullptr);
        QCOMPARE(serverValue(
                     QStringLiteral("select SL from CGSH where ZBID = 2026110002 and HH = 1"))
                     .toDouble(),
                 5.0);
    }

    void printSettings()
    {
        exec(QStringLiteral("delete from Pub_PrintModal"));
        // The print layout row is found by the bill's title as its object name.
        exec(QStringLiteral("insert into Pub_PrintModal (ID, ObjectName, FileName, MasterBegin, "
                            "DetailRowBegin) values (1, '采购入库单', 'cgrk.xls', 3, 8)"));
        auto window = openWindow(QStringLiteral("A"));
        QCOMPARE(window->PrintSetting().ObjectName, QStringLiteral("采购入库单"));
        QCOMPARE(window->PrintSetting().FileName, QStringLiteral("cgrk.xls"));
        QCOMPARE(window->PrintSetting().MasterBegin, 3);
        QCOMPARE(window->PrintSetting().DetailRowBegin, 8);
        window->SetPrintParam();
        QCOMPARE(window->PrintDBGridEh1.pageHeader(), QStringLiteral("采购入库单"));
        // The footer uses the local machine's date, followed by placeholders for the page number
        // and page count.
        QCOMPARE(window->PrintDBGridEh1.pageFooter(),
                 QStringLiteral("打印日期：") + QDate::currentDate().toString(u"yyyy-MM-dd")
                     + QStringLiteral("        第&[Page]页，共&[Pages]页"));
        QCOMPARE(window->PrintDBGridEh1.table().caption, QStringLiteral("采购入库单"));
        window->FormClose();
        exec(QStringLiteral("delete from Pub_PrintModal"));
    }

    void insertLines()
    {
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        lines()->Next();
        // pmnInsert1 inserts a blank line at the current position. The count goes from 15 to 16
        // and the cursor stays at record 2.
        window->pmnInsert1->trigger();
        QCOMPARE(lineCount(), 16);
        QCOMPARE(lines()->RecNo(), 2);
        // aInsert appends at the end instead, which puts the cursor on record 17.
        window->aInsert->trigger();
        QCOMPARE(lineCount(), 17);
        QCOMPARE(lines()->RecNo(), 17);
        m_messages.answers << MessageService::Button::Yes;
        window->aDelete->trigger();
        // The delete question names the line's item between 【】, which stays empty for a blank
        // line.
        QCOMPARE(m_messages.texts().last(), QStringLiteral("确定要删除【】这条明细吗?"));
        QCOMPARE(lineCount(), 16);
        // Ctrl+D in the grid deletes the line, not the bill.
        lines()->First();
        typeInto(QStringLiteral("aBH"), QStringLiteral("0001"));
        lines()->Post();
        // Column 4 is a cell other than the code cell. Ctrl+D typed in its editor still reaches
        // the line delete, and the question now names the item 苏打饼干.
        window->DBGrid1->SetCurrentColumn(4);
        window->DBGrid1->EditCurrentCell();
        QVERIFY(cellEditor(*window));
        m_messages.clear();
        m_messages.answers << Button::Yes;
        QTest::keyClick(cellEditor(*window), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("确定要删除【苏打饼干】这条明细吗?")});
        QCOMPARE(lineCount(), 15);
        // Deleting a line leaves the new bill itself in Insert.
        QCOMPARE(header()->State(), DataSetState::Insert);
        window->FormClose();
    }

    void quickLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        // Lower-case mnemonic letters, a name and a code each find their item.
        QTest::newRow("mnemonic in lower case") << "jxbg"
                                                << "0002";
        QTest::newRow("name") << "威化"
                              << "0003";
        QTest::newRow("code") << "0001"
                              << "0001";
    }
    void quickLookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        window->DBGrid1->SetCurrentColumn(0);
        window->DBGrid1->EditCurrentCell();
        QLineEdit *editor = cellEditor(*window);
        QVERIFY(editor);
        // The first character drops the lookup down over the cell.
        typeKeys(editor, typed.left(1));
        TProductLookup *lookup = window->wwDBLKProductCode;
        QVERIFY(lookup->isVisible());
        QCOMPARE(lookup->text(), typed.left(1));
        // The rest of the text is typed into the lookup itself, which filters the products and
        // moves to the first match.
        typeKeys(lookup, typed.mid(1));
        DataSet *products = m_data->dataSet(QStringLiteral("QProducts"));
        QVERIFY(products->Filtered());
        QCOMPARE(products->FieldByName(QStringLiteral("BH"))->AsString(), code);
        // Return takes the match, fills the line's code and name, and moves the cursor on to the
        // quantity column.
        QTest::keyClick(lookup, Qt::Key_Return);
        QVERIFY(!lookup->isVisible());
        QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(), code);
        QVERIFY(!lines()->FieldByName(QStringLiteral("aPM"))->AsString().isEmpty());
        QCOMPARE(window->DBGrid1->Column(window->DBGrid1->CurrentColumn())->FieldName(),
                 QStringLiteral("SL"));
        window->FormClose();
        // Closing the window closes the products dataset that the lookup used.
        QVERIFY(!products->Active());
    }

    void quickLookupButton()
    {
        auto window = openWindow(QStringLiteral("A"));
        lines()->First();
        typeInto(QStringLiteral("aBH"), QStringLiteral("0001"));
        // Button 1 of column 0 opens the lookup without a filter.
        Q_EMIT window->DBGrid1->extraEditButtonClicked(0, 1);
        // The line that names an item is posted before the next is looked up.
        QCOMPARE(lines()->State(), DataSetState::Browse);
        QVERIFY(window->wwDBLKProductCode->isVisible());
        QVERIFY(!m_data->dataSet(QStringLiteral("QProducts"))->Filtered());
        // Escape closes the lookup without choosing, and no message follows.
        QTest::keyClick(window->wwDBLKProductCode, Qt::Key_Escape);
        QVERIFY(!window->wwDBLKProductCode->isVisible());
        QVERIFY(window->isVisible());
        QCOMPARE(m_messages.texts(), QStringList());
        window->FormClose();
    }

    void movingToAnotherBillAsksToSave()
    {
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        storeBill(2026110002, QStringLiteral("CS2026110002"));
        auto window = openBill(2026110001);
        QVERIFY(window);
        // The first bill cannot step back but can step forward to the second.
        QVERIFY(!window->aPrior->isEnabled());
        QVERIFY(window->aNext->isEnabled());
        lines()->First();
        typeInto(QStringLiteral("SL"), QStringLiteral("9"));
        lines()->Post();
        m_messages.answers << Button::Cancel;
        window->aNext->trigger();
        // Cancel at the save question keeps the window on the first bill with its change.
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("保存单据吗?")});
        QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->AsInteger(), 2026110001);
        m_messages.clear();
        m_messages.answers << Button::No;
        window->aNext->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("保存单据吗?")});
        // No drops the change and moves to the second bill, loading its two lines with nothing
        // pending.
        QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->AsInteger(), 2026110002);
        QCOMPARE(lineCount(), 2);
        QCOMPARE(lines()->FieldByName(QStringLiteral("ZBID"))->AsInteger(), 2026110002);
        QVERIFY(!window->FCanSave());
        QVERIFY(window->aPrior->isEnabled());
        QVERIFY(!window->aNext->isEnabled());
        window->FormClose();
    }

    void noNavigate()
    {
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        storeBill(2026110002, QStringLiteral("CS2026110002"));
        openHeaders();
        TfrmPurIn window(*m_data, m_rights);
        // FNoNavigate must be set before show. With two bills in the list, every navigation action
        // is still disabled.
        window.FNoNavigate = true;
        window.show();
        QVERIFY(!window.aNext->isEnabled());
        QVERIFY(!window.aPrior->isEnabled());
        QVERIFY(!window.aFirst->isEnabled());
        window.FormClose();
    }

    void modifyOverAnEmptyList()
    {
        auto window = openWindow(QStringLiteral("M"));
        QCOMPARE(m_messages.texts(), QStringList());
        QVERIFY(header()->IsEmpty());
        // M mode over an empty list shows no bill and no lines. Only starting a new bill is
        // possible.
        QCOMPARE(lineCount(), 0);
        QVERIFY(window->aNew->isEnabled());
        QVERIFY(!window->aSave->isEnabled());
        QVERIFY(!window->aDel->isEnabled());
        QVERIFY(!window->aAudit->isEnabled());
        QVERIFY(!window->aPrint->isEnabled());
        QVERIFY(window->DBGrid1->ReadOnly());
        // Cancel, copy and a barcode are each tried with no bill, and none of them adds a line.
        window->aCancel->trigger();
        window->Menu_CopyBill->trigger();
        window->editBarcode->setText(QStringLiteral("6915861015664"));
        QTest::keyClick(window->editBarcode, Qt::Key_Return);
        QCOMPARE(lineCount(), 0);
        window->aNew->trigger();
        QCOMPARE(header()->State(), DataSetState::Insert);
        QCOMPARE(lineCount(), 15);
        m_messages.answers << Button::No;
        QVERIFY(window->close());
        // Refusing to save the new bill leaves the list empty as before.
        QVERIFY(header()->IsEmpty());
    }

    void windowOpenedOnItsOwn()
    {
        // With the header closed, the window opens it itself and shows the stored bill's two
        // lines.
        header()->Close();
        storeBill(2026110001, QStringLiteral("CS2026110001"));
        auto window = openWindow(QStringLiteral("M"));
        QCOMPARE(m_messages.texts(), QStringList());
        QVERIFY(header()->Active());
        QCOMPARE(lineCount(), 2);
        window->FormClose();
    }

    // A receipt with lines, attribute columns, ledger amounts and the footer,
    // for a person to look at.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        // The test only runs when the environment variable names a folder for the picture.
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        // Captions for attributes 1 and 4 and values on item 1 make the attribute columns appear
        // in the picture.
        exec(QStringLiteral("update CompanyInfo set HP_SX1 = '颜色', HP_SX4 = '重量'"));
        exec(QStringLiteral("update HP set SX1 = '原味', SX4 = 0.4 where ID = 1"));
        m_rights.LoadSettings(*m_data);
        auto window = openWindow(QStringLiteral("A"));
        window->resize(1180, 640);
        header()->FieldByName(QStringLiteral("GYSID"))->SetValue(1);
        header()->FieldByName(QStringLiteral("aGYSMC"))->SetAsString(QStringLiteral("顺达食品"));
        header()->FieldByName(QStringLiteral("YWY"))->SetAsString(QStringLiteral("王芳"));
        header()->FieldByName(QStringLiteral("aFPLX"))->SetAsString(QStringLiteral("收据"));
        // Each item is a code, a quantity and a price. The fourth has a negative quantity.
        const QList<std::tuple<QString, QString, QString>> items{
            {QStringLiteral("0001"), QStringLiteral("120"), QStringLiteral("6.2")},
            {QStringLiteral("0002"), QStringLiteral("48"), QStringLiteral("7.5")},
            {QStringLiteral("0003"), QStringLiteral("1500"), QStringLiteral("4.3")},
            {QStringLiteral("0004"), QStringLiteral("-6"), QStringLiteral("12.8")},
        };
        lines()->First();
        for (const auto &[code, quantity, price] : items) {
            // Each line is filled through the cell's text handlers, posted, and then left for the
            // next line.
            typeInto(QStringLiteral("aBH"), code);
            typeInto(QStringLiteral("SL"), quantity);
            typeInto(QStringLiteral("DJ"), price);
            lines()->Post();
            lines()->Next();
        }
        lines()->First();
        QCoreApplication::processEvents();
        // The grab waits until the window has been exposed, so the saved picture shows the
        // laid-out window.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->grab().save(QDir(folder).filePath(QStringLiteral("purin.png"))));
        window->FormClose();
        // The attribute captions and item values are cleared afterwards, and the settings are
        // reloaded so later windows do not show the attribute columns.
        exec(QStringLiteral("update CompanyInfo set HP_SX1 = '', HP_SX4 = ''"));
        exec(QStringLiteral("update HP set SX1 = null, SX4 = null where ID = 1"));
        m_rights.LoadSettings(*m_data);
    }
};

QTEST_MAIN(tst_PurIn)
#include "tst_purin.moc"
