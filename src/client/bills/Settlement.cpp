/*
 * Keeps the header amounts of a collection or payment bill consistent after an amount edit,
 * spreads a settlement amount over outstanding bills, and builds the SQL that lists the bills and
 * lines still open. Each After function takes a copy of the amounts, recomputes the values the
 * edited one drives and rounds money to cents. Distribute and AmountOfText are stateless helpers,
 * and the two statement builders only join text.
 */
#include "client/bills/Settlement.h"

#include "client/data/SharedUtilities.h"

#include <cmath>

namespace Settlement {

namespace {

// Rounds to two decimals through RoundTo, so every money result below is kept in cents.
double cents(double value)
{
    return RoundTo(value, 2);
}

// The rate the money and the settled amount give, kept when it would be 0
// (a full discount leaves the rate as it was).
void rateFromMoney(Amounts &amounts)
{
    // A zero settled amount leaves the rate unchanged and avoids dividing by zero.
    if (amounts.YFJE == 0)
        return;
    // Paid as a percentage of settled: 180 paid on 200 settled gives 90, stored as 90.00.
    const double rate = amounts.FKJE / amounts.YFJE * 100;
    if (rate != 0)
        amounts.ZK = cents(rate);
}

} // namespace

Amounts AfterSettledAmount(Amounts amounts)
{
    // Money at the rate and discount as the rest: 200 settled at 95 gives 190.00 paid and 10.00
    // discount, and ZK itself is not changed.
    amounts.FKJE = cents(amounts.YFJE * amounts.ZK / 100);
    amounts.ZKJE = cents(amounts.YFJE - amounts.FKJE);
    return amounts;
}

Amounts AfterPaidAmount(Amounts amounts)
{
    // The discount is settled less paid, so 200 and 180 give 20.00; the rate then follows from the
    // paid amount.
    amounts.ZKJE = cents(amounts.YFJE - amounts.FKJE);
    rateFromMoney(amounts);
    return amounts;
}

Amounts AfterDiscount(Amounts amounts)
{
    // Paid is settled less discount, so 200 and 30 give 170.00, and the rate becomes 85.
    amounts.FKJE = cents(amounts.YFJE - amounts.ZKJE);
    rateFromMoney(amounts);
    return amounts;
}

// Does the same arithmetic as AfterSettledAmount, but for the rate edit.
Amounts AfterRate(Amounts amounts)
{
    // Rounded half away from zero in decimal, once: a second rounding by the
    // integer part of amount × 100 + 0.5 would take a cent off every
    // negative amount (−80.00 would become −79.99).
    amounts.FKJE = cents(amounts.YFJE * amounts.ZK / 100);
    // The discount comes from the already rounded paid amount, not from the rate, so the two add
    // back to the settled amount whenever that amount is itself in cents.
    amounts.ZKJE = cents(amounts.YFJE - amounts.FKJE);
    return amounts;
}

// Reads an edit's text as a number: "1,234.50" becomes 1234.5, while empty text, text that does
// not parse, or an infinite or NaN result gives 0.
double AmountOfText(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Returns one part per outstanding entry, in the same order and count. Example with outstanding
// 100, -30, 50 and amount 120: the first entry takes 100, leaving 20; the return takes -30,
// leaving 50; the last takes 50, leaving 0. Anything still left after the last entry is dropped.
QVector<double> Distribute(const QVector<double> &outstanding, double amount)
{
    QVector<double> parts;
    parts.reserve(outstanding.size());
    // Six decimals keep the differences of binary fractions out of the
    // comparisons without touching any amount a bill can carry.
    double left = RoundTo(amount, 6);
    for (double open : outstanding) {
        open = RoundTo(open, 6);
        // A line that can absorb everything left takes exactly that, and every later positive line
        // then takes 0 from the zeroed remainder.
        if (open >= left) {
            parts << left;
            left = 0;
        } else {
            parts << open;
            // Subtracting a negative outstanding adds its size to what is left.
            left = RoundTo(left - open, 6);
        }
    }
    return parts;
}

// Builds one SQL text: the sale or receipt header table united with its return table. Each half is
// left-joined to the sum of absolute settled amounts per bill (DDID) and keeps a bill only while
// its total less the immediate settlement exceeds that sum, with both sides formatted to two
// decimals.
QString OfferStatement(bool collection, const QString &filter, int auditLevel)
{
    // An audit level below 1 is raised to 1. The filter follows unchanged and is inserted into
    // both halves of the union, so it must read correctly for each table.
    const QString f = QStringLiteral(" M.uFlag = ") + QString::number(qMax(1, auditLevel))
                      + QStringLiteral(" ") + filter;
    if (collection) {
        const QString settled = QStringLiteral(
            " left outer join  ( select DDID ,sum(abs(a.FKJE)) as YSJE from XSSK a,XSSKZB b  "
            "where a.ZBID=b.ID   group by DDID  )D on M.ID=D.DDID  ");
        // Deliveries keep JE as stored, while the returns half negates JE and compares absolute
        // values.
        return QStringLiteral(" select M.ID,M.DJBH,M.RQ,M.JE,(M.XSJE+ iif(isnull(D.YSJE), 0, "
                              "D.YSJE)) as YSJE1,M.YWY as JSR   from XSKDZB M")
               + settled + QStringLiteral(" where ") + f
               + QStringLiteral(" and val(Format(M.JE-M.XSJE, '0.00')) > "
                                "val(Format(iif(isnull(D.YSJE), 0, D.YSJE), '0.00'))  ")
               + QStringLiteral(" union all ")
               + QStringLiteral(" select M.ID,M.DJBH,M.RQ,-M.JE as JE,(M.XSJE+ "
                                "iif(isnull(D.YSJE), 0, D.YSJE)) as YSJE1,M.YWY as JSR  "
                                " from XSTHZB M")
               + settled + QStringLiteral(" where ") + f
               + QStringLiteral(" and val(Format(ABS(M.JE)-ABS(M.XSJE), '0.00')) > "
                                "val(Format(ABS(iif(isnull(D.YSJE), 0, D.YSJE)), '0.00'))  ")
               + QStringLiteral(" order by ID ");
    }
    const QString settled = QStringLiteral(
        " left outer join  ( select a.DDID ,sum(abs(a.FKJE)) as FKJE from CGFK a,CGFKZB b where "
        "a.ZBID=b.ID  group by DDID  )D on M.ID=D.DDID  ");
    // The payment side has purchase returns first and receipts second; the closing order by ID
    // sorts the union as a whole.
    return QStringLiteral(" select  M.ID,M.DJBH,M.RQ,-M.JE as JE,(M.XFJE+ iif(isnull(D.FKJE), 0, "
                          "D.FKJE)) as YFJE,M.YWY as JSR  from CGTHZB M")
           + settled + QStringLiteral(" where ") + f
           + QStringLiteral(" and val(Format(ABS(M.JE)-ABS(M.XFJE), '0.00')) > "
                            "val(Format(ABS(iif(isnull(D.FKJE), 0, D.FKJE)), '0.00'))  ")
           + QStringLiteral(" union all ")
           + QStringLiteral(" select M.ID,M.DJBH,M.RQ,M.JE as JE,(M.XFJE+ iif(isnull(D.FKJE), 0, "
                            "D.FKJE)) as YFJE,M.YWY as JSR  from CGSHZB M")
           + settled + QStringLiteral(" where ") + f
           + QStringLiteral(" and val(Format(M.JE-M.XFJE, '0.00')) > "
                            "val(Format(iif(isnull(D.FKJE), 0, D.FKJE), '0.00'))  ")
           + QStringLiteral(" order by ID ");
}

// Lists the lines of the given header IDs from the sale or receipt line table and its return line
// table. Return quantities are negated, item code, name, unit and size come from HP, and HaverefSL
// is SL-SL, which is 0 for any non-null SL.
QString OfferLineStatement(bool collection, const QString &ids)
{
    const QString sale = collection ? QStringLiteral("XSKD") : QStringLiteral("CGSH");
    const QString back = collection ? QStringLiteral("XSTH") : QStringLiteral("CGTH");
    // An empty ids gives the list "0000", so the IN clause always has a member.
    const QString list = ids.isEmpty() ? QStringLiteral("0000") : ids;
    return QStringLiteral("select ZBID,SL,DJ,HPID,DJBH,HH,SRCNO,SRCSEQ, (SL-SL) as HaverefSL, "
                          "H.BH as aBH, H.PM as aPM,  H.DW as aDW, H.GG as aGG  FROM ( ")
           + sale + QStringLiteral("  as M LEFT JOIN HP  H ON M.HPID=H.ID ) where M.ZBID in (")
           + list + QStringLiteral(") union all select ZBID,-SL,DJ,HPID,DJBH,HH,SRCNO,SRCSEQ,")
           + QStringLiteral(" (SL-SL) as HaverefSL, H.BH as aBH, H.PM as aPM,  H.DW as aDW, H.GG "
                            "as aGG  FROM ( ")
           + back + QStringLiteral("  as M LEFT JOIN HP  H ON M.HPID=H.ID ) where M.ZBID in (")
           + list + QStringLiteral(") Order by ZBID,HH");
}

} // namespace Settlement
