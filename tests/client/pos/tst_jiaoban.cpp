// The shift handover against a real server: the period from the last
// handover to the server's time, the takings of the retail bills in it, the
// figures as the cashier types, the row written on OK, and what happens when
// it cannot be written.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/pos/JiaoBan.h"
#include "client/pos/PosWindows.h"
#include "client/pos/ShiftFigures.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The slots share one server, one connection and the Pos_work rows they write, and QtTest runs
// them in the order declared: firstHandover needs the empty table initTestCase leaves, and
// failedInsertIsReported, which kills the server, has to stay last.
class tst_JiaoBan : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    // Installed in initTestCase so message boxes are recorded instead of shown; init empties it
    // before each test.
    RecordingMessageService m_messages;
    // addRetailBill pre-increments it, so the first bill inserted gets ID 9101 and number
    // 'PST9101'.
    int m_nextBill = 9100;

    int rowCount()
    {
        // Counted through the client's own connection, unlike lastRow, which asks the server's
        // command line.
        return serverValue(*m_data, QStringLiteral("select count(*) from Pos_work")).toInt();
    }
    QString lastRow(const QString &columns)
    {
        // The server's own answer, as its command line prints it: a title
        // line, then the row with its values separated by tabs.
        const QStringList lines = m_server
                                      .sql(QStringLiteral("select top 1 ") + columns
                                           + QStringLiteral(" from Pos_work order by id desc"))
                                      .out.split(QLatin1Char('\n'));
        // With fewer than two lines no row came back and the result is empty; tabs become '|' so a
        // whole row compares as one string.
        return lines.size() > 1 ? lines.at(1).trimmed().replace(QLatin1Char('\t'), QLatin1Char('|'))
                                : QString();
    }
    // The date goes in the server's #…# date form and the amount unquoted as a number; an empty
    // bill type is written as Null, any other one quoted. %1 appears twice and arg(id) fills both
    // before the three-argument arg fills %2 to %4.
    void addRetailBill(const QString &when, const QString &amount, const QString &billType = {})
    {
        const int id = ++m_nextBill;
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into LSKDZB (ID, DJBH, RQ, JE, BillType) values (%1, 'PST%1', "
                           "#%2#, %3, %4)")
                .arg(id)
                .arg(when,
                     amount,
                     billType.isEmpty() ? QStringLiteral("Null") : "'" + billType + "'")));
    }
    std::unique_ptr<TFrmJiaoBan> shownDialog(const QString &user = QStringLiteral("系统管理员"))
    {
        // Shown rather than executed, so the test can drive the edits and read the labels while
        // the dialog stays open; the unique_ptr destroys it when the test ends.
        auto dialog = std::make_unique<TFrmJiaoBan>(*m_data, user);
        dialog->show();
        return dialog;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // The three tables are emptied so the first handover really is the first and the takings
        // count only bills inserted here.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from Pos_work")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from LSKD")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from LSKDZB")));
    }
    void init() { m_messages.messages.clear(); }

    void figureArithmetic_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("difference");
        QTest::newRow("decimal halves") << "550.5"
                                        << "500"
                                        << "1050.5"
                                        << "50.5";
        // As doubles 0.3 − 0.1 is 0.19999999999999998; the expected "0.2" needs decimal
        // arithmetic, and a difference below zero is returned as is, as "-2.25" shows.
        QTest::newRow("binary remainders") << "0.3"
                                           << "0.1"
                                           << "0.4"
                                           << "0.2";
        QTest::newRow("empty counts as 0") << "200"
                                           << ""
                                           << "200"
                                           << "200";
        QTest::newRow("more handed up than held") << "10"
                                                  << "12.25"
                                                  << "22.25"
                                                  << "-2.25";
        // A trailing point reads as a whole number, "2." as 2.
        QTest::newRow("trailing point") << "8"
                                        << "2."
                                        << "10"
                                        << "6";
    }
    void figureArithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sum);
        QFETCH(QString, difference);
        QCOMPARE(ShiftFigures::Add(a, b), sum);
        QCOMPARE(ShiftFigures::Subtract(a, b), difference);
    }
    void figuresTheEditsMayHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("figure");
        QTest::newRow("whole") << "500" << true;
        QTest::newRow("decimal") << "12.50" << true;
        // A figure needs at least one digit and at most one point; a leading point is enough, a
        // point alone is not, and no sign is taken.
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("point alone") << "." << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("sign") << "-5" << false;
        QTest::newRow("statement") << "0);delete from Pos_work;--" << false;
        // A sixteen-digit whole number is refused, which bounds how long a figure may be.
        QTest::newRow("sixteen digits") << "1234567890123456" << false;
    }
    void figuresTheEditsMayHold()
    {
        QFETCH(QString, text);
        QFETCH(bool, figure);
        QCOMPARE(ShiftFigures::IsFigure(text), figure);
    }

    // The first handover of an account set starts at 2011-01-01 09:00:00
    // with nothing carried over; the takings are every retail bill of the
    // period, a bill after the server's time now not among them.
    void firstHandover()
    {
        // Needs the table emptied in initTestCase and no earlier handover from this run.
        QCOMPARE(rowCount(), 0);
        // Three bills: one inside the period, one before its fixed start and one far after the
        // server's present time; only the first, 100.25, counts.
        addRetailBill(QStringLiteral("2026-01-05 10:00:00"), QStringLiteral("100.25"));
        addRetailBill(QStringLiteral("2010-12-31 23:00:00"), QStringLiteral("7"));
        addRetailBill(QStringLiteral("2099-01-01 08:00:00"), QStringLiteral("9"));
        // Read before the dialog opens; the end label keeps whole seconds only, hence the
        // one-second allowance below.
        const QDateTime before = m_data->GetServerDateTime();
        auto dialog = shownDialog();
        QCOMPARE(dialog->lblBeginTime->text(), QStringLiteral("2011-01-01 09:00:00"));
        const QDateTime end = QDateTime::fromString(dialog->lblEndTime->text(),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(end.isValid());
        QVERIFY(end >= before.addSecs(-1));
        // Nothing is carried on the first handover, so the total and the amount handed over both
        // equal the takings.
        QCOMPARE(dialog->lblLastPrice->text(), QStringLiteral("0"));
        QCOMPARE(dialog->lblIncome->text(), QStringLiteral("100.25"));
        QCOMPARE(dialog->lblTotal->text(), QStringLiteral("100.25"));
        QCOMPARE(dialog->lblHandOver->text(), QStringLiteral("100.25"));
        QCOMPARE(dialog->lblWorker->text(), QStringLiteral("系统管理员"));
        dialog->btnOK->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(rowCount(), 1);
        // The lastprice column holds what this shift hands over, 100.25 here, which the next
        // handover shows as carried; Accept and Send are 0 as nothing was typed.
        QCOMPARE(lastRow(QStringLiteral("income, Accept, Send, lastprice, worker")),
                 QStringLiteral("100.25|0|0|100.25|系统管理员"));
        // Format with 'nn' for minutes is the server's date formatting; the start is stored as the
        // label showed it.
        QCOMPARE(serverValue(*m_data,
                             QStringLiteral("select Format(begintime, 'yyyy-mm-dd hh:nn:ss') "
                                            "from Pos_work"))
                     .toString(),
                 QStringLiteral("2011-01-01 09:00:00"));
    }

    // The chain: the next shift starts at the last one's end and carries its
    // amount handed over. Typing in one edit recomputes from that edit only.
    void nextShiftAndTyping()
    {
        // The bills of firstHandover go, so the takings come only from the bills added below.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from LSKDZB")));
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into Pos_work (begintime, overtime, income, Accept, Send, worker, "
            "lastprice) values ('2026-03-01 08:00:00', '2026-03-02 18:30:00', 0, 0, "
            "0, 'A', 200)")));
        // One second before the previous shift's end, so outside this period.
        addRetailBill(QStringLiteral("2026-03-02 18:29:59"), QStringLiteral("999"));
        addRetailBill(QStringLiteral("2026-03-03 09:15:00"), QStringLiteral("300.5"));
        // Bill type '0' counts like an empty one: 300.5 + 50 is 350.5, and with the 200 carried
        // the total is 550.5.
        addRetailBill(QStringLiteral("2026-03-03 10:00:00"),
                      QStringLiteral("50"),
                      QStringLiteral("0"));
        // A held sale has not been paid: not among the takings.
        addRetailBill(QStringLiteral("2026-03-04 11:00:00"),
                      QStringLiteral("70"),
                      QStringLiteral("1"));
        // A name with an apostrophe, stored intact in the worker column as the row checked after
        // OK shows.
        auto dialog = shownDialog(QStringLiteral("O'Neil"));
        QCOMPARE(dialog->lblBeginTime->text(), QStringLiteral("2026-03-02 18:30:00"));
        QCOMPARE(dialog->lblLastPrice->text(), QStringLiteral("200"));
        QCOMPARE(dialog->lblIncome->text(), QStringLiteral("350.5"));
        QCOMPARE(dialog->lblTotal->text(), QStringLiteral("550.5"));

        dialog->edtAccept->selectAll();
        // The edit drops the letter and the minus, leaving "500"; 550.5 − 500 gives 50.5 handed
        // over.
        QTest::keyClicks(dialog->edtAccept, QStringLiteral("5x0-0"));
        QCOMPARE(dialog->edtAccept->text(), QStringLiteral("500"));
        QCOMPARE(dialog->lblHandOver->text(), QStringLiteral("50.5"));
        dialog->edtSend->selectAll();
        QTest::keyClicks(dialog->edtSend, QStringLiteral("100"));
        // Typing in Send adds to the total from Send alone, 550.5 + 100, ignoring the 500 still in
        // Accept.
        QCOMPARE(dialog->lblHandOver->text(), QStringLiteral("650.5"));
        dialog->edtSend->selectAll();
        // Backspace over the selection empties Send, which counts as 0, so the amount goes back to
        // the total, 550.5.
        QTest::keyClick(dialog->edtSend, Qt::Key_Backspace);
        QCOMPARE(dialog->lblHandOver->text(), QStringLiteral("550.5"));
        QTest::keyClicks(dialog->edtSend, QStringLiteral("0"));
        dialog->edtAccept->selectAll();
        // Retyping Accept recomputes 550.5 − 500; OK stores that last computed amount, 50.5, with
        // Send 0.
        QTest::keyClicks(dialog->edtAccept, QStringLiteral("500"));
        QCOMPARE(dialog->lblHandOver->text(), QStringLiteral("50.5"));

        dialog->btnOK->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(lastRow(QStringLiteral("income, Accept, Send, lastprice, worker")),
                 QStringLiteral("350.5|500|0|50.5|O'Neil"));
        auto next = shownDialog();
        // The next shift starts at this one's end label and carries the 50.5 it handed over.
        QCOMPARE(next->lblBeginTime->text(), dialog->lblEndTime->text());
        QCOMPARE(next->lblLastPrice->text(), QStringLiteral("50.5"));
    }

    // Cancel writes nothing, and the next handover shows the same start.
    void cancelWritesNothing()
    {
        const int rows = rowCount();
        auto dialog = shownDialog();
        const QString start = dialog->lblBeginTime->text();
        dialog->btnCancel->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(rowCount(), rows);
        // The temporary dialog opens on the same start and is destroyed at the end of this
        // statement.
        QCOMPARE(shownDialog()->lblBeginTime->text(), start);
    }

    // A figure that is not a number (pasted or left as ".") is refused at OK
    // and nothing is written; an empty edit counts as 0.
    void figuresCheckedAtOk()
    {
        const int rows = rowCount();
        auto dialog = shownDialog();
        // An empty edit counts as 0 and, after the successful OK below, shows "0".
        dialog->edtSend->clear();
        // setText skips the edit's key filtering, as a paste would, leaving a point alone.
        dialog->edtAccept->setText(QStringLiteral("."));
        dialog->btnOK->click();
        // One message, about the Accept figure, and no row written; the dialog is not accepted.
        QCOMPARE(m_messages.texts(), QStringList({"'上交营业款'不是有效的金额，请重新输入！"}));
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("录入错误"));
        QVERIFY(dialog->result() != int(QDialog::Accepted));
        QCOMPARE(rowCount(), rows);
        dialog->edtAccept->setText(QStringLiteral("1"));
        dialog->btnOK->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->edtSend->text(), QStringLiteral("0"));
        QCOMPARE(rowCount(), rows + 1);
    }

    // The shell opens the handover modally by its class name, over the
    // workspace's data module and with the user's name.
    void registeredForTheMenu()
    {
        TWorkspace workspace;
        workspace.setData(m_data.get());
        // Set before registration; the dialog the factory makes takes the user name and data
        // module from this workspace.
        workspace.UserName = QStringLiteral("李收银");
        RegisterPosWindows(workspace);
        QCOMPARE(WindowFactory::KindOf(QStringLiteral("TFrmJiaoBan")), WindowFactory::Kind::Modal);
        std::unique_ptr<QWidget> window(WindowFactory::Create(QStringLiteral("TFrmJiaoBan")));
        auto *dialog = qobject_cast<TFrmJiaoBan *>(window.get());
        QVERIFY(dialog);
        dialog->show();
        QCOMPARE(dialog->lblWorker->text(), QStringLiteral("李收银"));
        // Takes the class out of the factory's registry again, so no other test finds it
        // registered.
        WindowFactory::Unregister(QStringLiteral("TFrmJiaoBan"));
    }

    void screenshot()
    {
        // Skipped unless the environment variable names a folder for the image.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        auto dialog = shownDialog();
        dialog->edtAccept->selectAll();
        QTest::keyClicks(dialog->edtAccept, QStringLiteral("30"));
        QApplication::processEvents(); // the layout takes the filled-in labels
        QVERIFY(dialog->grab().save(QDir(folder).filePath(QStringLiteral("jiaoban.png"))));
    }

    // A handover the server did not store is not confirmed: the cashier is
    // told why and the dialog stays open with what was typed.
    void failedInsertIsReported()
    {
        auto dialog = shownDialog();
        dialog->edtAccept->setText(QStringLiteral("12"));
        // The server is killed and not started again, which is why this test must stay the last
        // one.
        QVERIFY(m_server.kill());
        dialog->btnOK->click();
        QVERIFY(dialog->result() != int(QDialog::Accepted));
        QCOMPARE(m_messages.messages.size(), 1);
        // Exactly one message, beginning with the save-failed prefix; the text is printed when it
        // does not.
        QVERIFY2(m_messages.texts().first().startsWith(QStringLiteral("交班记录保存失败：")),
                 qPrintable(m_messages.texts().first()));
        // The typed figure is still there for another try.
        QCOMPARE(dialog->edtAccept->text(), QStringLiteral("12"));
    }
};

QTEST_MAIN(tst_JiaoBan)
#include "tst_jiaoban.moc"
