// Amounts drawn in ledger style: the characters one per slot, the colours of
// the slot lines, and a drawn cell read back pixel by pixel, including an
// amount too long for its cell, which must never lose a digit.
#include "client/ui/LedgerAmount.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

QImage drawn(const QVariant &amount, int width, const QFont &font)
{
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawLedgerAmount(painter, QRect(0, 0, width, 20), amount, font);
    return image;
}

bool columnHas(const QImage &image, int x, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) == colour)
            return true;
    }
    return false;
}

bool hasPixelOf(const QImage &image, const QColor &colour)
{
    for (int x = 0; x < image.width(); ++x) {
        if (columnHas(image, x, colour))
            return true;
    }
    return false;
}

} // namespace

class tst_LedgerAmount : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void digits_data();
    void digits();
    void lineColours();
    void drawnCell();
    void tooLongForTheCellIsWrittenWhole();
};

void tst_LedgerAmount::digits_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("digits");
    QTest::newRow("whole") << 1234.0 << "123400";
    QTest::newRow("one decimal") << 1234.5 << "123450";
    QTest::newRow("rounded half up") << 2.675 << "268";
    QTest::newRow("under one") << 0.05 << "005";
    QTest::newRow("zero") << 0.0 << "000";
    QTest::newRow("negative") << -3.0 << "-300";
    QTest::newRow("negative rounding to zero") << -0.001 << "000";
}

void tst_LedgerAmount::digits()
{
    QFETCH(double, amount);
    QFETCH(QString, digits);
    QCOMPARE(LedgerDigits(amount), digits);
}

void tst_LedgerAmount::lineColours()
{
    const QColor green(0, 128, 0), red(Qt::red), silver(192, 192, 192);
    QCOMPARE(LedgerLineColour(-1), green); // right edge
    QCOMPARE(LedgerLineColour(0), silver); // between the two decimals
    QCOMPARE(LedgerLineColour(1), red);    // left of the decimals
    QCOMPARE(LedgerLineColour(2), silver);
    QCOMPARE(LedgerLineColour(3), silver);
    QCOMPARE(LedgerLineColour(4), green); // thousands
    QCOMPARE(LedgerLineColour(5), silver);
    QCOMPARE(LedgerLineColour(7), green); // millions
    QCOMPARE(LedgerLineColour(10), green);
}

void tst_LedgerAmount::drawnCell()
{
    QFont font = QApplication::font();
    const int slot = QFontMetrics(font).horizontalAdvance(QLatin1Char('8')) + 4;
    const int width = slot * 8 + 3;
    const QImage positive = drawn(1234.56, width, font);
    QVERIFY(columnHas(positive, width - 1, QColor(0, 128, 0)));
    QVERIFY(columnHas(positive, width - 1 - 2 * slot, QColor(Qt::red)));
    QVERIFY(columnHas(positive, width - 1 - 5 * slot, QColor(0, 128, 0)));
    QVERIFY(columnHas(positive, width - 1 - slot, QColor(192, 192, 192)));
    QVERIFY(hasPixelOf(positive, Qt::black)); // the digits
    // a negative amount is written in red: red pixels away from the red line
    const QImage negative = drawn(-5.0, width, font);
    bool redDigit = false;
    for (int x = width - 3 * slot + 1; x < width - 1 && !redDigit; ++x) {
        if (x % slot == (width - 1) % slot)
            continue; // a slot line
        for (int y = 0; y < negative.height() && !redDigit; ++y) {
            const QColor c = negative.pixelColor(x, y);
            redDigit = c.red() > 200 && c.green() < 100 && c.blue() < 100;
        }
    }
    QVERIFY(redDigit);
    QVERIFY(!hasPixelOf(negative, Qt::black));
    // Null: lines but no digits
    const QImage empty = drawn(QVariant(), width, font);
    QVERIFY(columnHas(empty, width - 1 - 2 * slot, QColor(Qt::red)));
    QVERIFY(!hasPixelOf(empty, Qt::black));
}

void tst_LedgerAmount::tooLongForTheCellIsWrittenWhole()
{
    QFont font = QApplication::font();
    const int slot = QFontMetrics(font).horizontalAdvance(QLatin1Char('8')) + 4;
    // 9 characters into 5 slots: no slots, the whole amount as text
    const QImage image = drawn(1234567.0, slot * 5 + 2, font);
    QVERIFY(!columnHas(image, image.width() - 1 - 2 * slot, QColor(Qt::red)));
    QVERIFY(hasPixelOf(image, Qt::black));
}

QTEST_MAIN(tst_LedgerAmount)
#include "tst_ledgeramount.moc"
