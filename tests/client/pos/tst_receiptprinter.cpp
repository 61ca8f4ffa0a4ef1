// Receipts on a real serial line: a socat pair of pseudo-terminals stands
// for the cable, the test reads the far end. The bytes exactly as composed,
// with and without ESC/POS framing; print.text written even when the port
// cannot be opened; a printer holding the line with XOFF, and a cable pulled
// mid-receipt, told to the cashier, who sends the receipt again; receipts
// queued in order; the last receipt sent again from print.text.
#include "SerialCable.h"
#include "client/data/DataSet.h"
#include "client/data/MessageService.h"
#include "client/pos/ReceiptPrinter.h"
#include "client/pos/ReceiptText.h"
#include "client/pos/XiaoPiaoPrint.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Answers each question with a function of the message; records them all.
class AnsweringMessages : public RecordingMessageService
{
public:
    // When no answer is set, every question is answered Cancel.
    std::function<Button(const Message &)> answer;
    Button show(const Message &message) override
    {
        RecordingMessageService::show(message);
        return answer ? answer(message) : Button::Cancel;
    }
};

// A '\n' follows every line, the last one included. This is the form the tests expect both on the
// line and in print.text.
QByteArray joined(const QVector<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    return bytes;
}

} // namespace

class tst_ReceiptPrinter : public QObject
{
    Q_OBJECT
private:
    // This directory holds SysConfig.ini, and print.text is expected in it too.
    QTemporaryDir m_dir;
    SerialCable m_cable;
    AnsweringMessages m_messages;
    // The same two bill lines are shared by every test. Only the last test edits them.
    DataSet m_lines;

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("SysConfig.ini")); }

    // The settings file has two com lines. bytesOnTheLine expects the first one to be used. The
    // line under [pos_title] is the header, and the key under [pos_root] is the footer.
    void writeSettings(const QString &com, bool escPos = false)
    {
        QFile ini(settingsPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral("[login]\r\nhostname=127.0.0.1\r\n[pos_title]\r\n青松超市\r\n"
                           "[pos_root]\r\n谢谢惠顾=1\r\n[xiaopiao]\r\nprint=1\r\nescpos=%1\r\n"
                           "[port]\r\ncom=%2\r\ncom=COM9\r\n")
                .arg(escPos ? 1 : 0)
                .arg(com)
                .toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        MessageService::install(&m_messages);
        // A fixed clock keeps the time line, and with it the composed bytes, the same on every
        // run.
        TXiaoPiaoPrint::SetClock([] { return QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)); });
        // A short gap between lines keeps most tests quick. The XOFF and unplugged-cable tests
        // raise it to 50 so they can act between lines.
        TReceiptPrinter::instance().SetLineInterval(5);
        m_lines.addField(QStringLiteral("aPM"), FieldDataType::String, 40);
        m_lines.addField(QStringLiteral("DJ"), FieldDataType::Float);
        m_lines.addField(QStringLiteral("SL"), FieldDataType::Float);
        m_lines.addField(QStringLiteral("NZK"), FieldDataType::Float);
        m_lines.CreateDataSet();
        m_lines.AppendRecord({QStringLiteral("可乐"), 12.5, 2.0, 0.9});
        m_lines.AppendRecord({QStringLiteral("面包"), 4.0, 3.0, 1.0});
    }
    void init()
    {
        m_messages.clear();
        m_messages.answer = nullptr;
        // Two tests lower the drain timeout, so it is set back before each test.
        TReceiptPrinter::instance().SetDrainTimeout(10000);
        QVERIFY2(m_cable.start(m_dir.path()), qPrintable(m_cable.error()));
    }
    void cleanup()
    {
        // Waiting until the printer is idle keeps a receipt still being sent from running into the
        // next test's cable.
        QTRY_VERIFY(!TReceiptPrinter::instance().Busy());
        m_cable.stop();
    }
    void cleanupTestCase() { MessageService::install(nullptr); }

    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0";
        QTest::newRow("com3") << "com3"
                              << "/dev/ttyS2";
        QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
    }
    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, device);
        // COMn maps to /dev/ttyS(n−1) whatever the case of the letters: COM1 → ttyS0, com3 →
        // ttyS2. Other names pass through unchanged.
        QCOMPARE(TReceiptPrinter::DevicePath(name), device);
    }

    void bytesOnTheLine_data()
    {
        QTest::addColumn<bool>("escPos");
        QTest::newRow("plain") << false;
        QTest::newRow("ESC/POS") << true;
    }
    void bytesOnTheLine()
    {
        QFETCH(bool, escPos);
        writeSettings(m_cable.nearEnd(), escPos);
        TXiaoPiaoPrint receipt(&m_lines, settingsPath());
        QCOMPARE(receipt.PortName(), m_cable.nearEnd()); // the first com line
        QCOMPARE(receipt.FooterLines(), QStringList{QStringLiteral("谢谢惠顾")});
        QSignalSpy done(&TReceiptPrinter::instance(), &TReceiptPrinter::receiptDone);
        // Print returns at once. The outcome arrives later as the bool of receiptDone.
        QVERIFY(receipt.Print());
        const QByteArray body = joined(receipt.Composed());
        const QByteArray expected = escPos ? Receipt::EscPosStart() + body + Receipt::EscPosEnd()
                                           : body;
        // The exact byte count is read, so any extra or missing framing shows up as a mismatch.
        QCOMPARE(m_cable.read(expected.size()), expected);
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), true);
        QVERIFY(body.contains("            11.25*2.00    22.50\n"));
        QFile saved(m_dir.filePath(QStringLiteral("print.text")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // print.text holds the plain body, without the ESC/POS start and end, even in ESC/POS
        // mode.
        QCOMPARE(saved.readAll(), body);
        QVERIFY(m_messages.messages.isEmpty());
    }

    void missingPort()
    {
        // print.text is removed first, so its existence afterwards shows this Print wrote it.
        QFile::remove(m_dir.filePath(QStringLiteral("print.text")));
        const QString missing = m_dir.filePath(QStringLiteral("nothing-here"));
        writeSettings(missing);
        QSignalSpy done(&TReceiptPrinter::instance(), &TReceiptPrinter::receiptDone);
        TXiaoPiaoPrint receipt(&m_lines, settingsPath());
        // Print still returns true when the port cannot be opened. The failure comes as
        // receiptDone(false) and one error message.
        QVERIFY(receipt.Print());
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(m_messages.texts(), QStringList{missing + QStringLiteral("打开端口错误！")});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("错误"));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("print.text"))));
    }

    void printerHoldsTheLine()
    {
        writeSettings(m_cable.nearEnd());
        TReceiptPrinter::instance().SetDrainTimeout(300);
        // Once the first line is out the printer says XOFF; when the cashier
        // is asked, it says XON again and the cashier sends the receipt again.
        m_messages.answer = [this](const MessageService::Message &) {
            m_cable.farEnd().write("\x11");
            m_cable.farEnd().waitForBytesWritten(1000);
            return MessageService::Button::Retry;
        };
        QSignalSpy done(&TReceiptPrinter::instance(), &TReceiptPrinter::receiptDone);
        TReceiptPrinter::instance().SetLineInterval(50);
        TXiaoPiaoPrint receipt(&m_lines, settingsPath());
        receipt.Print();
        QTRY_VERIFY(m_cable.farEnd().bytesAvailable() > 0);
        // XOFF (0x13) is sent once the first bytes are in, holding the line mid-receipt until the
        // 300 ms drain timeout runs out.
        m_cable.farEnd().write("\x13");
        QVERIFY(m_cable.farEnd().waitForBytesWritten(1000));
        // The bytes read before the XOFF are kept, so the resent receipt can be checked to follow
        // them.
        QByteArray arrived = m_cable.farEnd().readAll();
        // The timeout is generous because it covers the drain timeout, the question and the
        // complete resend at 50 per line.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
        TReceiptPrinter::instance().SetLineInterval(5);
        QCOMPARE(done.first().first().toBool(), true);
        // One question only: after Retry the second send gets through.
        QCOMPARE(m_messages.texts().size(), 1);
        QVERIFY(m_messages.texts().first().startsWith(QStringLiteral("小票打印失败：")));
        // whatever got out before the XOFF, the whole receipt follows it
        const QByteArray body = joined(receipt.Composed());
        arrived += m_cable.read(1 << 20);
        QVERIFY(arrived.size() > body.size()); // part of it twice
        QVERIFY(arrived.endsWith(body));
    }

    void cablePulledMidReceipt()
    {
        writeSettings(m_cable.nearEnd());
        TReceiptPrinter::instance().SetLineInterval(50);
        TReceiptPrinter::instance().SetDrainTimeout(500);
        QSignalSpy done(&TReceiptPrinter::instance(), &TReceiptPrinter::receiptDone);
        TXiaoPiaoPrint receipt(&m_lines, settingsPath());
        receipt.Print();
        QTRY_VERIFY(m_cable.farEnd().bytesAvailable() > 0); // the first lines are out
        // Stopping the cable removes the pseudo-terminals while lines are still going out.
        m_cable.stop();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
        TReceiptPrinter::instance().SetLineInterval(5);
        // No answer is set, so the question gets Cancel. The receipt is then dropped and reported
        // false.
        QCOMPARE(done.first().first().toBool(), false); // given up: the default answer
        QCOMPARE(m_messages.texts().size(), 1);
        QVERIFY(m_messages.texts().first().startsWith(QStringLiteral("小票打印失败：")));
        // The cable is restarted so that cleanup has one to stop.
        QVERIFY2(m_cable.start(m_dir.path()), qPrintable(m_cable.error())); // for cleanup
    }

    void queuedInOrderAndReprinted()
    {
        writeSettings(m_cable.nearEnd());
        QSignalSpy done(&TReceiptPrinter::instance(), &TReceiptPrinter::receiptDone);
        TXiaoPiaoPrint first(&m_lines, settingsPath());
        first.Print();
        m_lines.First();
        m_lines.Edit();
        // Changing the first line's quantity to 5 makes the second receipt differ from the first.
        m_lines.FieldByName(QStringLiteral("SL"))->SetAsFloat(5);
        m_lines.Post();
        TXiaoPiaoPrint second(&m_lines, settingsPath());
        second.Print();
        // The second receipt waits in the queue while the first is still going out.
        QVERIFY(TReceiptPrinter::instance().Pending() >= 1);
        // Reprint resends print.text, which now holds the second receipt.
        QVERIFY(TXiaoPiaoPrint::Reprint(settingsPath())); // the last one, again
        const QByteArray expected = joined(first.Composed()) + joined(second.Composed())
                                    + joined(second.Composed());
        QCOMPARE(m_cable.read(expected.size()), expected);
        // The queue reports three receipts: the two printed and the reprint.
        QTRY_COMPARE(done.size(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_ReceiptPrinter)
#include "tst_receiptprinter.moc"
