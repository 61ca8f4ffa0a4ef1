/*
 * Builds the SQL text of the shared report views by joining strings. Each function returns one
 * select, or several joined by union all, and the parts of a view share one column list so their
 * rows stack. The audit level and the IDs go in as numbers, and dates go in through JetDate
 * between # signs. The conditions a caller passes are added unchanged at the end of each part,
 * after "uFlag=N" or "where 1=1 ", so they must begin with a connective such as " and ".
 * AccountFlow and IncomeExpense build their own date tests; StockLedger, PurchaseLines and
 * SalesLines take theirs from the conditions.
 */
#include "client/reports/ReportViews.h"

#include <QStringList>

namespace ReportViews {

namespace {

// The number of audit levels as text, compared with each bill header's uFlag.
QString levels(int auditLevels)
{
    return QString::number(auditLevels);
}

} // namespace

QString JetDate(QDate date)
{
    // The year comes first and every field has a fixed width, so the text does not depend on the
    // client's locale.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString AccountFlow(int auditLevels, int account, QDate from, QDate to)
{
    // With a valid from-date the test is a range whose two ends are both included by between.
    // Without one, only the upper bound on the to-date is kept.
    const QString dates = from.isValid()
                              ? QStringLiteral("RQ between #") + JetDate(from)
                                    + QStringLiteral("# and ") + QStringLiteral("#") + JetDate(to)
                                    + QStringLiteral("#")
                              : QStringLiteral("RQ <= #") + JetDate(to) + QStringLiteral("#");
    // The transfers name their accounts ZRZHID and ZCZHID; ZHID is only
    // their select-list alias, which a where clause cannot see.
    const auto test = [&](const char *accountColumn) {
        // Example: account 7 with column ZHID adds " and ZHID = 7" to the date test. Account 0
        // leaves the date test alone, so rows of every account pass.
        return account != 0 ? dates + QStringLiteral(" and ") + QLatin1String(accountColumn)
                                  + QStringLiteral(" = ") + QString::number(account)
                            : dates;
    };
    // Every part lists LX, ZHID, SFKFSID, RQ, ID, DJBH, JEA, JEB and JYJE in that order, which
    // union all needs. Money in goes to JEA and money out to JEB, with 0.000 on the other side. A
    // return carries the negated amount on the side of its bill, so a sales return lowers JEA
    // rather than raising JEB.
    const QString a = levels(auditLevels);
    // Every bill is counted at the last audit level, as in the other views;
    // a bill partly audited has not moved money yet.
    const QStringList bills{
        QStringLiteral("select '采购收货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, XFJE "
                       "as JEB, JE as JYJE from CGSHZB where uFlag = ")
            + a + QStringLiteral(" and XFJE <> 0 and "),
        QStringLiteral("select '采购付款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, FKJE "
                       "as JEB, JE as JYJE from CGFKZB where uFlag = ")
            + a + QStringLiteral(" and "),
        QStringLiteral("select '采购退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, -XFJE "
                       "as JEB, JE as JYJE from CGTHZB where  uFlag=")
            + a + QStringLiteral(" and XFJE <> 0 and "),
        QStringLiteral("select '销售出库' as LX, ZHID,SFKFSID, RQ, ID, DJBH, XSJE as JEA, 0.000 "
                       "as JEB, JE as JYJE  from XSKDZB where  uFlag = ")
            + a + QStringLiteral(" and XSJE <> 0 and "),
        QStringLiteral("select '销售收款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, FKJE as JEA, 0.000 "
                       "as JEB, JE as JYJE  from XSSKZB where   uFlag = ")
            + a + QStringLiteral(" and "),
        QStringLiteral("select '销售退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, -XSJE as JEA, 0.000 "
                       "as JEB, JE as JYJE  from XSTHZB where  uFlag = ")
            + a + QStringLiteral(" and XSJE <> 0 and "),
        QStringLiteral("select '费用开支' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, JE as "
                       "JEB, JE as JYJE from FYKZZB   where  uFlag = ")
            + a + QStringLiteral(" and "),
        QStringLiteral("select '其它收入' as LX, ZHID,SFKFSID, RQ, ID, DJBH, JE as JEA, 0.000 as "
                       "JEB, JE as JYJE from QTSRZB where  uFlag = ")
            + a + QStringLiteral(" and "),
    };
    QStringList parts;
    // Each bill text ends in " and ", so the date and account test completes its where clause. All
    // eight bills hold their account in ZHID.
    for (const QString &bill : bills)
        parts << bill + test("ZHID");
    // Each YHCKQK row is read twice: once as money into ZRZHID (JEA) and once as money out of
    // ZCZHID (JEB). A transfer therefore nets to zero when every account is summed. Transfer rows
    // have no payment method (0) and no bill number.
    parts << QStringLiteral("select '帐户转入' as LX, ZRZHID as ZHID,0 as SFKFSID, RQ, ID, '' as "
                            "DJBH, JE as JEA, 0.000 as JEB, JE as JYJE  from YHCKQK where ")
                 + test("ZRZHID");
    parts << QStringLiteral("select '帐户转出' as LX, ZCZHID as ZHID,0 as SFKFSID, RQ, ID, '' as "
                            "DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from YHCKQK where ")
                 + test("ZCZHID");
    // The ten parts form one row set, which a report wraps as a sub-select.
    return parts.join(QStringLiteral(" union all "));
}

QString IncomeExpense(int auditLevels, int category, QDate from, QDate to)
{
    // The date test names the header alias Z and the category test the line alias M. Both dates
    // are always used, so unlike AccountFlow this view has no open lower bound.
    QString dates = QStringLiteral("Z.RQ between #") + JetDate(from) + QStringLiteral("# and ")
                    + QStringLiteral("#") + JetDate(to) + QStringLiteral("#");
    // Only a positive category narrows the lines. Zero, or any negative value, keeps every
    // category.
    if (category > 0)
        dates += QStringLiteral(" and M.SRZCLBID = ") + QString::number(category);
    const QString a = levels(auditLevels);
    // Expense lines put their amount in JEA and their summary in ZYA, with the partner taken from
    // GYS. Income lines use JEB, ZYB and KH instead. Zeros and empty text fill the other side, so
    // both halves keep the same eleven columns. The left joins keep a bill that has no line or no
    // partner, with null in those columns.
    return QStringLiteral(" select '费用开支' as LX, JSR,Z.RQ, Z.ID as ZBID, Z.DJBH, "
                          "M.SRZCLBID,M.ZY as ZYA, '' as ZYB,G.MC AS Vender, M.JE as JEA, "
                          "0.00000 as JEB  from (FYKZZB Z left join  FYKZ M on M.ZBID = Z.ID) "
                          "left join GYS G on Z.GYSID=G.ID where  uFlag= ")
           + a + QStringLiteral(" and ") + dates + QStringLiteral(" ")
           + QStringLiteral(" union all ")
           + QStringLiteral(" select '其它收入' as LX,JSR,Z.RQ,Z.ID as ZBID, Z.DJBH, "
                            "M.SRZCLBID,'' as ZYA,M.ZY as ZYB,K.MC AS Vender,")
           + QStringLiteral(" 0.00000 as JEA, M.JE as JEB ")
           + QStringLiteral(" from (QTSRZB Z left join QTSR M on M.ZBID = Z.ID) left join KH K "
                            "on Z.KHID=K.ID")
           + QStringLiteral(" where  uFlag=") + a + QStringLiteral(" and ") + dates;
}

QString StockLedger(const QString &conditions)
{
    // M.* carries every ledger column. The fixed "where 1=1 " lets the conditions begin with " and
    // ", and empty conditions give every ledger row.
    return QStringLiteral(" select M.*, H.ID as HPID, H.BH, H.PM, H.GG,H.DW,H.JJ,TypeName,C.MC "
                          "as CKMC from ((Inv_ItemList  M left join  HP H on M.HPID=H.ID) left "
                          "join Pub_ItemType L on  H.HPLBID=L.ItemType) left join CK C on "
                          "M.CKID=C.ID  where 1=1 ")
           + conditions;
}

QString PurchaseLines(int form, int auditLevels, const QString &conditions)
{
    const QString a = levels(auditLevels);
    // JE is the line amount after discount and tax. For example, quantity 10, price 5, NZK 0.9 and
    // NSL 13 give 10 × 5 × 0.9 × 1.13 = 50.85.
    const QString receipts
        = QStringLiteral(" SELECT '采购收货' as LX,M.YWY,D.ZBID, M.DJBH, M.RQ, M.GYSID,K.BH as "
                         "GYSBH,K.MC as GYSMC,L.TypeName, M.YWY,D.HPID,H.BH,PM,GG,DW,SL,DJ,"
                         "SL*DJ*D.NZK*(1+NSL/100) as JE,D.NZK,D.NSl from ((((CGSHZB M left join  "
                         "CGSH D on M.ID = D.ZBID) left join GYS K on K.ID = M.GYSID)  left join "
                         "YG Y on M.YGID=Y.ID) left join  HP H on D.HPID=H.ID) left join "
                         "Pub_ItemType L on H.HPLBID=L.ItemType where uFlag=")
          + a + conditions;
    // Form 0 returns the receipts alone and form 1 the returns alone. Every other value, 2
    // included, gives the union.
    if (form == 0)
        return receipts;
    // Only form 2 negates. The minus sign lands before SL and before the amount expression, so a
    // returned quantity and amount subtract from the receipts in the union, while DJ stays
    // positive.
    const QString s = form == 2 ? QStringLiteral("-") : QString();
    const QString returns
        = QStringLiteral(" SELECT '采购退货' as LX,M.YWY,D.ZBID, M.DJBH, M.RQ, M.GYSID,K.BH as "
                         "GYSBH,K.MC as GYSMC,L.TypeName,M.YWY,D.HPID,H.BH,PM,GG,DW,")
          + s + QStringLiteral("SL,DJ,") + s
          + QStringLiteral(" SL*DJ*D.NZK*(1+NSL/100) as JE,D.NZK,D.NSl")
          + QStringLiteral(" from ((((CGTHZB M left join  CGTH D on M.ID = D.ZBID) left join GYS "
                           "K on K.ID = M.GYSID) left join YG Y on M.YGID=Y.ID) left join  HP H "
                           "on D.HPID=H.ID) left join Pub_ItemType L on H.HPLBID=L.ItemType")
          + QStringLiteral(" where uFlag=") + a + conditions;
    if (form == 1)
        return returns;
    return receipts + QStringLiteral(" union all ") + returns;
}

QString SalesLines(int form, int auditLevels, const QString &conditions)
{
    const QString a = levels(auditLevels);
    // Deliveries and retail sales report their quantity both as SL and as JH_SL, with TH_SL 0.
    // Returns do the reverse, so JH_SL and TH_SL stay positive even when form 2 negates SL.
    const QString deliveries
        = QStringLiteral(" select '销售出库' as LX,  D.ZBID, M.DJBH, M.RQ, M.KHID,K.BH as KHBH,"
                         "K.MC as KHMC, DD.MC as DQMC, TypeName, M.YWY, D.HPID,H.BH,H.PM,H.GG,"
                         "H.DW,D.SL,D.SL as JH_SL,0 as TH_SL,D.DJ,SL*DJ*D.NZK*(1+NSL/100) as JE,"
                         "D.CBDJ,D.NSL,D.NZK from ((((XSKDZB M left join XSKD D on M.ID = "
                         "D.ZBID) left join KH K on K.ID=M.KHID) left join DQ DD on DD.ID=K.DQID) "
                         "left join HP H on H.ID = D.HPID) left join Pub_ItemType L on "
                         "L.ItemType = H.HPLBID where uFlag=")
          + a + conditions;
    // As with purchases, only form 2 turns the returned quantity and amount negative; form 1 lists
    // returns with positive figures.
    const QString s = form == 2 ? QStringLiteral("-") : QString();
    const QString returns
        = QStringLiteral(" select '销售退货' as LX,  D.ZBID, M.DJBH, M.RQ, M.KHID,K.BH as KHBH,"
                         "K.MC as KHMC, DD.MC as DQMC, TypeName, M.YWY, D.HPID,H.BH,H.PM,H.GG,"
                         "H.DW,")
          + s + QStringLiteral("D.SL,0 as JH_SL,D.SL as TH_SL,D.DJ,") + s
          + QStringLiteral("SL*DJ*D.NZK*(1+NSL/100) as JE,D.CBDJ,D.NSL,D.NZK")
          + QStringLiteral(" from ((((XSTHZB M left join XSTH D on M.ID = D.ZBID) left join KH K "
                           "on K.ID=M.KHID) left join DQ DD on DD.ID=K.DQID) left join HP H on "
                           "H.ID = D.HPID) left join Pub_ItemType L on L.ItemType = H.HPLBID")
          + QStringLiteral(" where uFlag=") + a + conditions;
    // Retail has no region, so DQMC is empty text, and the card number and name fill KHBH and
    // KHMC. The same conditions text is added to all three parts, so any column it names must
    // resolve in each part's joins.
    const QString retail
        = QStringLiteral(" select '零售单' as LX,  D.ZBID, M.DJBH, M.RQ, M.KHID,K.VIPCardID as "
                         "KHBH,K.VIPName as KHMC, '' as DQMC, TypeName, M.YWY, D.HPID,H.BH,H.PM,"
                         "H.GG,H.DW,D.SL,D.SL as JH_SL,0 as TH_SL,D.DJ,SL*DJ*D.NZK*(1+NSL/100) as "
                         "JE,D.CBDJ,D.NSL,D.NZK from (((LSKDZB M left join LSKD D on M.ID = "
                         "D.ZBID) left join VIP K on K.ID=M.VIPID) left join HP H on H.ID = "
                         "D.HPID) left join Pub_ItemType L on L.ItemType = H.HPLBID where uFlag=")
          + a + conditions;
    const QString all = QStringLiteral(" union all ");
    switch (form) {
    case 1:
        return returns;
    case 2:
        return deliveries + all + returns + all + retail;
    case 3:
        return deliveries;
    default:
        // Form 0 and any value other than 1, 2 and 3 come here.
        return deliveries + all + retail;
    }
}

} // namespace ReportViews
