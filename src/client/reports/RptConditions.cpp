/*
 * Turns the state of a report's condition-panel controls into SQL fragments, each starting with "
 * and ", and picks the statements that fill the panel's combos. ControlCondition dispatches on the
 * lower-cased control name. Button edits go through idCondition, which lets only digits into the
 * SQL, either as one bare id or as a list checked by IdList. Text controls go through QuotedSql.
 * PanelConditions joins the fragments in control order, and ComboStatement takes the department,
 * warehouse and employee sources from the rights object.
 */
#include "client/reports/RptConditions.h"

#include "client/data/SharedUtilities.h"
#include "client/security/SystemFunctionRight.h"

#include <QRegularExpression>

namespace RptConditions {

namespace {

// The id condition of a multi-choice: "in" the list, or "=" one bare id
// where the control allows it.
QString idCondition(const QString &column, const QString &hint, bool bareAllowed)
{
    // Matches digits with optional surrounding spaces, e.g. " 12 ". With bareAllowed this gives "
    // and K.Id = 12". Otherwise "12" goes to IdList and gives " in (12)".
    static const QRegularExpression bare(QStringLiteral("^\\s*\\d+\\s*$"));
    if (bareAllowed && bare.match(hint).hasMatch())
        return QStringLiteral(" and ") + column + QStringLiteral(" = ") + hint.trimmed();
    // An empty list means the hint was not all numbers. "(Null)" then makes the in-test match no
    // row instead of dropping the condition, so a bad hint cannot widen the report.
    const QString list = IdList(hint);
    return QStringLiteral(" and ") + column + QStringLiteral(" in ")
           + (list.isEmpty() ? QStringLiteral("(Null)") : list);
}

} // namespace

QString IdList(const QString &hint)
{
    // Outer brackets are stripped only as a pair. "(3,7" keeps its bracket, so its first piece
    // "(3" fails the digit test and the whole result is empty.
    QString inner = hint.trimmed();
    if (inner.startsWith(QLatin1Char('(')) && inner.endsWith(QLatin1Char(')')))
        inner = inner.mid(1, inner.size() - 2);
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    QStringList ids;
    // Splitting an empty string yields one empty piece, which fails the digit test, so an empty
    // hint also returns empty.
    for (const QString &piece : inner.split(QLatin1Char(','))) {
        const QString id = piece.trimmed();
        // One bad piece rejects the whole list: "3,x" gives empty, not "(3)".
        if (!number.match(id).hasMatch())
            return QString();
        ids << id;
    }
    return QStringLiteral("(") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
}

QString ControlCondition(const Control &control, const CategoryKey &categoryKey)
{
    const QString &text = control.text;
    // This test comes before any name check, so a button edit with a hint but an empty text adds
    // nothing.
    if (text.isEmpty() || text == AllText())
        return QString();
    // Names are compared lower-cased, so "RzButtonEdit_Stock" and "rzbuttonedit_stock" are the
    // same control.
    const QString name = control.name.toLower();
    if (name == QLatin1String("rzbuttonedit_stock"))
        return idCondition(QStringLiteral("C.Id"), control.hint, false);
    // Only the customer and supplier edits accept a bare id as "=". Both test K.Id.
    if (name == QLatin1String("rzbuttonedit_kh") || name == QLatin1String("rzbuttonedit_gys"))
        return idCondition(QStringLiteral("K.Id"), control.hint, true);
    if (name == QLatin1String("rzbuttonedit_vip"))
        return idCondition(QStringLiteral("V.Id"), control.hint, false);
    if (name == QLatin1String("combvendor"))
        return QStringLiteral(" and K.MC = ") + QuotedSql(text);
    if (name == QLatin1String("rzbuttonedit_itemno"))
        return QStringLiteral(" and H.BH =") + QuotedSql(text);
    // The item name matches as a substring: text "tea" gives " and H.PM like " followed by the
    // quoted '%tea%'.
    if (name == QLatin1String("combitem"))
        return QStringLiteral(" and H.PM like ")
               + QuotedSql(QStringLiteral("%") + text + QStringLiteral("%"));
    if (name == QLatin1String("rzbuttonedit_emp"))
        return QStringLiteral(" and Y.XM  = ") + QuotedSql(text);
    if (name == QLatin1String("rzbuttonedit_iteminfor"))
        return QStringLiteral(" and ") + text; // the item dialog's own condition
    if (name == QLatin1String("combitemtype")) {
        // The category name maps to its ItemType key through the callback. Without a callback, or
        // when the key is not an optionally negative integer, the code becomes 0. The condition
        // takes that type and its direct children, e.g. key 5 gives "(L.ItemType= 5 or L.ItemType
        // In( select ItemType from Pub_ItemType where ParentCode=5))".
        QString code = categoryKey ? categoryKey(text).trimmed() : QString();
        static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
        if (!number.match(code).hasMatch())
            code = QStringLiteral("0");
        return QStringLiteral(" and  (L.ItemType= ") + code
               + QStringLiteral(" or L.ItemType In( select ItemType from Pub_ItemType where "
                                "ParentCode=")
               + code + QStringLiteral("))");
    }
    // Any other name, the date pickers' included, adds nothing here.
    return QString();
}

QString PanelConditions(const QVector<Control> &controls, const CategoryKey &categoryKey)
{
    QString result;
    // No separator is added between fragments: each one carries its own leading " and ".
    for (const Control &control : controls)
        result += ControlCondition(control, categoryKey);
    return result;
}

QString ComboStatement(const QString &comboName, const TSystemFunctionRight &rights)
{
    const QString name = comboName.toLower();
    // Department, warehouse and employee lists come from sources the rights object supplies, not
    // from fixed tables.
    if (name == QLatin1String("combdept"))
        return QStringLiteral("select MC from") + rights.DeptSource()
               + QStringLiteral(" order by MC");
    if (name == QLatin1String("combstock"))
        return QStringLiteral("select MC from ") + rights.WarehouseSource()
               + QStringLiteral(" order by MC ");
    if (name == QLatin1String("combemp"))
        return rights.EmployeeNamesSQL();
    if (name == QLatin1String("combitem"))
        return QStringLiteral("select PM from HP order by PM");
    if (name == QLatin1String("combitemtype"))
        return QStringLiteral(" select TypeName from Pub_ItemType order by TypeName ");
    if (name == QLatin1String("combvendor"))
        return QStringLiteral("select MC from GYS  order by MC");
    if (name == QLatin1String("combvipcardid"))
        return QStringLiteral("select VIPCardID from VIP order by VIPCardID");
    if (name == QLatin1String("combvipname"))
        return QStringLiteral("select VIPName from VIP order by VIPName");
    // Lists customer and supplier names together. Because of union all, a name found in both
    // tables appears twice.
    if (name == QLatin1String("combvender"))
        return QStringLiteral(
            "select MC from (select MC from KH  union all select MC from GYS) a order by MC");
    return QString();
}

} // namespace RptConditions
