/*
 * Maps a bill window to the tables it copies lines from, and builds the SQL text the reference
 * dialog runs: one statement for source bills with quantity not yet referenced, filtered by
 * partner ids and a date range, and one for the open lines of chosen bill ids. Both statements
 * compare the source SL with the summed SL of target lines that point back through SRCNO (and
 * SRCSEQ for lines). OpenQuantity and CheckQuantity then hold a typed quantity to what is still
 * open on a line.
 */
#include "client/bills/ReferQuery.h"

#include "client/data/SharedUtilities.h"

#include <QHash>

namespace ReferQuery {

// The lookup lowercases windowName, so "frmPurIn" and "frmpurin" both match. setup may be null to
// only ask whether the kind references anything. Only the two order kinds carry a mode text and a
// partner field.
bool SetupFor(const QString &windowName, Setup *setup)
{
    static const QHash<QString, Setup> kinds{
        {QStringLiteral("frmpurin"),
         {QStringLiteral("CGDDZB"),
          QStringLiteral("CGDD"),
          QStringLiteral("CGSH"),
          QStringLiteral("引用采购订单"),
          QStringLiteral("GYSID")}},
        {QStringLiteral("frmsalount"),
         {QStringLiteral("XSDDZB"),
          QStringLiteral("XSDD"),
          QStringLiteral("XSKD"),
          QStringLiteral("引用销售订单"),
          QStringLiteral("KHID")}},
        {QStringLiteral("frmpurout"),
         {QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("CGTH"), {}, {}}},
        {QStringLiteral("frmsalin"),
         {QStringLiteral("XSKDZB"), QStringLiteral("XSKD"), QStringLiteral("XSTH"), {}, {}}},
        {QStringLiteral("frmstocktl"),
         {QStringLiteral("LLZB"), QStringLiteral("LL"), QStringLiteral("TL"), {}, {}}},
    };
    const auto found = kinds.constFind(windowName.toLower());
    if (found == kinds.constEnd())
        return false;
    if (setup)
        *setup = *found;
    return true;
}

QString CaptionFor(const QString &sourceHeader)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("SC_CGJHZB"), QStringLiteral("引用采购计划")},
        {QStringLiteral("CGDDZB"), QStringLiteral("引用采购订单")},
        {QStringLiteral("XSDDZB"), QStringLiteral("引用销售订单")},
        {QStringLiteral("SC_SCJHZB"), QStringLiteral("引用生产计划")},
        {QStringLiteral("SC_PRODUCEORDERZB"), QStringLiteral("引用生产单")},
        {QStringLiteral("CGSHZB"), QStringLiteral("引用采购入库单")},
        {QStringLiteral("XSKDZB"), QStringLiteral("引用销售出库单")},
        {QStringLiteral("LLZB"), QStringLiteral("引用领料单")},
        {QStringLiteral("SC_WLXQJHZB"), QStringLiteral("引用物料需求计划")},
    };
    // Trimmed and uppercased before the lookup, so " cgddzb" finds its caption; an unknown table
    // gives an empty string.
    return captions.value(sourceHeader.trimmed().toUpper());
}

QString PartnerFilter(const QString &partnerField, const QString &idList)
{
    // The list comes from the multi-select; only whole numbers go into the
    // statement, whatever the box holds.
    QStringList ids;
    // Example: "(3, x, 5)" loses its parentheses, splits into "3", " x" and " 5", keeps 3 and 5
    // and yields " and GYSID in (3,5)". If no piece parses, no partner filter is added at all.
    QString text = idList.trimmed();
    text.remove(QLatin1Char('('));
    text.remove(QLatin1Char(')'));
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (ok)
            ids << QString::number(id);
    }
    if (partnerField.isEmpty() || ids.isEmpty())
        return QString();
    return QStringLiteral(" and ") + partnerField + QStringLiteral(" in (")
           + ids.join(QLatin1Char(',')) + QStringLiteral(")");
}

