/*
 * Builds the SQL text of the monthly purchase analysis and, in FillWorkTable, sends it. The work
 * table is dropped and made again, the purchase lines of the year are summed per key and month on
 * the server, and the sums are read into the client and turned into one insert or update each,
 * plus a last update of the year's amount. Numbers go into the statements as text and names go
 * through QuotedSql. All statements share the one temporary dataset of TData, so each step closes
 * it before the next.
 */
#include "client/reports/StaticMonthSql.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/SharedUtilities.h"
#include "client/reports/ReportViews.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <memory>

namespace StaticMonthSql {

namespace {

const QString table = QStringLiteral("rpt_Static_Month");

// A quantity or an amount as the text of the number read; Null stays Null.
QString number(const QVariant &value)
{
    // A null or invalid value becomes the SQL word Null, so a month without a quantity is stored
    // as null and later counted as 0 in AllAmount; other values are written by ShortestDecimal.
    if (value.isNull() || !value.isValid())
        return QStringLiteral("Null");
    return ShortestDecimal(value.toDouble());
}

} // namespace

const QStringList &Contents()
{
    static const QStringList contents{QStringLiteral("货品"),
                                      QStringLiteral("供应商"),
                                      QStringLiteral("业务员")};
    return contents;
}

QString KeyExpression(const QString &content)
{
    // The keys are column names of the purchase lines; a text not in the table yields an empty
    // string, which Run treats as nothing to do.
    static const QHash<QString, QString> keys{
        {QStringLiteral("货品"), QStringLiteral("PM")},
        {QStringLiteral("供应商"), QStringLiteral("GYSMC")},
        {QStringLiteral("业务员"), QStringLiteral("YWY")},
    };
    return keys.value(content);
}

QString Source(int auditLevels)
{
    // Wrapped in brackets so it can stand after FROM in MonthlySums as a derived table.
    return QLatin1Char('(') + ReportViews::PurchaseLines(0, auditLevels, QString())
           + QLatin1Char(')');
}

QString DropStatement()
{
    return QStringLiteral("drop table ") + table;
}

QString CreateStatement()
{
    QString sql = QStringLiteral(" create table rpt_Static_Month(keyid char(40) ");
    // Two columns per month: for m = 3 this adds ",Qty3 float,Amount3 float".
    for (int m = 1; m <= 12; ++m)
        sql += QStringLiteral(",Qty%1 float,Amount%1 float").arg(m);
    return sql + QStringLiteral(",AllQty float,AllAmount float ") + QLatin1Char(')');
}

QString MonthlySums(const QString &source, const QString &key, int year)
{
    const QString date = QStringLiteral("rq");
    // Each line adds sl*dj*nzk*(1+nsl/100): with sl 10, dj 5, nzk 0.9 and nsl 13 that is 10 × 5 ×
    // 0.9 × 1.13 = 50.85. Rows are limited to the given year and grouped by key and by the month
    // of rq.
    return QStringLiteral(" SELECT  ") + key + QStringLiteral(" as keyid , Month(") + date
           + QStringLiteral(") as sMonth,") + QStringLiteral(" sum(sl) as qty,sum(")
           + QStringLiteral("sl*dj*nzk*(1+nsl/100)") + QStringLiteral(") as amount ")
           + QStringLiteral(" FROM ") + source + QStringLiteral(" where Year(") + date
           + QStringLiteral(") = ") + QString::number(year) + QStringLiteral(" group by  ") + key
           + QStringLiteral(" , Month(") + date + QStringLiteral(")");
}

QStringList FillStatements(DataSet &sums)
{
    QStringList statements;
    // Keys already inserted: the first row of a key inserts it with one month filled, and each
    // later row of the same key fills another month by update. Keys are compared as exact strings.
    QSet<QString> keys;
    Field *key = sums.FieldByName(QStringLiteral("keyid"));
    Field *month = sums.FieldByName(QStringLiteral("sMonth"));
    Field *qty = sums.FieldByName(QStringLiteral("qty"));
    Field *amount = sums.FieldByName(QStringLiteral("amount"));
    for (sums.First(); !sums.Eof(); sums.Next()) {
        const QString name = key->AsString();
        // The month number from Month(rq), 1 to 12, picks the column pair, e.g. 7 writes Qty7 and
        // Amount7.
        const QString m = QString::number(month->AsInteger());
        if (!keys.contains(name)) {
            keys.insert(name);
            statements << QStringLiteral(" insert into rpt_Static_Month (keyid,")
                              + QStringLiteral("Qty") + m + QStringLiteral(",Amount") + m
                              + QStringLiteral(")") + QStringLiteral(" values (") + QuotedSql(name)
                              + QLatin1Char(',') + number(qty->Value()) + QLatin1Char(',')
                              + number(amount->Value()) + QLatin1Char(')');
        } else {
            statements << QStringLiteral(" update rpt_Static_Month  set  Qty") + m
                              + QStringLiteral(" =") + number(qty->Value()) + QStringLiteral(", ")
                              + QStringLiteral(" Amount") + m + QStringLiteral(" =")
                              + number(amount->Value()) + QStringLiteral(" where keyid =")
                              + QuotedSql(name);
        }
    }
    QStringList parts;
    // Months without a row are null in the table and count as 0: a key with Amount3 100 and
    // Amount7 50 gets AllAmount 150.
    for (int m = 1; m <= 12; ++m)
        parts << QStringLiteral("iif(isnull(Amount%1),0,Amount%1)").arg(m);
    statements << QStringLiteral(" update  rpt_Static_Month   set AllAmount =")
                      + parts.join(QLatin1Char('+'));
    return statements;
}

QString SelectStatement()
{
    return QStringLiteral(" select a.*  from rpt_Static_Month a order by keyid");
}

int ParseYear(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d{1,4}\\s*$"));
    // The pattern allows blanks only around one to four digits, so "20 24", "2024.0" and "-1" give
    // 0; "0" also ends as 0.
    if (!digits.match(text).hasMatch())
        return 0;
    return text.trimmed().toInt();
}

void FillWorkTable(TData &data, const QString &key, int year, int auditLevels)
{
    DataSet *tmp = data.GetTmpDataSet();
    // A missing table and a failed create are passed over: a refused
    // statement below tells what went wrong.
    data.ExecSQLQuiet(DropStatement(), tmp);
    data.ExecSQLQuiet(CreateStatement(), tmp);
    tmp->Close();
    tmp->SetCommandText(MonthlySums(Source(auditLevels), key, year));
    tmp->Open();
    // All sums are turned into statements before the dataset is closed and reused to execute them,
    // since each Execute replaces its command text.
    const QStringList statements = FillStatements(*tmp);
    tmp->Close();
    // Statements run in list order: each key's insert precedes its updates, and the AllAmount
    // update comes last, after every month is in.
    for (const QString &statement : statements) {
        tmp->SetCommandText(statement);
        tmp->Execute();
    }
}

} // namespace StaticMonthSql
