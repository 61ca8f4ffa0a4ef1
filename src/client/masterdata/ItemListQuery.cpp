#include "client/masterdata/ItemListQuery.h"

#include "client/data/SharedUtilities.h"

namespace {

// The columns every list of the picker reads: the item, the fixed columns the
// list keeps for its grid, and the category name.
const QString listColumns = QStringLiteral(
    "select H.*, 0  as Tmp, 10.12 as aZKCL, iif(H.ZT,'是','否') as aZT, '折扣' as aHPSX, ");

} // namespace

namespace ItemListQuery {

QString BoxFilter(bool material, bool product)
{
    QString filter;
    if (material)
        filter += QStringLiteral(" and H.IsMaterial =true ");
    if (product)
        filter += QStringLiteral(" and H.IsProduct =true ");
    return filter;
}

QString CategoryFilter(const QString &itemType)
{
    // The node's key comes from the tree, never from typing; a key that is no
    // whole number would still not reach the statement.
    bool ok = false;
    const qint64 code = itemType.trimmed().toLongLong(&ok);
    if (!ok)
        return QStringLiteral(" and 1=0 ");
    const QString text = QString::number(code);
    return QStringLiteral(" and  (C.ItemType= ") + text
           + QStringLiteral(" or C.ItemType In( select ItemType from Pub_ItemType where "
                            "ParentCode=")
           + text + QStringLiteral("))");
}

QString ListStatement(const QString &categorySource, const QString &filter)
{
    return listColumns + QStringLiteral(" C.TypeName as aHPLBMC  from HP H inner join ")
           + categorySource + QStringLiteral(" on H.HPLBID=C.ItemType where 1=1  ") + filter
           + QStringLiteral(" and H.ZT = False ") + QStringLiteral(" order by H.BH ");
}

QString SearchStatement(const QString &categorySource, const QString &text)
{
    const QString begins = QuotedSql(text + QLatin1Char('%'));
    return QStringLiteral(" ") + listColumns
           + QStringLiteral("C.TypeName as aHPLBMC from HP H inner join ") + categorySource
           + QStringLiteral(" on H.HPLBID=C.ItemType ")
           + QStringLiteral(" where h.zt = false and (bh like ") + begins
           + QStringLiteral(" or pm like ") + begins + QStringLiteral(" or zjm like ")
           + QuotedSql(text.toUpper() + QLatin1Char('%')) + QStringLiteral(")")
           + QStringLiteral(" order by H.BH ");
}

QString StockStatement(const QString &warehouseSource, qint64 itemId, QDate serverDate)
{
    return QStringLiteral(" select mc,sum(flag*sl) as qty From Inv_ItemList a, ") + warehouseSource
           + QStringLiteral(" where 1=1 ") + QStringLiteral(" and  a.CKID=C.ID  ")
           + QStringLiteral(" and hpid =") + QString::number(itemId)
           + QStringLiteral(" and RQ <= #") + serverDate.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral("# ") + QStringLiteral(" group by mc ");
}

} // namespace ItemListQuery
