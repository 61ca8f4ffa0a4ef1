// The spool that keeps a result's rows until the client fetches them: the
// rows come back in order and whole, in packets bounded by rows and bytes,
// from memory while the session's budget lasts and from a file past it.
#include "server/ResultSpool.h"
#include "server/store/Database.h"

#include <QTest>

namespace {

// n rows of one text cell each, "r<first>", "r<first+1>", … padded to width.
RowCodec::EncodedRows rows(int first, int n, int width = 10)
{
    RowCodec::RowWriter writer({FieldType::Text});
    for (int i = first; i < first + n; ++i) {
        writer.beginRow();
        writer.appendText(QByteArray("r") + QByteArray::number(i).rightJustified(width, '0'));
        writer.endRow();
    }
    return writer.written();
}

// The numbers of the rows in a packet's bytes.
QList<int> numbersIn(const QByteArray &bytes, qsizetype count)
{
    QByteArray reply = RowCodec::encodeRowsReply(QCborValue(1), {}, bytes, count);
    const RowsReply read = readRowsReply(reply);
    QList<int> numbers;
    for (const QVector<QVariant> &row : read.rows)
        numbers << row.value(0).toString().mid(1).toInt();
    return numbers;
}

QList<int> range(int first, int n)
{
    QList<int> numbers;
    for (int i = first; i < first + n; ++i)
        numbers << i;
    return numbers;
}

} // namespace

class tst_ResultSpool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsComeBackInOrder_data()
    {
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<qint64>("maxRows");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("firstPacket");
        // Each row is 13 bytes: an array head, a string head and 11 characters.
        QTest::newRow("all in memory, by rows")
            << qint64(1 << 20) << qint64(70) << qint64(1 << 20) << 70;
        QTest::newRow("all in the file, by rows")
            << qint64(0) << qint64(70) << qint64(1 << 20) << 70;
        QTest::newRow("memory then file")
            << qint64(13 * 150) << qint64(70) << qint64(1 << 20) << 70;
        QTest::newRow("by bytes") << qint64(13 * 150) << qint64(0) << qint64(13 * 45) << 45;
        QTest::newRow("by bytes, less than a row") << qint64(0) << qint64(0) << qint64(5) << 1;
    }
    void rowsComeBackInOrder()
    {
        QFETCH(qint64, memory);
        QFETCH(qint64, maxRows);
        QFETCH(qint64, maxBytes);
        QFETCH(int, firstPacket);
        ResultSpool::Budget budget{memory, 1 << 20, 1 << 20};
        {
            ResultSpool spool(budget, 1000);
            for (int chunk = 0; chunk < 5; ++chunk)
                spool.append(rows(chunk * 100, 100));
            QCOMPARE(spool.rowsLeft(), 500);
            QList<int> seen;
            bool first = true;
            while (spool.rowsLeft() > 0) {
                QByteArray bytes;
                const qsizetype n = spool.take(maxRows, maxBytes, bytes);
                QVERIFY(n > 0);
                if (first)
                    QCOMPARE(n, firstPacket);
                first = false;
                seen += numbersIn(bytes, n);
            }
            QCOMPARE(seen, range(0, 500));
            QByteArray nothing;
            QCOMPARE(spool.take(10, 1000, nothing), 0);
        }
        // Everything held is given back.
        QCOMPARE(budget.memoryLeft, memory);
        QCOMPARE(budget.fileLeft, qint64(1 << 20));
    }

    void budgetIsSharedAndBounded()
    {
        ResultSpool::Budget budget{13 * 100, 13 * 1000, 13 * 1000};
        ResultSpool first(budget, 1000);
        first.append(rows(0, 100)); // fills the memory
        QCOMPARE(budget.memoryLeft, 0);
        ResultSpool second(budget, 1000);
        second.append(rows(0, 100)); // to the file
        QCOMPARE(budget.memoryLeft, 0);
        QVERIFY(budget.fileLeft < 13 * 1000 - 13 * 100);
        QVERIFY_THROWS_EXCEPTION(ServerError, second.append(rows(100, 1000)));
        try {
            second.append(rows(100, 1000));
        } catch (const ServerError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("查询结果过大")),
                     qPrintable(error.message()));
        }
    }

    void rowLargerThanAFrameIsRefused()
    {
        ResultSpool::Budget budget{1 << 20, 1 << 20, 1 << 20};
        ResultSpool spool(budget, 11);
        spool.append(rows(0, 3, 8)); // 11 bytes a row: fits
        try {
            spool.append(rows(3, 3, 9));
            QFAIL("a row larger than the limit was taken");
        } catch (const ServerError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("第 4 行")),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(tst_ResultSpool)
#include "tst_resultspool.moc"
