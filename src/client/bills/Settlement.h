#pragma once

#include <QString>
#include <QVector>

// The arithmetic of the collection and payment bills, apart from any window:
// the header's amounts as each amount edit changes them, the settlement
// amount spread over the settled bills in line order, and the statements
// that offer the bills still to be settled.
namespace Settlement {

// The header's amounts: YFJE 结算金额, FKJE 实收/实付金额, ZKJE 折扣额,
// ZK the discount rate in percent.
struct Amounts
{
    double YFJE = 0;
    double FKJE = 0;
    double ZKJE = 0;
    double ZK = 100;
};

// After "结算金额": the money follows at the rate, the discount is the rest.
Amounts AfterSettledAmount(Amounts amounts);
// After "实收金额"/"实付金额": the discount is the rest; the rate follows
// when it is not 0.
Amounts AfterPaidAmount(Amounts amounts);
// After "折扣额": the money is the settled amount less the discount; the
// rate as after the money.
Amounts AfterDiscount(Amounts amounts);
// After the hidden "折扣率%": the money at the rate, in cents.
Amounts AfterRate(Amounts amounts);

// The amount an edit's text shows: every "," removed, 0 when it is empty or
// does not read as a number.
double AmountOfText(const QString &text);

// The part of amount each line takes, in line order: a line takes at most
// what is outstanding on it; a line with a negative outstanding (a return)
// takes all of it and so raises what is left for the lines after it; once
// the amount is used up the lines take 0; what is beyond everything
// outstanding is not applied.
QVector<double> Distribute(const QVector<double> &outstanding, double amount);

// The bills a collection (customers' deliveries and returns) or a payment
// (suppliers' receipts and returns) may still settle: fully audited at
// auditLevel, their total less what was settled at once and by earlier
// settlement lines still above 0 in cents; a bill nothing has settled yet is
// offered with 0 settled. filter is appended to the audit condition (" and
// KHID in (…) and M.RQ >= …"). Returns come with their total negated. The
// settled amount is YSJE1 (collection) or YFJE (payment).
QString OfferStatement(bool collection, const QString &filter, int auditLevel);

// The lines of the offered bills, for information; ids joined by ",".
QString OfferLineStatement(bool collection, const QString &ids);

} // namespace Settlement
