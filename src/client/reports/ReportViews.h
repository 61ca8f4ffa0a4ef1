#pragma once

#include <QDate>
#include <QString>

// The five shared report views: SQL text over the bill tables and the stock
// ledger from which the reports are built. Each ends with the conditions its
// caller passes (or the date test it makes itself), so a report wraps it in
// "select … from (" + view + ") M". auditLevels is the company's number of
// audit levels (fAuditNum): only fully audited bills are counted, in every
// view alike.
namespace ReportViews {

// "yyyy-MM-dd", the form dates take between # signs in the reports.
QString JetDate(QDate date);

// Money in (JEA) and out (JEB) per bill and account: purchase receipts,
// payments and returns, sales deliveries, collections and returns, expense
// and other-income bills, and the bank transfers (into ZRZHID, out of
// ZCZHID). account 0 means every account; an invalid from-date means no lower
// bound.
QString AccountFlow(int auditLevels, int account, QDate from, QDate to);

// The lines of expense bills (JEA) and other-income bills (JEB); category 0
// means every income and expense category.
QString IncomeExpense(int auditLevels, int category, QDate from, QDate to);

// Every ledger row (Inv_ItemList M) with its item (H), category (L) and
// warehouse (C) names, then the conditions.
QString StockLedger(const QString &conditions);

// Purchase lines in three forms: 0 receipts, 1 returns, 2 both (returns with
// negative quantity and amount).
QString PurchaseLines(int form, int auditLevels, const QString &conditions);

// Sales lines in four forms: 0 deliveries and retail sales, 1 returns,
// 2 deliveries, returns (negative) and retail sales, 3 deliveries alone. In
// the retail part the alias K is the member table.
QString SalesLines(int form, int auditLevels, const QString &conditions);

} // namespace ReportViews
