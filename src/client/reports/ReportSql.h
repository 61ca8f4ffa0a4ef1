#pragma once

#include <QDate>
#include <QString>

// The statements of the report catalogue, composed from the report views
// (ReportViews.h) and the condition text of a report window. They need no
// window, so the figures of every report can be checked against a server
// alone. Every text a user typed or picked that goes into a statement here is
// a quoted literal with its quotes doubled.
namespace ReportSql {

// 货品采购汇总表: purchase receipts per item.
QString PurchaseSummary(int auditLevels, const QString &conditions);
// 采购明细表: purchase receipt lines; ordering " order by BH,RQ" or empty.
QString PurchaseDetail(int auditLevels, const QString &conditions, const QString &ordering);

// 库存总帐: per item the opening balance before from (valued at the purchase
// price JJ), receipts and issues from it on (at cost × discount × (1 + tax))
// and the closing balance; conditions without the from-date.
QString StockSummary(QDate from, const QString &conditions);

// 库存明细帐: per item its name row, the opening row "期初结存", one row per
// ledger row of the period and the closing row "期末结存".
struct StockDetailInput
{
    QString upToTo;             // the conditions without the from-date (c0)
    QString fromTo;             // the conditions with it (c1)
    QString panel;              // the panel conditions alone, no dates (p)
    QDate from;                 // d0
    QDate to;                   // d1
    bool movementsOnly = false; // "只显示本期有入库出库的数据"
};
QString StockDetail(const StockDetailInput &input);

// 库存报警明细表: items with a minimum whose stock is outside minimum and
// maximum; itemName empty for every item.
QString StockAlarm(const QString &itemName);

// The business types of the account flow, in the order the type combo lists them.
QStringList AccountFlowTypes();

// 现金银行总帐: per account its opening amount plus the flows before from,
// the receipts and payments from it on, and the closing amount. type is one
// of AccountFlowTypes() or empty; account 0 means every account.
QString CashSummary(int auditLevels, QDate from, QDate to, const QString &type, int account);
// 现金银行明细帐: the flows of the period, account by account.
QString CashDetail(int auditLevels, QDate from, QDate to, const QString &type, int account);

// 费用开支及其它收入汇总表: category 0 for every category; type "费用开支",
// "其它收入" or empty.
QString IncomeExpenseSummary(
    int auditLevels, int category, QDate from, QDate to, const QString &type);
// 费用开支及其它收入明细表: vender a partner's name or its beginning, or empty.
QString IncomeExpenseDetail(
    int auditLevels, int category, QDate from, QDate to, const QString &type, const QString &vender);
// The category ID of a name, for " select ID from SRZCLB …".
QString IncomeExpenseCategoryQuery(const QString &name);

// 销售毛利汇总表 and 销售毛利明细表: deliveries and retail sales with their
// cost and margin.
QString GrossProfitSummary(int auditLevels, const QString &conditions);
QString GrossProfitDetail(int auditLevels, const QString &conditions);

// 会员消费明细表: retail lines of members (never the walk-in record 1);
// cardId and name empty for all.
QString MemberConsumption(QDate from, QDate to, const QString &cardId, const QString &name);

} // namespace ReportSql
