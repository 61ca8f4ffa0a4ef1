// The statements of the report catalogue against a real server, over bills
// made by the real save and audit: the stock summary and its figures, the
// stock detail's row order, the alarm, the gross profit, the member
// consumption, the cash and income reports with an account filter, and the
// rule that only fully audited bills count, in every view.
#include "ReportBills.h"
#include "client/data/DateRanges.h"
#include "client/reports/ReportSql.h"
#include "client/reports/ReportViews.h"

#include <QRegularExpression>
#include <QTest>
#include <cmath>

class tst_ReportSql : public QObject
{
    Q_OBJECT
private:
    ReportBills s;

    // The rows of a statement as "a|b|c" of the fields given; numbers in
    // their shortest form to 6 decimals. A refused statement fails the test.
    QStringList rows(const QString &sql, const QStringList &fields)
    {
        std::unique_ptr<DataSet> query(s.data->NewTmpDataSet(nullptr));
        query->SetProviderName(QStringLiteral("pQryPub"));
        query->SetCommandText(sql);
        try {
            query->Open();
        } catch (const DataError &e) {
            qWarning("%s\n%s", qPrintable(e.message()), qPrintable(sql));
            return {QStringLiteral("<error>")};
        }
        QStringList result;
        for (query->First(); !query->Eof(); query->Next()) {
            QStringList values;
            for (const QString &name : fields) {
                const Field *field = query->FieldByName(name);
                if (field->IsNull())
                    values << QString();
                else if (field->IsNumeric())
                    values << QString::number(std::round(field->AsFloat() * 1e6) / 1e6, 'g', 15);
                else
                    values << field->AsString();
            }
            result << values.join(QLatin1Char('|'));
        }
        return result;
    }

    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    static QString upTo(QDate to, const QString &panel = QString())
    {
        return panel + DateRangeCondition(false, QDate(), to);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.start());
        QVERIFY(s.postScenario());
    }

    void stockSummaryFigures()
    {
        const QStringList fields{"BH", "SLA", "JEA", "SLB", "JEB", "SLC", "JEC", "SLD", "JED"};
        // Items without ledger rows up to the to-date are left out.
        // Item 0006 never moves.
        const QString items = QStringLiteral(" and H.ID in (1,6)");
        QCOMPARE(rows(ReportSql::StockSummary(QDate(2024, 2, 1), upTo(QDate(2024, 2, 29), items)),
                      fields),
                 QStringList{"0001|10|30|5|11|4|8|11|33"});
        QCOMPARE(rows(ReportSql::StockSummary(QDate(2024, 2, 1), upTo(QDate(2023, 12, 31), items)),
                      fields),
                 QStringList());
    }

    void stockDetailOrder()
    {
        ReportSql::StockDetailInput input;
        input.panel = QStringLiteral(" and H.BH ='0001'");
        input.from = QDate(2024, 2, 1);
        input.to = QDate(2024, 2, 29);
        input.upToTo = input.panel + DateRangeCondition(false, input.from, input.to);
        input.fromTo = input.panel + DateRangeCondition(true, input.from, input.to);
        const QStringList fields{"BHPM", "ZBID_BH", "LX", "SLA", "SLB", "SLC", "SLD", "JED"};
        QStringList found = rows(ReportSql::StockDetail(input), fields);
        // The bill numbers depend on the month's counter: compare their prefix.
        for (QString &row : found)
            row.replace(QRegularExpression(QStringLiteral("\\|(CS|XS)\\d+\\|")),
                        QStringLiteral("|\\1…|"));
        QCOMPARE(found,
                 (QStringList{"0001_苏打饼干|||0|0|0|0|0",
                              "|期初结存||10|0|0|0|0",
                              "|CS…|采购收货|0|5|0|15|41",
                              "|XS…|销售出库|0|0|4|11|33",
                              "|期末结存||0|0|0|11|33"}));
        input.movementsOnly = true;
        QCOMPARE(rows(ReportSql::StockDetail(input), {"BHPM", "LX"}),
                 (QStringList{"0001_苏打饼干|采购收货", "0001_苏打饼干|销售出库"}));
    }

    void grossProfit()
    {
        const QString march = DateRangeCondition(true, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QCOMPARE(rows(ReportSql::GrossProfitSummary(1, march), {"KHID", "JEA", "JE_JJ", "JE_ML"}),
                 QStringList{"2|18|12|6"});
        QCOMPARE(rows(ReportSql::GrossProfitDetail(1, march + QStringLiteral(" and K.Id = 2")),
                      {"LX", "BH", "JEA", "JE_JJ", "JE_ML"}),
                 QStringList{"销售出库|0005|18|12|6"});
    }

    // Only bills at the company's last audit level count: with three levels
    // a receipt audited once or twice is in no report, the account flow
    // included; audited three times it is in all of them.
    void onlyFullyAudited_data()
    {
        QTest::addColumn<int>("audits");
        QTest::addColumn<int>("expected");
        QTest::newRow("once") << 1 << 0;
        QTest::newRow("twice") << 2 << 0;
        QTest::newRow("three times") << 3 << 1;
    }
    void onlyFullyAudited()
    {
        QFETCH(int, audits);
        QFETCH(int, expected);
        QVERIFY(s.setAuditLevels(3));
        const QDate day(2022, 6, audits);
        const qint64 id = s.receipt(day,
                                    7,
                                    3,
                                    4,
                                    audits,
                                    {{QStringLiteral("XFJE"), 12},
                                     {QStringLiteral("ZHID"), 1},
                                     {QStringLiteral("SFKFSID"), 1}});
        QVERIFY(s.setAuditLevels(1));
        QVERIFY(id);
        const QString period = DateRangeCondition(true, day, day);
        QCOMPARE(rows(ReportSql::PurchaseDetail(3, period, QString()), {"ZBID"}).size(), expected);
        QCOMPARE(rows(ReportSql::PurchaseSummary(3, period), {"BH"}).size(), expected);
        QCOMPARE(rows(ReportSql::StockSummary(day, upTo(day, QStringLiteral(" and H.ID = 7"))),
                      {"BH"})
                     .size(),
                 expected);
        QCOMPARE(rows(ReportSql::CashDetail(3, day, day, QString(), 1), {"ID"}),
                 expected ? QStringList{QString::number(id)} : QStringList());
    }

    // Each report runs for one account, the transfers filtered by their own
    // account columns (the 2017 story of ReportBills).
    void cashReports_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<QStringList>("detail");
        QTest::newRow("cash") << 1 << QStringList{"1|-7|0|5|-12"} << QStringList{"帐户转出|0|5"};
        QTest::newRow("bank") << 2 << QStringList{"2|0|25|0|25"}
                              << QStringList{"帐户转入|5|0", "销售出库|20|0"};
        QTest::newRow("all") << 0 << QStringList{"1|-7|0|5|-12", "2|0|25|0|25"}
                             << QStringList{"帐户转出|0|5", "帐户转入|5|0", "销售出库|20|0"};
    }
    void cashReports()
    {
        QFETCH(int, account);
        QFETCH(QStringList, summary);
        QFETCH(QStringList, detail);
        const QDate from(2017, 7, 10);
        const QDate to(2017, 7, 31);
        QCOMPARE(rows(ReportSql::CashSummary(1, from, to, QString(), account),
                      {"ID", "JEA", "JEB", "JEC", "JED"}),
                 summary);
        QCOMPARE(rows(ReportSql::CashDetail(1, from, to, QString(), account), {"LX", "JEA", "JEB"}),
                 detail);
        // A type chosen narrows both; a quote in it is only text.
        QCOMPARE(rows(ReportSql::CashDetail(1, from, to, QStringLiteral("销售出库"), account),
                      {"LX"}),
                 account == 1 ? QStringList() : QStringList{"销售出库"});
        QCOMPARE(rows(ReportSql::CashSummary(1, from, to, QStringLiteral("x' or 'a'='a"), account),
                      {"ID"}),
                 QStringList());
    }

    void incomeAndExpense()
    {
        const QDate day(2020, 5, 6);
        QCOMPARE(sorted(rows(ReportSql::IncomeExpenseSummary(1, 0, day, day, QString()),
                             {"LX", "MC", "JEA", "JEB"})),
                 (QStringList{"其它收入|利息收入|0|50", "费用开支|办公费|30|0"}));
        QCOMPARE(rows(ReportSql::IncomeExpenseSummary(1, 3, day, day, QString()), {"MC"}),
                 QStringList{"办公费"});
        QCOMPARE(rows(ReportSql::IncomeExpenseSummary(1, 0, day, day, QStringLiteral("其它收入")),
                      {"MC"}),
                 QStringList{"利息收入"});
        QCOMPARE(rows(ReportSql::IncomeExpenseDetail(1, 0, day, day, QString(), QString()),
                      {"LX", "MC", "JEA", "JEB", "ZYA"}),
                 (QStringList{"费用开支|办公费|30|0|纸", "其它收入|利息收入|0|50|"}));
        QCOMPARE(rows(ReportSql::IncomeExpenseDetail(1, 0, day, day, QString(), "O'B%"), {"LX"}),
                 QStringList());
        // The expense and the income move the accounts too.
        QCOMPARE(rows(ReportSql::CashDetail(1, day, day, QString(), 0), {"LX", "JEA", "JEB"}),
                 (QStringList{"费用开支|0|30", "其它收入|50|0"}));
    }

    void salesLineForms_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("deliveries and retail") << 0 << QStringList{"销售出库", "零售单"};
        QTest::newRow("returns") << 1 << QStringList();
        QTest::newRow("all") << 2 << QStringList{"销售出库", "零售单"};
        QTest::newRow("deliveries") << 3 << QStringList{"销售出库"};
    }
    void salesLineForms()
    {
        QFETCH(int, form);
        QFETCH(QStringList, kinds);
        const QDate day(2019, 4, 4);
        const QString sql = QStringLiteral("select LX from (")
                            + ReportViews::SalesLines(form, 1, DateRangeCondition(true, day, day))
                            + QStringLiteral(") M order by LX desc");
        QCOMPARE(rows(sql, {"LX"}), kinds);
    }

    // Sales to the walk-in record never show; a member's do, also when made
    // late in the day of the to-date.
    void memberConsumption()
    {
        const QDate day(2019, 9, 9);
        const QStringList fields{"VIPName", "BH", "XSJE", "CBJE", "XSMLJE"};
        QCOMPARE(rows(ReportSql::MemberConsumption(day, day, QString(), QString()), fields),
                 QStringList{"王秀英|0004|12|19.6|-7.6"});
        QCOMPARE(rows(ReportSql::MemberConsumption(day, day, QStringLiteral("0001"), QString()),
                      fields),
                 QStringList());
        QCOMPARE(rows(ReportSql::MemberConsumption(day, day, QString(), QStringLiteral("王'秀英")),
                      fields),
                 QStringList());
    }

    // Minimum 10, maximum 100: a stock of 5 is short, 120 is over, 50 is fine.
    void stockAlarm()
    {
        QStringList found = rows(ReportSql::StockAlarm(QString()), {"BH", "Qty"});
        found = found.filter(QRegularExpression(QStringLiteral("^001[123]\\|")));
        QCOMPARE(found, (QStringList{"0011|5", "0012|120"}));
        const QString name = serverValue(*s.data, QStringLiteral("select PM from HP where ID = 12"))
                                 .toString();
        QCOMPARE(rows(ReportSql::StockAlarm(name), {"BH"}), QStringList{"0012"});
        QCOMPARE(rows(ReportSql::StockAlarm(QStringLiteral("a'b")), {"BH"}), QStringList());
    }

    void purchaseForms()
    {
        const QString sql = QStringLiteral("select count(*) as N from (")
                            + ReportViews::PurchaseLines(2, 1, upTo(QDate(2024, 12, 31)))
                            + QStringLiteral(") M");
        QVERIFY(rows(sql, {"N"}) != QStringList{"<error>"});
        QCOMPARE(rows(QStringLiteral("select count(*) as N from (")
                          + ReportViews::PurchaseLines(1, 1, upTo(QDate(2024, 12, 31)))
                          + QStringLiteral(") M"),
                      {"N"}),
                 QStringList{"0"});
    }
};

QTEST_MAIN(tst_ReportSql)
#include "tst_reportsql.moc"
