// The receipt's bytes as the printer receives them, composed from a bill's
// lines: header and footer texts, column widths counted in GBK bytes, cuts
// that never split a character, prices with the line's discount, totals.
#include "client/data/DataSet.h"
#include "client/pos/ReceiptText.h"

#include <QStringDecoder>
#include <QTest>

namespace {

// Every expected line goes through Receipt::Gbk, the same encoder Compose uses, so a mismatch in a
// comparison points at layout and not at encoding.
QByteArray gbk(const QString &text)
{
    return Receipt::Gbk(text);
}

} // namespace

class tst_Receipt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeReceipt()
    {
        const QDateTime now(QDate(2026, 3, 9), QTime(8, 5, 7));
        // The price is passed with the discount already applied: 12.5 × 0.9 = 11.25, and 11.25 × 2
        // = 22.50. The header lines, the footer lines and the clock follow as separate arguments.
        const QVector<QByteArray> lines = Receipt::Compose({{QStringLiteral("可乐"), 12.5 * 0.9, 2}},
                                                           {QStringLiteral("青松超市"),
                                                            QStringLiteral("电话")},
                                                           {QStringLiteral("谢谢惠顾")},
                                                           now);
        // Each text line starts with one space. The name line is " 可乐" (1 + 4 GBK bytes) plus 25
        // spaces, which makes 30 bytes. Four " " lines close the receipt.
        const QVector<QByteArray> expected{
            gbk(QStringLiteral(" 青松超市")),
            gbk(QStringLiteral(" 电话")),
            " *******************************",
            gbk(QStringLiteral(" 时间:2026-03-09 08:05:07")),
            gbk(QStringLiteral(" 品名       单价 数量     金额")),
            " -------------------------------",
            gbk(QStringLiteral(" 可乐")) + QByteArray(25, ' '),
            "            11.25*2.00    22.50",
            " -------------------------------",
            gbk(QStringLiteral(" 数量合计:2.00")),
            gbk(QStringLiteral(" 金额合计:22.50")),
            " *******************************",
            gbk(QStringLiteral(" 谢谢惠顾")),
            " ",
            " ",
            " ",
            " ",
        };
        QCOMPARE(lines, expected);
    }

    void withoutHeader()
    {
        // With no header lines, Compose puts a default title in their place.
        const QVector<QByteArray> lines = Receipt::Compose({}, {}, {}, QDateTime::currentDateTime());
        QCOMPARE(lines.first(), gbk(QStringLiteral("            POS小票")));
        // Without footer lines, the closing star row is followed only by the four " " lines, so it
        // sits at size − 5.
        QCOMPARE(lines.at(lines.size() - 5), QByteArray(" *******************************"));
    }

    void nameColumn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("line");
        // " ABC" is 4 bytes, so 26 spaces fill the column to 30.
        QTest::newRow("short, padded") << "ABC" << QByteArray(" ABC") + QByteArray(26, ' ');
        // The leading space takes one byte, so only 29 of the 40 characters fit.
        QTest::newRow("40 bytes keep 29")
            << QString(40, QLatin1Char('x')) << QByteArray(" ") + QByteArray(29, 'x');
        // " A" and 14 characters of two bytes fill the 30 bytes exactly
        QTest::newRow("double bytes that fit")
            << "A" + QString(14, QChar(0x54C1)) << " A" + gbk(QString(14, QChar(0x54C1)));
        // with "AB" the 14th character would be cut in half: dropped, a space instead
        QTest::newRow("a split character is dropped")
            << "AB" + QString(14, QChar(0x54C1)) << " AB" + gbk(QString(13, QChar(0x54C1))) + ' ';
        // The emoji has no GBK code and comes out as '?'. " 茶?" is 1 + 2 + 1 = 4 bytes, followed
        // by 26 spaces.
        QTest::newRow("outside GBK")
            << QStringLiteral("茶😀") << gbk(QStringLiteral(" 茶?")) + QByteArray(26, ' ');
    }
    void nameColumn()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        // With one header line the rows are header, stars, time, column titles and dashes, so the
        // name line is at index 5.
        const QVector<QByteArray> lines = Receipt::Compose({{name, 1, 1}},
                                                           {QStringLiteral("x")},
                                                           {},
                                                           QDateTime::currentDateTime());
        QCOMPARE(lines.at(5), line);
        // The name column is 30 bytes in every case: padded, cut, or cut and then padded.
        QCOMPARE(lines.at(5).size(), 30);
        // a whole number of characters: it decodes without a broken one
        QStringDecoder decoder("GBK");
        // Feeding the whole line to one decoder fails if the cut left half of a two-byte character
        // behind.
        decoder.decode(lines.at(5));
        QVERIFY(!decoder.hasError());
    }

    void linesOfTheBill()
    {
        DataSet lines;
        lines.addField(QStringLiteral("aPM"), FieldDataType::String, 40);
        lines.addField(QStringLiteral("DJ"), FieldDataType::Float);
        lines.addField(QStringLiteral("SL"), FieldDataType::Float);
        lines.addField(QStringLiteral("NZK"), FieldDataType::Float);
        lines.CreateDataSet();
        lines.AppendRecord({QStringLiteral("可乐"), 12.5, 2.0, 0.9});
        lines.AppendRecord({QStringLiteral("面包"), 4.0, 3.0, 1.0});
        // The cursor is left on the second record before LinesOf is called. The RecNo check below
        // shows that LinesOf still reads both records and puts the cursor back.
        lines.First();
        lines.Next();
        const QVector<Receipt::Line> read = Receipt::LinesOf(lines);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).price, 11.25);
        QCOMPARE(read.at(1).quantity, 3.0);
        QCOMPARE(lines.RecNo(), 2); // the cursor stays where the till left it
        // Quantity 2 + 3 = 5.00. Amount 2 × 11.25 + 3 × 4.0 = 34.50. The date passed is empty.
        const QVector<QByteArray> receipt = Receipt::Compose(read, {QStringLiteral("x")}, {}, {});
        QVERIFY(receipt.contains(gbk(QStringLiteral(" 数量合计:5.00"))));
        QVERIFY(receipt.contains(gbk(QStringLiteral(" 金额合计:34.50"))));
    }
};

QTEST_GUILESS_MAIN(tst_Receipt)
#include "tst_receipt.moc"
