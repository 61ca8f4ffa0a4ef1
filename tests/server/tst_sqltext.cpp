// Which table an apply writes to when the dataset was opened with command text.
#include "server/sql/SqlText.h"

#include <QTest>

class tst_SqlText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The table is the first one named after the top-level FROM. Aliases and joins are ignored,
    // Jet's parentheses around joins are stepped into, and square brackets are removed. A FROM
    // inside a nested select or a string literal does not count.
    void firstFromTable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << QStringLiteral("select * from HP where ID=1") << QStringLiteral("HP");
        QTest::newRow("alias and join") << QStringLiteral("select a.*, b.MC as aMC from CGSHD a left join HP b on a.HPID=b.ID")
                                        << QStringLiteral("CGSHD");
        QTest::newRow("Jet parentheses") << QStringLiteral("select * from ((KH a inner join DQ b on a.DQID=b.ID) left join YG c on a.YGID=c.ID)")
                                         << QStringLiteral("KH");
        QTest::newRow("brackets") << QStringLiteral("select * from [Inv_ItemList]") << QStringLiteral("Inv_ItemList");
        QTest::newRow("from inside a subquery is skipped")
            << QStringLiteral("select (select max(ID) from KH) as m, x.* from HP x") << QStringLiteral("HP");
        QTest::newRow("from inside a string is skipped")
            << QStringLiteral("select 'from KH' as t from GYS") << QStringLiteral("GYS");
        // A derived table or a missing FROM gives an empty string, meaning there is no single
        // table to write to.
        QTest::newRow("derived table") << QStringLiteral("select * from (select * from HP) t") << QString();
        QTest::newRow("no from") << QStringLiteral("select 1") << QString();
        // With a comma list, only the first table is returned.
        QTest::newRow("comma list") << QStringLiteral("select * from BM, YG") << QStringLiteral("BM");
    }
    void firstFromTable()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QCOMPARE(SqlText::firstFromTable(sql), table);
    }
};

QTEST_GUILESS_MAIN(tst_SqlText)
#include "tst_sqltext.moc"
