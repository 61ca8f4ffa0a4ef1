// A row as it travels: each cell typed by its column (dates as tagged
// serials, booleans from -1/0, whole floats as floats), straight from the
// store's values.
#include "common/WireValue.h"
#include "server/RowEncoder.h"

#include <QCborArray>
#include <QTest>

namespace {

// One row of one column, as a store would hand it over.
class OneCell : public ResultCursor
{
public:
    // The view in m_value.bytes is pointed at the member copy m_bytes rather than at the argument,
    // so the text stays readable for as long as the cursor lives; an empty byte array leaves the
    // value's own bytes as they came.
    OneCell(FieldType type, RawValue value, QByteArray bytes = {})
        : m_value(value)
        , m_bytes(std::move(bytes))
    {
        ResultColumn column;
        column.type = type;
        m_columns.append(column);
        if (!m_bytes.isEmpty())
            m_value.bytes = QByteArrayView(m_bytes);
    }
    const QVector<ResultColumn> &columns() const override { return m_columns; }
    // The cursor stands on its single row from the start: next() never advances and value()
    // answers nothing, so every expectation in the test can only be met from what raw() returns.
    bool next() override { return false; }
    QVariant value(int) const override { return QVariant(); }
    RawValue raw(int) const override { return m_value; }

private:
    QVector<ResultColumn> m_columns;
    RawValue m_value;
    // Owns the bytes that m_value.bytes views for a text cell.
    QByteArray m_bytes;
};

ResultCursor::RawValue integer(qint64 v)
{
    ResultCursor::RawValue r;
    r.kind = ResultCursor::RawValue::Integer;
    r.integer = v;
    return r;
}

ResultCursor::RawValue real(double v)
{
    ResultCursor::RawValue r;
    r.kind = ResultCursor::RawValue::Real;
    r.real = v;
    return r;
}

// A text value carries no bytes of its own here; OneCell attaches them from the string it is
// handed.
ResultCursor::RawValue text()
{
    ResultCursor::RawValue r;
    r.kind = ResultCursor::RawValue::Text;
    return r;
}

} // namespace

class tst_RowEncoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The kind column picks the raw value: 0 and 1 read number as an integer or a real, 2 reads
    // textValue, and 3 leaves the value default-constructed, which the null row expects to come
    // out as CBOR null. The column type changes the outcome: 12.0 stays a float in a Float column,
    // while 5.0 in an Integer column arrives as the integer 5.
    void cellsTravelTyped_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind"); // 0 integer, 1 real, 2 text, 3 null
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("textValue");
        QTest::addColumn<QCborValue>("expected");
        QTest::newRow("True is -1")
            << int(FieldType::Boolean) << 0 << -1.0 << QString() << QCborValue(true);
        QTest::newRow("False is 0")
            << int(FieldType::Boolean) << 0 << 0.0 << QString() << QCborValue(false);
        QTest::newRow("a whole date") << int(FieldType::DateTime) << 0 << 46023.0 << QString()
                                      << WireValue::fromDateSerial(46023);
        QTest::newRow("a date with its time") << int(FieldType::DateTime) << 1 << 46023.5
                                              << QString() << WireValue::fromDateSerial(46023.5);
        QTest::newRow("a date stored as text")
            << int(FieldType::DateTime) << 2 << 0.0 << QStringLiteral("2026-01-01")
            << WireValue::fromDateSerial(46023);
        QTest::newRow("a whole float stays a float")
            << int(FieldType::Float) << 0 << 12.0 << QString() << QCborValue(12.0);
        QTest::newRow("a whole real in an integer column")
            << int(FieldType::Integer) << 1 << 5.0 << QString() << QCborValue(5);
        QTest::newRow("text") << int(FieldType::Text) << 2 << 0.0 << QStringLiteral("青松")
                              << QCborValue(QStringLiteral("青松"));
        QTest::newRow("null") << int(FieldType::Float) << 3 << 0.0 << QString()
                              << QCborValue(QCborValue::Null);
    }
    void cellsTravelTyped()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(double, number);
        QFETCH(QString, textValue);
        QFETCH(QCborValue, expected);
        ResultCursor::RawValue raw;
        if (kind == 0)
            raw = integer(qint64(number));
        else if (kind == 1)
            raw = real(number);
        else if (kind == 2)
            raw = text();
        // Bytes are passed only for text, so for the numeric kinds the constructor leaves the raw
        // value untouched.
        const OneCell cursor(FieldType(type), raw, kind == 2 ? textValue.toUtf8() : QByteArray());
        const QCborValue row = QCborValue::fromCbor(encodeRow(cursor, {FieldType(type)}));
        QCOMPARE(row.toArray().size(), 1);
        QCOMPARE(row.toArray().at(0), expected);
    }
};

QTEST_GUILESS_MAIN(tst_RowEncoder)
#include "tst_rowencoder.moc"
