// A sale at the till with "打印小票" ticked, its receipt read at the far end
// of a real serial line (a socat pair of pseudo-terminals) and compared byte
// for byte with the receipt written out here; F10 sends the same bytes
// again; an item scanned while the receipt still prints starts the next bill.
#include "ClientFixture.h"
#include "SerialCable.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/pos/FrmCash.h"
#include "client/pos/FrmModify.h"
#include "client/pos/LsOut.h"
#include "client/pos/ReceiptPrinter.h"
#include "client/pos/XiaoPiaoPrint.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ModalService.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

namespace {

// The receipt of one line of 沙琪玛 as the printer must receive it: GBK, a
// line feed after every line, the name padded to 30 bytes.
QByteArray expectedReceipt(const QString &priceAndQuantity, const QString &amount)
{
    // " 沙琪玛" is 1 + 6 GBK bytes, so 23 spaces bring it to 30. The quantity total is the part of
    // priceAndQuantity after '*', trimmed. For "11.25*2.00  " that is "2.00".
    const QStringList lines{
        QStringLiteral(" 青松超市"),
        QStringLiteral(" *******************************"),
        QStringLiteral(" 时间:2026-03-09 08:05:07"),
        QStringLiteral(" 品名       单价 数量     金额"),
        QStringLiteral(" -------------------------------"),
        QStringLiteral(" 沙琪玛") + QString(23, QLatin1Char(' ')),
        QString(12, QLatin1Char(' ')) + priceAndQuantity + QStringLiteral("  ") + amount,
        QStringLiteral(" -------------------------------"),
        QStringLiteral(" 数量合计:") + priceAndQuantity.section(u'*', 1).trimmed(),
        QStringLiteral(" 金额合计:") + amount,
        QStringLiteral(" *******************************"),
        QStringLiteral(" 谢谢惠顾"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral(" "),
    };
    // The expected bytes come from Qt's own GBK encoder and not from Receipt::Gbk, so the till's
    // output is checked independently.
    QStringEncoder gbk("GBK");
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += QByteArray(gbk.encode(line)) + '\n';
    return bytes;
}

} // namespace

class tst_TillReceipt : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;
    // A new till window is made for each test and destroyed in cleanup.
    std::unique_ptr<TfrmLsOut> m_till;
    SerialCable m_cable;

    DataSet *header() const { return m_data->dataSet(QStringLiteral("Lskdzb")); }
    DataSet *lines() const { return m_data->dataSet(QStringLiteral("Lskd")); }
    QString printText() const { return m_home.filePath(QStringLiteral("print.text")); }

    // A code is typed into the code field and Return enters it.
    void scan(const QString &code)
    {
        QTest::keyClicks(m_till->edtCode, code);
        QTest::keyClick(m_till->edtCode, Qt::Key_Return);
    }
    void press(Qt::Key key) { QTest::keyClick(m_till->edtCode, key); }

