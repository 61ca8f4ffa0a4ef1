// The demonstration bills entered into the demo account set on a real server
// through the bill windows and the till: a bill of every kind, drafts, bills
// audited once and bills audited twice, stock ledger rows exactly for the
// fully audited stock bills, the server's check content, and a second run,
// by the program as ./run starts it, that adds nothing.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/demo/DemoBills.h"
#include "client/ui/ModalService.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class tst_DemoBills : public QObject
{
    Q_OBJECT
private:
    // The header tables of the kinds the script enters.
    const QStringList billTables{"CGSHZB",
                                 "CGTHZB",
                                 "XSKDZB",
                                 "XSTHZB",
                                 "LLZB",
                                 "TLZB",
                                 "CPJCZB",
                                 "KCPDZB",
                                 "CKDBZB",
                                 "QTKCBDZB",
                                 "QTSRZB",
                                 "FYKZZB",
                                 "LSKDZB",
                                 "XSSKZB",
                                 "CGFKZB"};
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    DemoBills::Outcome m_first;

    QString value(const QString &sql) { return serverValue(*m_data, sql).toString(); }
    QStringList rows(const QString &sql)
    {
        QStringList lines = m_server.sql(sql).out.trimmed().split(u'\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }
    // Every bill of the account set as "table uFlag", one a line.
    QStringList allBills()
    {
        QStringList all;
        for (const QString &table : billTables) {
            for (const QString &flag :
                 rows(QStringLiteral("select uFlag from %1 order by DJBH").arg(table)))
                all << table + u' ' + flag;
        }
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // The caller's services stay untouched by the windows the script fills in.
        RecordingMessageService mine;
        MessageService::install(&mine);
        m_first = DemoBills::Make(*m_data);
        QCOMPARE(&MessageService::instance(), static_cast<MessageService *>(&mine));
        QVERIFY(!ModalService::isScripted());
        MessageService::install(nullptr);
        QCOMPARE(mine.texts(), QStringList());
        QCOMPARE(m_first.problems, QStringList());
        QVERIFY(!m_first.skipped);
    }

    void everyKind_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::newRow("purchase receipt") << "CGSHZB"
                                          << "";
        QTest::newRow("purchase return") << "CGTHZB"
                                         << "";
        QTest::newRow("sales delivery") << "XSKDZB"
                                        << "";
        QTest::newRow("sales return") << "XSTHZB"
                                      << "";
        QTest::newRow("requisition") << "LLZB"
                                     << "";
        QTest::newRow("material return") << "TLZB"
                                         << "";
        QTest::newRow("product receipt") << "CPJCZB"
                                         << "BillType = 'CJ'";
        QTest::newRow("stock count") << "KCPDZB"
                                     << "BillType = 'KCPD'";
        QTest::newRow("stock adjustment") << "KCPDZB"
                                          << "BillType = 'KCTZ'";
        QTest::newRow("transfer") << "CKDBZB"
                                  << "DBTYPE = 'CKDB'";
        QTest::newRow("other stock change in") << "QTKCBDZB"
                                               << "CRLX = 2";
        QTest::newRow("other stock change out") << "QTKCBDZB"
                                                << "CRLX = 1";
        QTest::newRow("other income") << "QTSRZB"
                                      << "";
        QTest::newRow("expense") << "FYKZZB"
                                 << "";
        QTest::newRow("retail sale") << "LSKDZB"
                                     << "";
    }
    // Each kind has bills with lines, dated within the last two months of
    // the server's date and numbered for their own month.
    void everyKind()
    {
        QFETCH(QString, table);
        QFETCH(QString, condition);
        const QString where = condition.isEmpty() ? QString()
                                                  : QStringLiteral(" where ") + condition;
        QVERIFY(value(QStringLiteral("select count(*) from %1%2").arg(table, where)).toInt() > 0);
        const QString detail = table.chopped(2);
        QCOMPARE(value(QStringLiteral("select count(*) from %1 Z where not exists (select * from "
                                      "%2 D where D.ZBID = Z.ID)")
                           .arg(table, detail)),
                 QStringLiteral("0"));
        const QDate today = m_data->GetServerDate().date();
        for (const QString &row : rows(QStringLiteral("select DJBH, RQ from %1").arg(table))) {
            const QStringList cells = row.split(u'\t');
            const QDate date = QDate::fromString(cells.at(1).left(10), u"yyyy-MM-dd");
            QCOMPARE(cells.at(0).mid(2, 6), date.toString(u"yyyyMM"));
            QVERIFY2(date <= today && date >= today.addMonths(-2), qPrintable(row));
        }
    }

    // Drafts, bills audited once and bills audited twice, with no bill past
    // the company's two levels.
    void auditMix()
    {
        QCOMPARE(value(QStringLiteral("select fAuditNum from CompanyInfo")), QStringLiteral("2"));
        const QStringList bills = allBills();
        QCOMPARE(bills.size(), m_first.bills);
        QSet<QString> levels;
        for (const QString &bill : bills)
            levels << bill.section(u' ', 1);
        QCOMPARE(levels, (QSet<QString>{"0", "1", "2"}));
        // the bills are numbered at save for this run only: the company's own setting stays
        QCOMPARE(value(QStringLiteral("select fBoolean3 from CompanyInfo")),
                 QStringLiteral("false"));
    }

    // Ledger rows exactly for the fully audited bills that post stock; the
    // server's own check finds lines, ledger and numbers in agreement.
    void ledger()
    {
        const QStringList posted = rows(QStringLiteral("select distinct DJBH from Inv_ItemList"));
        QVERIFY(!posted.isEmpty());
        QStringList fullyAudited;
        for (const QString &table : billTables)
            fullyAudited << rows(QStringLiteral("select DJBH from %1 where uFlag = 2").arg(table));
        for (const QString &number : posted)
            QVERIFY2(fullyAudited.contains(number), qPrintable(number));
        // every fully audited bill moves stock, but for income, expense,
        // collections and payments and a count that may find the book
        // quantities right
        for (const QString &number : fullyAudited) {
            if (!QStringList{"PD", "SR", "KZ", "XK", "CK"}.contains(number.left(2)))
                QVERIFY2(posted.contains(number), qPrintable(number));
        }
        const ServerFixture::Run check = ServerFixture::run({QStringLiteral("check"),
                                                             QStringLiteral("--data"),
                                                             m_server.dataDir(),
                                                             QStringLiteral("--account"),
                                                             QStringLiteral("001")});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
    }

    // Run again, now as the program: it finds the bills and adds nothing.
    void secondRunAddsNothing()
    {
        const QStringList before = allBills();
        const QString ledgerRows = value(QStringLiteral("select count(*) from Inv_ItemList"));
        QProcess program;
        program.start(QStringLiteral(DEMO_BILLS_PROGRAM),
                      {QStringLiteral("--port"), QString::number(m_server.port())});
        QVERIFY(program.waitForFinished(-1));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(QString::fromUtf8(program.readAllStandardOutput()).contains(u"已有单据"),
                 program.readAllStandardError().constData());
        QCOMPARE(allBills(), before);
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList")), ledgerRows);

        const DemoBills::Outcome again = DemoBills::Make(*m_data);
        QVERIFY(again.skipped);
        QCOMPARE(again.bills, 0);
        QCOMPARE(allBills(), before);
    }

    void programRefusesAMissingPort()
    {
        QProcess program;
        program.start(QStringLiteral(DEMO_BILLS_PROGRAM),
                      {QStringLiteral("--account"), QStringLiteral("001")});
        QVERIFY(program.waitForFinished(-1));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(QString::fromUtf8(program.readAllStandardError()).contains(u"--port"));
    }
};

QTEST_MAIN(tst_DemoBills)
#include "tst_demobills.moc"