QString DateFilter(QDate from, QDate to)
{
    // Dates are written as yyyy-MM-dd between # marks, and both ends of the range are inclusive.
    return QStringLiteral(" and M.RQ >=#") + from.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral("# ") + QStringLiteral(" and M.RQ <=#")
           + to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("# ");
}

QString HeaderStatement(const Setup &setup,
                        const QString &filter,
                        int auditLevel,
                        const QString &jsrColumn)
{
    // The audit level is raised to at least 1, so a level of 0 still asks for uFlag = 1. The
    // subquery keeps a bill while its summed line quantity Zsl exceeds what target lines with
    // SRCNO equal to its DJBH have taken, with a missing sum counting as 0. For example, an order
    // with lines of 10 and 5, of which 12 is referenced, stays listed.
    return QStringLiteral(" select M.ID, M.DJBH, M.RQ, M.JE, ") + jsrColumn
           + QStringLiteral(" from ") + setup.SourceHeader + QStringLiteral("  M")
           + QStringLiteral(" where ") + QStringLiteral(" uFlag = ")
           + QString::number(qMax(1, auditLevel)) + QStringLiteral(" ") + filter
           + QStringLiteral(" and M.DJBH IN ( ") + QStringLiteral(" select DJBH from")
           + QStringLiteral(" (select DJBH,Zsl,HaverefSL from (select DJBH,sum(SL) as Zsl from ")
           + setup.SourceDetail + QStringLiteral(" group by DJBH) a")
           + QStringLiteral(" left join (select SRCNO,sum(SL) as HaverefSL from ")
           + setup.TargetDetail + QStringLiteral(" group by SRCNO) b  on a.DJBH=b.SRCNO ) a")
           + QStringLiteral(" where  a.Zsl > IIf(isnull(a.HaverefSL),0,a.HaverefSL)")
           + QStringLiteral(" )") + QStringLiteral(" order by M.RQ,M.DJBH");
}

QString LineStatement(const Setup &setup, const QString &ids)
{
    // Lines are matched to references by bill number and line number (SRCNO=DJBH, SRCSEQ=HH). A
    // line of SL 10 with 4 referenced is listed with HaverefSL 4; one with all 10 referenced is
    // dropped.
    return QStringLiteral(" select ZBID,SL,DJ,HPID,DJBH,HH,M.SRCNO,M.SRCSEQ, c.HaverefSL, H.BH as "
                          "aBH, H.PM as aPM,  H.DW as aDW, H.GG as aGG  FROM ( ")
           + setup.SourceDetail + QStringLiteral("  as M LEFT JOIN HP  H ON M.HPID=H.ID )")
           + QStringLiteral("   LEFT JOIN (select SRCNO,SRCSEQ,sum(SL) as HaverefSL from ")
           + setup.TargetDetail + QStringLiteral(" group by SRCNO,SRCSEQ) C ")
           + QStringLiteral("   on  (C.SRCNO=M.DJBH and C.SRCSEQ=M.HH) ")
           + QStringLiteral(" where M.ZBID in (") + ids + QStringLiteral(")")
           + QStringLiteral(" and (c.HaverefSL is null or (M.SL-c.HaverefSL)>0) ")
           + QStringLiteral(" Order by M.ZBID,M.HH");
}

double OpenQuantity(double quantity, double referenced)
{
    return RoundTo(quantity - referenced, 6);
}

QString CheckQuantity(double typed, double open)
{
    // The 1e-9 allowance lets a typed value equal to a rounded open quantity pass. With open 6,
    // typing 6 passes, while 0 or 6.5 returns the message naming 6.
    if (typed > 0 && typed <= open + 1e-9)
        return QString();
    return QStringLiteral("数量必须大于0，且不能超过未引用的数量%1！")
        .arg(ShortestDecimal(RoundTo(open, 6)));
}

} // namespace ReferQuery
