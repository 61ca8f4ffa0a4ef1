#pragma once

#include <QString>
#include <QStringList>

class DataSet;
class TData;

// The statements of the monthly purchase analysis: a run fills the work
// table rpt_Static_Month with, per analysed name (item, supplier or
// salesman), the purchased quantity and amount of every month of one year
// (Qty1 … Qty12, Amount1 … Amount12) and the year's amount AllAmount, from
// the fully audited purchase receipts; returns do not count. They need no
// window, so a run can be checked against a server alone.
namespace StaticMonthSql {

// "货品", "供应商", "业务员": what can be analysed, in the order offered.
const QStringList &Contents();
// The column of the purchase lines a content groups by: "PM", "GYSMC",
// "YWY"; empty for another text.
QString KeyExpression(const QString &content);

// "(" + the purchase receipt lines + ")", with no conditions.
QString Source(int auditLevels);
QString DropStatement();
// keyid is as wide as an item name (40), so no name is cut or refused.
QString CreateStatement();
// keyid, sMonth, qty and amount per key and month of the year.
QString MonthlySums(const QString &source, const QString &key, int year);
// From the monthly sums as read: an insert for the first row of a key, an
// update for its later months, and last the update of AllAmount.
QStringList FillStatements(DataSet &sums);
// What the window shows: the work table in key order.
QString SelectStatement();

// The year a text names: four digits or fewer, 1 to 9999; 0 for any other
// text (empty, letters, a fraction, blanks inside).
int ParseYear(const QString &text);

// Drops and makes the work table again and fills it for the year and key.
// Meant to run inside one server transaction that ends after the work table
// has been read, so that another client's run cannot come between. A
// statement the server refuses is thrown (DataError) and the rest not sent.
void FillWorkTable(TData &data, const QString &key, int year, int auditLevels);

} // namespace StaticMonthSql
