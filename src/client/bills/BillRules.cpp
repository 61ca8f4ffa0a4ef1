/*
 * Builds query text for bill windows and decides their behaviour from plain values, without a
 * screen or a data set. Statement builders splice user text through QuotedSql. PriceFor and
 * PriceField turn a window name, a price level and a costing method into the item column a new
 * line is priced from. The barcode helpers check typed input, and StatesFor maps one StateInput
 * snapshot to the set of enabled actions.
 */
#include "client/bills/BillRules.h"

#include "client/data/SharedUtilities.h"

#include <QStringList>
#include <QtNumeric>

namespace BillRules {

QString ItemStatement(const QString &code, const QString &attributeFields)
{
    // attributeFields is appended unquoted between TypeName and from, so it must be empty or begin
    // with a comma. The left join keeps items that have no Pub_ItemType row, with TypeName null.
    return QStringLiteral(" select ID,PM,GG,DW,JJ,JJJ,JHY,JVIP,JQJ,HPHSFSID,TypeName")
           + attributeFields
           + QStringLiteral(" from HP H left join Pub_ItemType P on H.HPLBID=P.ItemType")
           + QStringLiteral(" where BH = ") + QuotedSql(code);
}

QString BarcodeStatement(const QString &barcode)
{
    return QStringLiteral("select * from HP where BarCode = ") + QuotedSql(barcode);
}

QString ProductsStatement(const QString &itemTypeSource)
{
    // itemTypeSource is spliced unquoted and must supply the alias C with an ItemType column; rows
    // with zt true are left out, and the list is sorted by code.
    return QStringLiteral(" select BH,PM,GG,ZJM  from HP H inner join ") + itemTypeSource
           + QStringLiteral(" on H.HPLBID=C.ItemType ") + QStringLiteral(" where 1=1 ")
           + QStringLiteral(" and h.zt=false ") + QStringLiteral(" order by H.BH");
}

QString QuickLookupFilter(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // A prefix match: typing ab searches bh and pm for ab% and zjm for AB%, each pattern quoted by
    // QuotedSql.
    const QString start = QuotedSql(text + QLatin1Char('%'));
    return QStringLiteral("bh like ") + start + QStringLiteral(" or pm like ") + start
           + QStringLiteral(" or zjm like ") + QuotedSql(text.toUpper() + QLatin1Char('%'));
}

QString LayoutStatement(const QString &objectName)
{
    return QStringLiteral("select * from TableColumns where TableName=") + QuotedSql(objectName)
           + QStringLiteral(" order by XH");
}

QString PrintModalStatement(const QString &caption)
{
    return QStringLiteral("select * from Pub_PrintModal where ObjectName=") + QuotedSql(caption);
}

QString LineRecId(const QDateTime &serverDateTime, int lineNumber)
{
    // Fourteen 24-hour digits precede the underscore, so lines added within the same second differ
    // only by lineNumber.
    return serverDateTime.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_')
           + QString::number(lineNumber);
}

LinePricing PriceFor(const QString &windowName, const QString &priceLevel, int costingMethod)
{
    LinePricing pricing;
    // A requisition window with costing method 1 prices lines at moving average. It is not a sales
    // window, so it returns without a CostPrice.
    if (windowName == u"frmStockLl" && costingMethod == 1)
        pricing.Price = PriceSource::MovingAverage;
    const bool sales = windowName == u"frmSalOunt" || windowName == u"frmSalIn"
                       || windowName == u"frmLsOut";
    if (!sales)
        return pricing;
    // Sales windows default to wholesale unless PriceLevel names the member, VIP or retail price;
    // any other window keeps PurchasePrice and no CostPrice.
    pricing.Price = PriceSource::Wholesale;
    if (priceLevel == u"会员价")
        pricing.Price = PriceSource::Member;
    else if (priceLevel == u"VIP价")
        pricing.Price = PriceSource::Vip;
    else if (priceLevel == u"零售价")
        pricing.Price = PriceSource::Retail;
    // A retail sale always ends on Retail, whatever its PriceLevel says.
    if (windowName == u"frmLsOut")
        pricing.Price = PriceSource::Retail;
    // Example: frmSalOunt with 会员价 and method 2 gives Member and PurchasePrice.
    pricing.CostPrice = costingMethod == 1 ? PriceSource::MovingAverage
                                           : PriceSource::PurchasePrice;
    return pricing;
}

QString PriceField(PriceSource source)
{
    switch (source) {
    case PriceSource::PurchasePrice:
        return QStringLiteral("JJ");
    case PriceSource::Wholesale:
        return QStringLiteral("JJJ");
    case PriceSource::Member:
        return QStringLiteral("JHY");
    case PriceSource::Vip:
        return QStringLiteral("JVIP");
    case PriceSource::Retail:
        return QStringLiteral("JQJ");
    // Neither source has an item column, so both give an empty name.
    case PriceSource::None:
    case PriceSource::MovingAverage:
        break;
    }
    return QString();
}

QString BarcodeInputMessage(const QString &code, const QString &quantity)
{
    // The code is checked first, so when both are empty only the barcode message is returned. Text
    // that is all whitespace counts as empty.
    if (code.trimmed().isEmpty())
        return QStringLiteral("条码不能为空！");
    if (quantity.trimmed().isEmpty())
        return QStringLiteral("数量不能为空！");
    return QString();
}

std::optional<double> BarcodeQuantity(const QString &text)
{
    QString plain = text.trimmed();
    // Commas are dropped before parsing, so 1,250.5 reads as 1250.5; any infinite or NaN result is
    // refused.
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !qIsFinite(value))
        return std::nullopt;
    return value;
}

