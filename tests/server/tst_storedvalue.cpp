// Values from the wire as they enter a column, converted as Jet converts on
// assignment.
#include "common/WireValue.h"
#include "server/StoredValue.h"

#include <QTest>

class tst_StoredValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storing_data()
    {
        QTest::addColumn<QCborValue>("wire");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("fails");
        // FieldType values are stored in the int test column and converted back with
        // FieldType(type) in storing().
        const int text = int(FieldType::Text), integer = int(FieldType::Integer),
                  small = int(FieldType::SmallInt), flt = int(FieldType::Float),
                  boolean = int(FieldType::Boolean), date = int(FieldType::DateTime);
        // Yes/No columns hold true as -1, as Jet does, and any nonzero number counts as true.
        QTest::newRow("true is -1")
            << QCborValue(true) << boolean << QVariant(qlonglong(-1)) << false;
        QTest::newRow("false is 0")
            << QCborValue(false) << boolean << QVariant(qlonglong(0)) << false;
        QTest::newRow("nonzero number is true")
            << QCborValue(5) << boolean << QVariant(qlonglong(-1)) << false;
        // 2026-01-01 is date serial 46023, the number of days since 1899-12-30. A tagged date
        // carries its serial as it is, fractional day included.
        QTest::newRow("date text into date")
            << QCborValue(QStringLiteral("2026-01-01")) << date << QVariant(46023.0) << false;
        QTest::newRow("tagged date")
            << WireValue::fromDateSerial(46023.25) << date << QVariant(46023.25) << false;
        QTest::newRow("bad date text")
            << QCborValue(QStringLiteral("2026-13-01")) << date << QVariant() << true;
        // Grouping commas are accepted in number text. A word that is not a number fails.
        QTest::newRow("number text into float")
            << QCborValue(QStringLiteral("1,234.5")) << flt << QVariant(1234.5) << false;
        QTest::newRow("word into float")
            << QCborValue(QStringLiteral("十二")) << flt << QVariant() << true;
        // 2.5 lies exactly halfway, and rounding to even gives 2 rather than 3.
        QTest::newRow("float into integer rounds half to even")
            << QCborValue(2.5) << integer << QVariant(qlonglong(2)) << false;
        // 40000 lies outside SmallInt's range of -32768 to 32767, so it fails instead of wrapping.
        QTest::newRow("small integer range") << QCborValue(40000) << small << QVariant() << true;
        QTest::newRow("number into text")
            << QCborValue(0.1) << text << QVariant(QStringLiteral("0.1")) << false;
        // Null passes through unchanged whatever the column type.
        QTest::newRow("null stays null")
            << QCborValue(QCborValue::Null) << flt << QVariant() << false;
    }
    void storing()
    {
        QFETCH(QCborValue, wire);
        QFETCH(int, type);
        QFETCH(QVariant, stored);
        QFETCH(bool, fails);
        QString error;
        const QVariant result = StoredValue::fromWire(wire, FieldType(type), &error);
        // A failure shows only as a non-empty error, and the result is compared only when the row
        // expects success.
        QCOMPARE(!error.isEmpty(), fails);
        if (!fails)
            QCOMPARE(result, stored);
    }
};

QTEST_GUILESS_MAIN(tst_StoredValue)
#include "tst_storedvalue.moc"