    // F9, the tender dialog confirmed as it opens; whether 打印小票 was ticked.
    bool checkout()
    {
        bool ticked = false;
        // Dialogs other than the tender dialog are rejected. The tick of 打印小票 is read before OK is
        // pressed.
        ModalService::script([&ticked](QDialog *dialog) {
            auto *cash = qobject_cast<TFrmCash *>(dialog);
            if (!cash)
                return int(QDialog::Rejected);
            ticked = cash->cbPrint->isChecked();
            QTest::keyClick(cash->btnOK, Qt::Key_Space);
            return cash->result();
        });
        // The scripted dialog runs while F9 is handled, so ticked is already set when press
        // returns.
        press(Qt::Key_F9);
        return ticked;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        signInAsSys(m_rights, *m_data);
        m_rights.LoadRights(*m_data);
        QVERIFY2(m_cable.start(m_home.path()), qPrintable(m_cable.error()));
        QFile ini(m_home.filePath(QStringLiteral("SysConfig.ini")));
        QVERIFY(ini.open(QIODevice::Append));
        // The file is opened in append mode, so settings already in SysConfig.ini stay. The
        // header, footer, printing switch and cable port are added.
        ini.write(QStringLiteral("[pos_title]\r\n青松超市\r\n[pos_root]\r\n谢谢惠顾=1\r\n"
                                 "[xiaopiao]\r\nprint=1\r\n[port]\r\ncom=%1\r\n")
                      .arg(m_cable.nearEnd())
                      .toUtf8());
        ini.close();
        // The fixed clock matches the time line in expectedReceipt.
        TXiaoPiaoPrint::SetClock([] { return QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)); });
        TReceiptPrinter::instance().SetLineInterval(5);
    }
    void cleanupTestCase()
    {
        m_cable.stop();
        TXiaoPiaoPrint::SetClock(nullptr);
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        m_messages.clear();
        ModalService::reset();
        m_till = std::make_unique<TfrmLsOut>(*m_data, m_rights);
        m_till->resize(1000, 600);
        m_till->show();
        QCoreApplication::processEvents();
    }
    void cleanup()
    {
        // Printing has to end before the till closes, so a receipt still going out is not cut off.
        QTRY_VERIFY(!TReceiptPrinter::instance().Busy());
        TReceiptPrinter::instance().SetLineInterval(5);
        // No is the answer to the question shown when a till with a sale is closed.
        m_messages.answers = {Button::No}; // a sale left on screen is dropped
        m_till->close();
        m_till.reset();
        // Whatever the far end still holds is discarded, so it cannot appear in the next test's
        // reads.
        m_cable.farEnd().readAll();
        // Any dialog that no script answered shows up in this list.
        QCOMPARE(ModalService::unexpected(), QStringList());
    }

    void receiptOfASaleAndF10()
    {
        scan(QStringLiteral("0005"));
        ModalService::script([](QDialog *dialog) {
            auto *change = qobject_cast<TFrmModify *>(dialog);
            if (!change)
                return int(QDialog::Rejected);
            // Quantity 2, price 12.50 and discount 0.9 give 2 × 11.25 = 22.5, the total checked
            // next.
            change->SetValues(QStringLiteral("2"),
                              QStringLiteral("12.50"),
                              QStringLiteral("0.9"),
                              QString());
            change->btnOK->click();
            return change->result();
        });
        press(Qt::Key_F5);
        QCOMPARE(m_till->TotalText(), QStringLiteral("22.5"));
        QVERIFY(checkout());
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        // After checkout the till is empty for the next bill.
        QCOMPARE(m_till->TotalText(), QStringLiteral("0.0"));

        // The two trailing spaces in "11.25*2.00  ", plus the two added by expectedReceipt, put
        // 22.50 at the line's end.
        const QByteArray expected = expectedReceipt(QStringLiteral("11.25*2.00  "),
                                                    QStringLiteral("22.50"));
        QVERIFY(expected.contains("            11.25*2.00    22.50\n"));
        QCOMPARE(m_cable.read(expected.size()), expected);
        QFile saved(printText());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), expected);
        QTRY_VERIFY(!TReceiptPrinter::instance().Busy());

        // F10 on the empty till: the same bytes once more.
        press(Qt::Key_F10);
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        QCOMPARE(m_cable.read(expected.size()), expected);
        QVERIFY(m_till->btnReprint->isVisible());
        QCOMPARE(m_till->btnReprint->text(), QStringLiteral("重打小票F10"));
    }

    // The cashier rings up the next customer while the receipt still goes
    // out line by line: the item starts a new bill, the receipt stays whole.
    void scanWhileTheReceiptPrints()
    {
        // At 100 between lines the receipt is still going out when the next item is scanned.
        TReceiptPrinter::instance().SetLineInterval(100);
        scan(QStringLiteral("0005"));
        const QString first = header()->FieldByName(QStringLiteral("DJBH"))->AsString();
        QVERIFY(checkout());
        QVERIFY(TReceiptPrinter::instance().Busy());
        scan(QStringLiteral("0001"));
        QVERIFY(TReceiptPrinter::instance().Busy());
        QCOMPARE(m_messages.texts().join(u'|'), QString());
        // The new bill holds only 0001, and its total of 8.9 replaces that of the sale being
        // printed.
        QCOMPARE(lines()->RecordCount(), 1);
        QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(), QStringLiteral("0001"));
        QVERIFY(header()->FieldByName(QStringLiteral("DJBH"))->AsString() != first);
        QCOMPARE(m_till->TotalText(), QStringLiteral("8.9"));
        // The receipt is of the first sale only: 0005 at 12.50 × 1.00, complete despite the scan.
        const QByteArray expected = expectedReceipt(QStringLiteral("12.50*1.00  "),
                                                    QStringLiteral("12.50"));
        QCOMPARE(m_cable.read(expected.size()), expected);
    }
};

QTEST_MAIN(tst_TillReceipt)
#include "tst_tillreceipt.moc"