bool HidesBarcodeBar(const QString &windowName)
{
    static const QStringList kinds{QStringLiteral("frmXssk"),
                                   QStringLiteral("frmQtsr"),
                                   QStringLiteral("frmFykz"),
                                   QStringLiteral("frmGz_Month"),
                                   QStringLiteral("frmCgfk")};
    return kinds.contains(windowName);
}

bool ShowsReferMenu(const QString &windowName)
{
    static const QStringList kinds{
        QStringLiteral("frmSC_scjh"),
        QStringLiteral("frmSC_wlxqjh"),
        QStringLiteral("frmSC_ProduceOrder"),
        QStringLiteral("frmSC_Wtjg"),
        QStringLiteral("frmSC_cgjh"),
        QStringLiteral("frmStockdb"),
        QStringLiteral("frmStockLl"),
        QStringLiteral("frmStockTl"),
        QStringLiteral("frmCgdd"),
        QStringLiteral("frmPurIn"),
        QStringLiteral("frmPurOut"),
        QStringLiteral("frmSalIn"),
        QStringLiteral("frmXssk"),
        QStringLiteral("frmCgfk"),
        QStringLiteral("frmSalOunt"),
    };
    return kinds.contains(windowName);
}

bool HasQuickLookupButton(const QString &windowName)
{
    // Every window except these three gets the button.
    return windowName != u"frmFykz" && windowName != u"frmQtsr" && windowName != u"frmLsOut";
}

bool IsMissing(const QVariant &value, bool numeric)
{
    // Invalid or null values count as missing whatever numeric says.
    if (!value.isValid() || value.isNull())
        return true;
    if (numeric) {
        bool ok = false;
        // A numeric value is missing only when it converts and equals 0; text that does not
        // convert, such as abc, counts as entered.
        const double number = value.toDouble(&ok);
        return ok && number == 0;
    }
    // Otherwise only an empty string is missing; other types, such as a non-null date, count as
    // entered.
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    return false;
}

QString MissingFieldMessage(const QString &displayLabel)
{
    return QStringLiteral("'%1'未录入, 请继续录入!").arg(displayLabel);
}

QString AuditButtonText(int levelCount, int uFlag)
{
    // A levelCount of 0 or 1 gives the plain button.
    if (levelCount <= 1)
        return QStringLiteral("审核");
    // Example: with 3 levels, uFlag 1 gives level 2, uFlag 3 or more clamps to 3, and a negative
    // uFlag clamps to 1.
    const int level = qBound(1, uFlag + 1, levelCount);
    return ChineseNumeral(QString::number(level)) + QStringLiteral("审");
}

QString StatusText(int levelCount, int uFlag)
{
    // Requiring uFlag > 0 keeps a levelCount of 0 from showing audited at uFlag 0.
    return uFlag > 0 && uFlag >= levelCount ? QStringLiteral("已审核") : QStringLiteral("草稿");
}

ActionStates StatesFor(const StateInput &in)
{
    ActionStates s;
    s.First = s.Prior = !in.NoNavigate && in.HasHeader && !in.AtFirst;
    s.Next = !in.NoNavigate && in.HasHeader && !in.AtLast;
    s.Print = in.CanPrint && in.HasHeader;
    // Save and Cancel need real changes; a new header that is still unchanged already allows line
    // insert, delete and refer.
    if (in.Changed || in.NewHeader) {
        // A bill being entered: only saving or giving it up ends the state.
        s.Save = s.Cancel = in.Changed;
        s.Insert = s.Delete = s.Refer = true;
        s.Editable = true;
    } else if (!in.HasHeader) {
        s.New = in.CanInsert;
        s.Print = false;
    } else if (in.uFlag <= 0) {
        s.Editable = true;
        s.New = in.CanInsert;
        s.Del = in.CanDelete;
        s.Audit = in.CanAuditNext;
        s.Insert = s.Delete = s.New && s.Audit;
        s.Modify = true;
        s.Refer = true;
    } else if (in.uFlag < in.LevelCount) {
        s.New = in.CanInsert;
        s.Audit = in.CanAuditNext;
        s.UnAudit = in.CanUnAudit;
    } else {
        s.New = in.CanInsert;
        s.UnAudit = in.CanUnAudit;
    }
    // View mode clears every action except navigation, Print and Exit, and it clears Other too.
    if (in.Mode == u"V") {
        // Looking only: nothing that changes the bill, nor its audit.
        s.Editable = false;
        s.New = s.Save = s.Cancel = s.Del = s.Insert = s.Delete = false;
        s.Audit = s.UnAudit = s.Modify = s.Refer = s.Other = false;
    }
    return s;
}

} // namespace BillRules
