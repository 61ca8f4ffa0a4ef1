/*
 * Builds the SQL text of the purchase, stock, cash, income and expense, gross profit and member
 * reports in the Access dialect (iif, switch, #date# literals, val(format())). Most functions wrap
 * a ReportViews view as a derived table M, then sum or group its rows. The helpers in the
 * anonymous namespace make the iif patterns that split one sum by date or by Flag. Text values go
 * through QuotedSql, while condition strings passed in are spliced as given. Nothing is run here
 * and no state is kept.
 */
#include "client/reports/ReportSql.h"

#include "client/data/SharedUtilities.h"
#include "client/reports/ReportViews.h"

#include <QStringList>

using ReportViews::JetDate;

namespace ReportSql {

namespace {

// "iif(RQ < #date#, expression, 0)" and its kin: the patterns the summaries
// split a sum by with.
QString before(QDate date, const QString &expression)
{
    // Summed, this gives what the rows before the date add up to, which is the opening of a
    // period. For example, before(from, SL) yields iif(RQ < #from#, SL, 0), with from written by
    // JetDate.
    return QStringLiteral("iif(RQ < #%1#, %2, 0)").arg(JetDate(date), expression);
}

QString fromOn(QDate date, const QString &expression)
{
    // This is the complement of before: only rows dated on or after the date count, which gives
    // the movement of the period.
    return QStringLiteral("iif(RQ >= #%1#, %2, 0)").arg(JetDate(date), expression);
}

QString direction(int flag, QDate date, const QString &expression)
{
    // Both the Flag and the date must hold. A Flag 1 row dated before the date counts 0 here and
    // goes into the before sum instead.
    return QStringLiteral("iif(M.Flag = %1 and RQ >= #%2#, %3, 0)")
        .arg(QString::number(flag), JetDate(date), expression);
}

// The last second of the day between # signs: retail sales carry the time
// they were made, so a bound at the day's midnight would leave out the
// sales of the to-date itself.
QString dayEnd(QDate date)
{
    return JetDate(date) + QStringLiteral(" 23:59:59");
}

QString typeCondition(const QString &type)
{
    // An empty type adds nothing, so every type counts. The leading and needs a where before it,
    // which callers supply as where 1=1.
    return type.isEmpty() ? QString() : QStringLiteral(" and M.LX=") + QuotedSql(type);
}

} // namespace

QString PurchaseSummary(int auditLevels, const QString &conditions)
{
    // JEB is the tax, taken as a percentage. JE 200 with NSL 13 gives JEB 26, and JEC, built from
    // the aliases JEA and JEB, gives 226.
    return QStringLiteral(" select TypeName,M.BH, PM, GG,DW,  sum(M.SL) as SL,  sum(M.JE) as JEA,  "
                          "sum(M.JE*M.NSL / 100) as JEB,  JEA + JEB as JEC  from (")
           + ReportViews::PurchaseLines(0, auditLevels, conditions) + QStringLiteral(") M ")
           + QStringLiteral(" group by TypeName,M.BH, PM,GG,DW");
}

QString PurchaseDetail(int auditLevels, const QString &conditions, const QString &ordering)
{
    // Each line's amounts are rounded to two decimals by format and turned back into numbers by
    // val before JEC adds them. ordering is appended as given, so it must bring its own leading
    // space and order by.
    return QStringLiteral(" select LX, ZBID,RQ,DJBH as DH,GYSMC,BH,PM,GG,SL,DJ,NSL, "
                          "val(format(JE, '0.00')) as JEA,  val(format(JE* NSL / 100, '0.00')) "
                          "as JEB,  JEA + JEB as JEC  from (")
           + ReportViews::PurchaseLines(0, auditLevels, conditions) + QStringLiteral(") M")
           + ordering;
}

QString StockSummary(QDate from, const QString &conditions)
{
    // The opening quantity and amount come from the rows before from, signed by Flag and valued at
    // JJ.
    const QString q1 = before(from, QStringLiteral("SL * Flag  "));
    const QString q2 = before(from, QStringLiteral("SL * JJ*Flag  "));
    const QString r1 = direction(1, from, QStringLiteral("SL  "));
    // Period amounts are valued at CBDJ*NZK*(1+NSL/100). For example, SL 10, CBDJ 5, NZK 1 and NSL
    // 13 give 56.5.
    const QString r2 = direction(1, from, QStringLiteral("SL * CBDJ*NZK*(1+NSL/100)  "));
    const QString i1 = direction(-1, from, QStringLiteral("SL  "));
    const QString i2 = direction(-1, from, QStringLiteral("SL * CBDJ*NZK*(1+NSL/100)"));
    const QString j = QStringLiteral(" select HPID,BH, PM, GG,DW,TypeName, sum(") + q1
                      + QStringLiteral(") as QCJCSL, ") + QStringLiteral(" sum(") + q2
                      + QStringLiteral(") as QCJCJE, ") + QStringLiteral(" sum(") + r1
                      + QStringLiteral(") as BQSRSL, ") + QStringLiteral(" sum(") + r2
                      + QStringLiteral(") as BQSRJE, ") + QStringLiteral(" sum(") + i1
                      + QStringLiteral(") as BQFCSL, ") + QStringLiteral(" sum(") + i2
                      + QStringLiteral(") as BQFCJE, ") + QStringLiteral(" 0.00 as SLD , ")
                      + QStringLiteral(" 0.00 as JED ") + QStringLiteral(" from (")
                      + ReportViews::StockLedger(conditions) + QStringLiteral(") M")
                      + QStringLiteral(" group by HPID,BH, PM, GG,DW,TypeName ");
    // Any null sum becomes 0 here, before the closing balance is computed.
    const QString h = QStringLiteral(
                          "select BH, PM, GG,DW,TypeName, iif(isnull(J.QCJCSL), 0, J.QCJCSL) as "
                          "SLA, iif(isnull(J.QCJCJE), 0, J.QCJCJE) as JEA, iif(isnull(J.BQSRSL), "
                          "0, J.BQSRSL) as SLB, iif(isnull(J.BQSRJE), 0, J.BQSRJE) as JEB, "
                          "iif(isnull(J.BQFCSL), 0, J.BQFCSL) as SLC, iif(isnull(J.BQFCJE), 0, "
                          "J.BQFCJE) as JEC from (")
                      + j + QStringLiteral(") J");
    // The closing quantity is opening plus in minus out: SLA 10, SLB 5 and SLC 3 give SLD 12. The
    // filter checks quantities only, so an item whose three quantities are all 0 is dropped even
    // when an amount is not.
    return QStringLiteral("select BH, PM, GG,DW,TypeName, SLA,JEA,SLB,JEB,SLC,JEC, "
                          "(SLA+SLB-SLC) as SLD,(iif(isnull(JEA), 0, JEA)+iif(isnull(JEB), 0, "
                          "JEB)-iif(isnull(JEC), 0, JEC)) as JED from (")
           + h + QStringLiteral(") H ") + QStringLiteral(" where SLA <> 0 or SLB <> 0 or SLC <> 0 ")
           + QStringLiteral(" order by H.BH");
}

QString StockDetail(const StockDetailInput &input)
{
    // Unless movementsOnly is set, four kinds of rows are united and sorted by BH, RQ_orderby and
    // id: a header per item, an opening row 期初结存, the movements and a closing row 期末结存. The
    // constant keys are 0000 and -2, then 0001 and -1, then zzzz and 999999. They put the header
    // and the opening ahead of an item's movements and the closing after them.
    const QString d0 = JetDate(input.from);
    // Every ledger line of an item up to the last second of the to-date yields the same constant
    // row. Because this is union, not union all, those rows collapse into one header per item.
    const QString items
        = QStringLiteral(" select (BH+'_'+PM ) as BHPM,'' as ZBID_BH,'' as RQ,'0000' as "
                         "RQ_orderby,-2 as id, '' as DJ, BH,PM,'' as GG, '' as DW,'' as "
                         "TypeName,'' as LX, 0 as SLA,0 as DJA,0 as JEA,0 as SLB,0 as DJB,0 as "
                         "JEB,0 as SLC,0 as DJC,0 as JEC,0 as SLD,0 as DJD,0 as JED from "
                         "Inv_ItemList  M , HP H,Pub_ItemType L,CK C where M.HPID=H.ID and "
                         "M.CKID=C.ID and H.HPLBID=L.ItemType")
          + input.upToTo + QStringLiteral(" and M.RQ <=#") + dayEnd(input.to)
          + QStringLiteral("# ");
    // This is the opening per item before from, with the panel conditions appended after the view.
    // DJA is the average cost JEA/SLA, or 0 when SLA is 0; SLA 8 and JEA 40 give 5. Items whose
    // opening quantity is 0 get no opening row.
    const QString opening
        = QStringLiteral(" select '' as BHPM,'期初结存' as ZBID_BH,'' as RQ,'0001' as "
                         "RQ_orderby,-1 as id, '' as DJ,BH,PM,'' as GG, '' as DW,'' as "
                         "TypeName,'' as LX, SLA,DJA,JEA,0 as SLB,0 as DJB,0 as JEB,0 as SLC,0 "
                         "as DJC,0 as JEC,0 as SLD,0 as DJD,0 as JED from ( select "
                         "hpid,sum(sl*flag) as SLA,sum(sl*cbdj*flag) as JEA,iif(sum(sl*flag)=0, "
                         "0,sum(sl*cbdj*flag)/sum(sl*flag)) as DJA  from (")
          + ReportViews::StockLedger(QString()) + input.panel + QStringLiteral(" and M.RQ <#") + d0
          + QStringLiteral("# ") + QStringLiteral(") m") + QStringLiteral(" group by hpid")
          + QStringLiteral(" ) a left join hp b on a.hpid=b.id where SLA <> 0");
    // With movementsOnly set, each movement carries BH_PM itself, because there is no header row
    // to carry it.
    const QString head = input.movementsOnly ? QStringLiteral(" select (BH+'_'+PM ) as BHPM")
                                             : QStringLiteral("select '' as BHPM");
    // Flag 1 rows fill the in columns SLB, DJB and JEB. Flag -1 rows fill the out columns SLC, DJC
    // and JEC, with JEC valued at cost as SL*CBDJ. SLD and JED are running balances: each sums
    // every Inv_ItemList row of the same item dated up to the row's RQ, without the period
    // conditions. DJD is JED/SLD, or 0 when SLD is 0; SLD 4 and JED 20 give 5.
    const QString movements
        = head
          + QStringLiteral(",DJBH as ZBID_BH, RQ, RQ as RQ_orderby,id,DJ,BH,PM,GG,DW,TypeName,")
          + QStringLiteral(" switch(BillType='CS','采购收货',BillType='CT','采购退货',")
          + QStringLiteral(" BillType='XS','销售出库',BillType='XT','销售退货',BillType='CKDB',")
          + QStringLiteral(" '仓库调拨',BillType='KCPD','盘亏盘盈',BillType='KCTZ','库存调整',")
          + QStringLiteral(" BillType='LL','领料', BillType='TL','退料',BillType='CJ','产品进仓',")
          + QStringLiteral(" BillType='QB','库存变动',BillType='PS','零售',BillType='HPZZ','货品组"
                           "装',")
          + QStringLiteral(" BillType='HPCF','货品拆分') as LX,")
          + QStringLiteral(" 0 as SLA,0 as DJA,0 as JEA,")
          + QStringLiteral(" switch(flag=1,SL,Flag=-1,0) as SLB,switch(flag=1,DJ,Flag=-1,0) as "
                           "DJB,switch(flag=1,JE,Flag=-1,0) as JEB,")
          + QStringLiteral(" switch(flag=1,0,Flag=-1,SL) as SLC,switch(flag=1,0,Flag=-1,CBDJ) "
                           "as DJC,switch(flag=1,0,Flag=-1,SL*CBDJ) as JEC,")
          + QStringLiteral(" SLD,iif(SLD=0, 0,JED/SLD) as DJD,iif(SLD=0, 0,JED)")
          + QStringLiteral(" from (")
          + QStringLiteral(" select a.*, (select sum(sl*flag) from Inv_ItemList where "
                           "hpid=a.hpid and rq<=a.rq) as SLD, (select sum(sl*cbdj*flag) from "
                           "Inv_ItemList where hpid=a.hpid and rq<=a.rq) as JED from (")
          + ReportViews::StockLedger(input.fromTo) + QStringLiteral(") a") + QStringLiteral(") b");
    // Movements alone are ordered by item, date and id, with no opening or closing rows.
    if (input.movementsOnly)
        return movements + QStringLiteral(" order by BH,RQ,id");
    // This is the closing balance per item, over the ledger up to the to-date. Unlike the opening
    // row it has no filter, so an item whose balance is 0 still gets a closing row.
    const QString closing
        = QStringLiteral(" select '' as BHPM,'期末结存' as ZBID_BH,'' as RQ,'zzzz' as "
                         "RQ_orderby,999999 as id, '' as DJ,BH,PM,'' as GG, '' as DW,'' as "
                         "TypeName,'' as LX, 0 as SLA,0 as DJA,0 as JEA,0 as SLB,0 as DJB,0 as "
                         "JEB,0 as SLC,0 as DJC,0 as JEC,SLD,DJD,iif(SLD=0,0,JED) from ( select "
                         "hpid,sum(sl*flag) as SLD,sum(sl*cbdj*flag) as JED,iif(sum(sl*flag)=0, "
                         "0,sum(sl*cbdj*flag)/sum(sl*flag)) as DJD  from (")
          + ReportViews::StockLedger(input.upToTo) + QStringLiteral(") m")
          + QStringLiteral(" group by hpid")
          + QStringLiteral(" ) a left join hp b on a.hpid=b.id ");
    return QStringLiteral("select * from (") + items + QStringLiteral(" union ") + opening
           + QStringLiteral(" union ") + movements + QStringLiteral(" union ") + closing
           + QStringLiteral(")") + QStringLiteral(" order by BH,RQ_orderby,id");
}

QString StockAlarm(const QString &itemName)
{
    // Qty is each item's stock over all Inv_Itemlist rows. Only items with SX above 0 and Qty
    // outside the range are listed: with SX 5 and XX 50, a Qty of 3 or 60 is listed and a Qty of
    // 20 is not. Items without ledger rows never appear, because the join needs one.
    QString sql = QStringLiteral(" select a.BH ,a.PM  ,a.GG ,a.DW , XX  ,B.Qty ,SX    from hp a , "
                                 "(select hpid,sum(SL*Flag) as Qty from Inv_Itemlist group by "
                                 "hpid ) as  b where a.id=b.hpid  and SX>0 and (B.Qty >XX or "
                                 "B.Qty <SX)");
    // An empty name lists every item; otherwise PM must match exactly.
    if (!itemName.isEmpty())
        sql += QStringLiteral(" and a.PM =") + QuotedSql(itemName);
    return sql + QStringLiteral(" order by a.BH");
}

QStringList AccountFlowTypes()
{
    // Ten flow type captions in a fixed order; each call builds a new list.
    return {QStringLiteral("采购收货"),
            QStringLiteral("采购付款"),
            QStringLiteral("采购退货"),
            QStringLiteral("销售出库"),
            QStringLiteral("销售收款"),
            QStringLiteral("销售退货"),
            QStringLiteral("费用开支"),
            QStringLiteral("其它收入"),
            QStringLiteral("帐户转入"),
            QStringLiteral("帐户转出")};
}

QString CashSummary(int auditLevels, QDate from, QDate to, const QString &type, int account)
{
    // The sums read the view's own columns (M.JEA, M.JEB): the bare JEB would
    // be this select's sum named JEB, a sum inside a sum.
    const QString j = QStringLiteral(" select ZHID,  sum(")
                      + before(from, QStringLiteral("M.JEA - M.JEB"))
                      + QStringLiteral(") as QCJE, ") + QStringLiteral(" sum(")
                      + fromOn(from, QStringLiteral("M.JEA")) + QStringLiteral(") as JEB, ")
                      + QStringLiteral(" sum(") + fromOn(from, QStringLiteral("M.JEB"))
                      + QStringLiteral(") as JEC") + QStringLiteral(" from (")
                      + ReportViews::AccountFlow(auditLevels, account, QDate(), to)
                      + QStringLiteral(") M ") + QStringLiteral(" where 1=1 ") + typeCondition(type)
                      + QStringLiteral(" group by ZHID");
    // An account without flows in the period still has its closing amount:
    // the missing sums count as 0 instead of making the closing amount empty.
    const QString b = QStringLiteral(
                          " select Z.ID, Z.MC, Z.YHZH,  (iif(isnull(Z.QCJE), 0, Z.QCJE)+ "
                          "iif(isnull(J.QCJE), 0, J.QCJE)) as JEA, iif(isnull(J.JEB), "
                          "0, J.JEB) as JEB, iif(isnull(J.JEC), 0, J.JEC) as JEC, "
                          "(JEA + iif(isnull(J.JEB), 0, J.JEB) - iif(isnull(J.JEC), "
                          "0, J.JEC)) as JED  from ZH Z left join (")
                      + j + QStringLiteral(") J on Z.ID = J.ZHID");
    // Accounts whose four amounts are all 0 are left out. Account 0 means all accounts, and any
    // other number keeps just that ID.
    QString where = QStringLiteral(" where JEA <> 0 or JEB <> 0 or JEC <> 0 or JED <> 0 ");
    if (account != 0)
        where = QStringLiteral(" where (JEA <> 0 or JEB <> 0 or JEC <> 0 or JED <> 0) and ID = ")
                + QString::number(account) + QStringLiteral(" ");
    return QStringLiteral(" select *  from (") + b + QStringLiteral(") B ") + where
           + QStringLiteral(" order by ID");
}

QString CashDetail(int auditLevels, QDate from, QDate to, const QString &type, int account)
{
    // Unlike the summary, flows are read only from the from-date on, so no opening is shown. Rows
    // are ordered by account name, date and bill number.
    return QStringLiteral(" select  M.LX, M.ZHID, M.RQ, M.ID, M.DJBH as DH, M.JEA, M.JEB,K.MC as "
                          "ZHMC,S.MC as SFKFSMC  from  (")
           + ReportViews::AccountFlow(auditLevels, account, from, to)
           + QStringLiteral(") M , ZH K, SFKFS S,")
           + QStringLiteral(" M left join K on M.ZHID=K.ID ,")
           + QStringLiteral(" M left join  S on M.SFKFSID=S.ID") + QStringLiteral(" where 1=1 ")
           + typeCondition(type) + QStringLiteral(" order by K.MC,M.RQ,M.DJBH");
}

QString IncomeExpenseSummary(int auditLevels, int category, QDate from, QDate to, const QString &type)
{
    // Each pair of LX and category sums JEA and JEB, and the join to SRZCLB adds the category's BH
    // and MC. Categories with no flows in the period do not appear.
    const QString t = type.isEmpty() ? QString() : QStringLiteral(" and M.LX =") + QuotedSql(type);
    return QStringLiteral(
               "select L.ID, B.LX,L.BH,L.MC, B.JEA1 as JEA, B.JEB1 as JEB from SRZCLB L, (")
           + QStringLiteral("select LX,M.SRZCLBID,sum(M.JEA) as JEA1, sum(M.JEB) as JEB1 from (")
           + ReportViews::IncomeExpense(auditLevels, category, from, to) + QStringLiteral(") M ")
           + QStringLiteral(" where 1= 1 ") + t + QStringLiteral("group by LX,M.SRZCLBID")
           + QStringLiteral(") as B ") + QStringLiteral("where L.ID = B.SRZCLBID ")
           + QStringLiteral("order by B.LX,L.BH");
}

QString IncomeExpenseDetail(
    int auditLevels, int category, QDate from, QDate to, const QString &type, const QString &vender)
{
    QString t = type.isEmpty() ? QString() : QStringLiteral(" and M.LX =") + QuotedSql(type);
    // The vender matches as a prefix, so Ab finds Abc as well as Ab.
    if (!vender.isEmpty())
        t += QStringLiteral(" and M.Vender like ") + QuotedSql(vender + QLatin1Char('%'));
    return QStringLiteral(" select M.LX,JSR, M.ZBID, M.RQ, M.DJBH as DH, M.JEA, "
                          "M.JEB,M.ZYA,M.ZYB,L.MC,M.Vender  from (")
           + ReportViews::IncomeExpense(auditLevels, category, from, to)
           + QStringLiteral(")  M, SRZCLB L") + QStringLiteral(" where L.ID = M.SRZCLBID ") + t
           + QStringLiteral(" order by M.RQ, M.DJBH");
}

QString IncomeExpenseCategoryQuery(const QString &name)
{
    // This is an exact name match; the caller gets no row when no category has that name.
    return QStringLiteral("select ID from SRZCLB where MC = ") + QuotedSql(name);
}

QString GrossProfitSummary(int auditLevels, const QString &conditions)
{
    // Per customer, JE_JJ is the cost SL*CBDJ and JE_ML is the margin SL*(DJ*NZK-CBDJ). For
    // example, SL 2, DJ 10, NZK 0.9 and CBDJ 6 give JE_ML 2*(9-6) = 6. JEC adds NSL percent tax to
    // JE.
    return QStringLiteral(" select KHID,KHBH,KHMC, sum(JE) as JEA,  sum(SL * CBDJ) as JE_JJ,  "
                          "sum(SL * (DJ*NZK-CBDJ)) as JE_ML, sum(JE+JE*NSL/100) as JEC from (")
           + ReportViews::SalesLines(0, auditLevels, conditions) + QStringLiteral(") M")
           + QStringLiteral(" group by KHID,KHBH,KHMC") + QStringLiteral(" order by KHBH");
}

QString GrossProfitDetail(int auditLevels, const QString &conditions)
{
    // These are the same figures per line, each rounded to two decimals through format and val.
    return QStringLiteral(" select LX, ZBID, RQ, DJBH As DH, KHBH,KHMC,BH,PM,SL, DJ,CBDJ,NSL,NZK, "
                          "val(format(JE, '0.00')) as JEA,  val(format(JE* NSL / 100, '0.00')) as "
                          "JEB,  val(format(SL * CBDJ, '0.00')) as JE_JJ,  val(format(SL * "
                          "(DJ*NZK-CBDJ), '0.00')) as JE_ML,  val(format(JE+JE*NSL/100, '0.00')) "
                          "as JEC from (")
           + ReportViews::SalesLines(0, auditLevels, conditions) + QStringLiteral(") M")
           + QStringLiteral(" order by KHMC,RQ,DJBH,BH ");
}

QString MemberConsumption(QDate from, QDate to, const QString &cardId, const QString &name)
{
    // These are members' retail lines from the start of from to the last second of to, leaving out
    // the member with ID 1. XSJE is DJ*SL*NZK, and the cost CBJE uses the item's JJ. For example,
    // DJ 10, SL 3 and NZK 0.8 give XSJE 24; JJ 5 gives CBJE 15, so XSMLJE is 9.
    QString sql = QStringLiteral(
                      " select  M.DJBH as DH,M.HH,M.ZBID,Z.RQ,CK.MC as "
                      "CK,H.BH,H.PM,H.GG,M.SL,M.DJ,M.NZK, P.VIPCardID,P.VIPName, M.DJ*M.SL  as "
                      "cJE, H.JJ as CBDJ, M.DJ*M.SL*M.NZK  as XSJE,  H.JJ*M.SL  as CBJE,  "
                      "(XSJE-CBJE) as XSMLJE from LSKDZB Z, LSKD M, HP H ,CK CK,Pub_ItemType L,VIP "
                      "P , Z left join M on Z.ID = M.ZBID, Z left join P on Z.VIPID = P.ID, M left "
                      "join H on H.ID = M.HPID, Z left join CK on Z.CKID=CK.ID, H left join L on  "
                      "H.HPLBID=L.ItemType where M.RQ between  #")
                  + JetDate(from) + QStringLiteral("# and #") + dayEnd(to) + QStringLiteral("#")
                  + QStringLiteral(" and P.ID<>1 ");
    // The card number and the name each filter only when given, by exact match.
    if (!cardId.isEmpty())
        sql += QStringLiteral(" and P.VIPCardID =") + QuotedSql(cardId);
    if (!name.isEmpty())
        sql += QStringLiteral(" and P.VIPName =") + QuotedSql(name);
    return sql + QStringLiteral(" order by Z.RQ,Z.DJBH,M.HH");
}

} // namespace ReportSql
