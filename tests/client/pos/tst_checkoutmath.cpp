// The checkout's arithmetic without a window: the change handed back (also
// when the customer pays too little), a line's amount in decimal, the keys
// the discount box takes, and the discount a member's level brings, with
// the company's default for a member without one.
#include "client/data/DataConnection.h"
#include "client/pos/CheckoutMath.h"

#include <QTest>

// Every data function feeds rows to the slot of the same name, which QtTest runs once per row;
// each check is a static call into Checkout with text in, so nothing here needs a window, a server
// or another test's data.
class tst_CheckoutMath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void change_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("change");
        // Change is tendered minus due, given back as plain text: 100 − 95.5 gives "4.5", and a
        // shortfall comes back negative, 90 − 95.5 giving "-5.5", rather than being refused.
        QTest::newRow("100 for 95.5") << "95.5"
                                      << "100"
                                      << "4.5";
        QTest::newRow("90 for 95.5 falls short") << "95.5"
                                                 << "90"
                                                 << "-5.5";
        QTest::newRow("exact") << "11.25"
                               << "11.25"
                               << "0";
        // As doubles 1 − 0.7 is 0.30000000000000004, so this row passes only if the difference is
        // taken and printed without a binary remainder.
        QTest::newRow("no binary tail") << "0.7"
                                        << "1"
                                        << "0.3";
        // Commas are read as grouping and dropped: 1200.5 − 1000 is "200.5", and the result
        // carries no separator.
        QTest::newRow("thousands separators") << "1,000"
                                              << "1,200.5"
                                              << "200.5";
        // An empty box on either side gives empty change, not "0"; LineAmountText below treats an
        // empty price as 0 instead.
        QTest::newRow("nothing tendered") << "95.5"
                                          << ""
                                          << "";
        QTest::newRow("nothing due") << ""
                                     << "100"
                                     << "";
    }
    void change()
    {
        QFETCH(QString, due);
        QFETCH(QString, tendered);
        QFETCH(QString, change);
        // The comparison is on text, so "4.50" or "0.00" would fail: trailing zeros must not
        // appear.
        QCOMPARE(Checkout::ChangeText(due, tendered), change);
    }

    void notANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "abc";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("a minus alone") << "-";
        // An apostrophe inside a number is refused like any other stray sign, not read as a
        // grouping mark.
        QTest::newRow("a quote") << "1'0";
    }
    void notANumber()
    {
        QFETCH(QString, text);
        const QString expected = QStringLiteral("“%1”不是有效的数字").arg(text);
        // Returns an empty string when nothing is thrown, so a text that is accepted fails the
        // comparison; an exception of another type is not caught and ends the test.
        auto messageOf = [](const std::function<void()> &work) {
            try {
                work();
            } catch (const DataError &error) {
                return error.message();
            }
            return QString();
        };
        // The bad text is tried as the tendered amount, as the amount due and as a line's price;
        // each must raise a DataError with the same message.
        QCOMPARE(messageOf([&] { Checkout::ChangeText(QStringLiteral("95.5"), text); }), expected);
        QCOMPARE(messageOf([&] { Checkout::ChangeText(text, QStringLiteral("100")); }), expected);
        QCOMPARE(messageOf([&] {
                     Checkout::LineAmountText(QStringLiteral("2"), text, QStringLiteral("1"));
                 }),
                 expected);
    }

    void lineAmount_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("amount");
        // Amount is quantity × price × discount: 2 × 10 × 0.8 is 16, printed without a decimal
        // part.
        QTest::newRow("2 x 10 x 0.8") << "2"
                                      << "10"
                                      << "0.8"
                                      << "16";
        QTest::newRow("12.50 at 0.9") << "1"
                                      << "12.50"
                                      << "0.9"
                                      << "11.25";
        // 3 × 1.1 as doubles is 3.3000000000000003; the row needs "3.3".
        QTest::newRow("3 x 1.1 without a tail") << "3"
                                                << "1.1"
                                                << "1"
                                                << "3.3";
        // 0.5 × 9.99 × 0.875 is 4.370625, kept to four decimal places as "4.3706".
        QTest::newRow("kept to four places") << "0.5"
                                             << "9.99"
                                             << "0.875"
                                             << "4.3706";
        QTest::newRow("an empty box is 0") << "2"
                                           << ""
                                           << "1"
                                           << "0";
        QTest::newRow("a return") << "-1"
                                  << "8.9"
                                  << "1"
                                  << "-8.9";
    }
    void lineAmount()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, amount);
        QCOMPARE(Checkout::LineAmountText(quantity, price, discount), amount);
    }

    void discountKeys_data()
    {
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digit") << QChar(u'7') << true;
        QTest::newRow("zero") << QChar(u'0') << true;
        QTest::newRow("point") << QChar(u'.') << true;
        QTest::newRow("backspace") << QChar(8) << true;
        QTest::newRow("letter") << QChar(u'a') << false;
        // Minus and comma are refused, so the box cannot take a negative or grouped discount; code
        // 8, backspace, passes with the ASCII digits and the point.
        QTest::newRow("minus") << QChar(u'-') << false;
        QTest::newRow("comma") << QChar(u',') << false;
        // A full-width digit counts as a digit to QChar::isDigit, yet is refused here, so the
        // check has to be narrower than isDigit.
        QTest::newRow("full-width digit") << QChar(u'５') << false;
    }
    void discountKeys()
    {
        QFETCH(QChar, key);
        QFETCH(bool, accepted);
        QCOMPARE(Checkout::DiscountKeyAccepted(key), accepted);
    }

    void memberDiscount_data()
    {
        QTest::addColumn<QVariant>("levelDiscount");
        QTest::addColumn<double>("companyDiscount");
        QTest::addColumn<double>("discount");
        // The level's discount is rounded to two places: 0.875 becomes 0.88 and is used over the
        // company's 1.0.
        QTest::newRow("0.875 rounds up") << QVariant(0.875) << 1.0 << 0.88;
        QTest::newRow("level at 0.9") << QVariant(0.9) << 0.95 << 0.9;
        QTest::newRow("no level: the company's") << QVariant() << 0.95 << 0.95;
        // A level discount of 0, or one that rounds to 0 as 0.004 does, counts as none and the
        // company's default applies; a value above 1, as in the last row, is not clamped.
        QTest::newRow("level without discount") << QVariant(0.0) << 0.95 << 0.95;
        QTest::newRow("rounds to nothing") << QVariant(0.004) << 0.9 << 0.9;
        // With neither a level discount nor a company default the result is 1.0, full price.
        QTest::newRow("no company default either") << QVariant() << 0.0 << 1.0;
        QTest::newRow("above 1 stays") << QVariant(1.1) << 1.0 << 1.1;
    }
    void memberDiscount()
    {
        QFETCH(QVariant, levelDiscount);
        QFETCH(double, companyDiscount);
        QFETCH(double, discount);
        QCOMPARE(Checkout::MemberDiscount(levelDiscount, companyDiscount), discount);
    }
};

// QTEST_GUILESS_MAIN builds only a QCoreApplication, enough since no widget is made.
QTEST_GUILESS_MAIN(tst_CheckoutMath)
#include "tst_checkoutmath.moc"
