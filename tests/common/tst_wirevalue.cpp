// Dates as Jet serials and values as they cross the wire.
#include "common/JetDate.h"
#include "common/WireValue.h"

#include <QTest>

// Checks JetDate's serials both ways, and WireValue's dates and number text.
class tst_WireValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("serial");
        QTest::newRow("epoch") << QStringLiteral("1899-12-30 00:00:00") << 0.0;
        QTest::newRow("2026-01-01") << QStringLiteral("2026-01-01 00:00:00") << 46023.0;
        QTest::newRow("noon") << QStringLiteral("2026-01-01 12:00:00") << 46023.5;
        // 23:59:59 is 86399 of a day's 86400 seconds past 2024-03-05, whose serial is 45356.
        QTest::newRow("day end") << QStringLiteral("2024-03-05 23:59:59")
                                 << 45356.0 + 86399.0 / 86400.0;
        // -1 is 1899-12-29, and the .25 adds six hours going forward, not back.
        QTest::newRow("before epoch, fraction counts forward")
            << QStringLiteral("1899-12-29 06:00:00") << -1.25;
        // 2000 is divisible by 400, so it is a leap year and February 29 exists.
        QTest::newRow("leap day") << QStringLiteral("2000-02-29 00:00:00") << 36585.0;
    }
    void serials()
    {
        QFETCH(QString, text);
        QFETCH(double, serial);
        const auto parsed = JetDate::parse(text);
        QVERIFY(parsed);
        QCOMPARE(*parsed, serial);
        // toText must give back the same text, seconds included.
        QCOMPARE(JetDate::toText(serial), text);
    }

    void badDateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not a date") << QStringLiteral("明天");
        // Well-formed texts naming no real day or hour are refused too.
        QTest::newRow("february 30") << QStringLiteral("2026-02-30");
        QTest::newRow("hour 25") << QStringLiteral("2026-01-01 25:00");
    }
    void badDateTexts()
    {
        QFETCH(QString, text);
        QVERIFY(!JetDate::parse(text));
    }

    void datesRoundTrip()
    {
        const QDateTime when(QDate(2026, 5, 4), QTime(8, 30), Qt::UTC);
        // A UTC time sent through WireValue and back must come back equal.
        QCOMPARE(WireValue::toVariant(WireValue::fromVariant(when)).toDateTime(), when);
    }

    void shortestNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
        // As a double, 0.1 + 0.2 is not 0.3; its shortest exact text needs seventeen digits.
        QTest::newRow("sum error") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
        // A whole number comes out with no decimal point or exponent.
        QTest::newRow("whole") << 200.0 << QStringLiteral("200");
        QTest::newRow("negative") << -2.5 << QStringLiteral("-2.5");
    }
    void shortestNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(WireValue::formatNumber(value), text);
        // The text must parse back to the very same double.
        QCOMPARE(text.toDouble(), value);
    }
};

QTEST_GUILESS_MAIN(tst_WireValue)
#include "tst_wirevalue.moc"
