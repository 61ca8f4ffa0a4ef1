#pragma once

#include <QString>
#include <QVector>

#include <functional>

class TSystemFunctionRight;

// The conditions the named controls of a report's condition panel add to its
// SQL, and the statements that fill the panel's combos. Plain text work, so
// that the window only reads its controls.
namespace RptConditions {

// What a control of the panel holds.
struct Control
{
    QString name; // its component name
    QString text;
    QString hint; // a button edit's chosen ids: "(3,7)" or one bare id
};

// The key (ItemType) of the item category with that name; empty when none.
using CategoryKey = std::function<QString(const QString &categoryName)>;

// The condition one control adds; empty for a name without one, an empty
// text or "所有". Texts go in as string literals with their quotes doubled;
// ids go in only as numbers: a hint that is no id nor a bracketed list of
// ids selects nothing (" in (Null)"), and a lone id where a list belongs is
// put in brackets.
QString ControlCondition(const Control &control, const CategoryKey &categoryKey);
// The conditions of the controls in the order given.
QString PanelConditions(const QVector<Control> &controls, const CategoryKey &categoryKey);

// "(3,7)" for the hints "(3,7)", "( 3, 7 )" and "3, 7"; "(12)" for "12"; empty
// for anything that is not whole numbers (an empty hint included).
QString IdList(const QString &hint);

// The statement that fills the combo of that name on its first drop-down
// (its first column), name compared without regard to case; empty for a
// combo that keeps its own entries.
QString ComboStatement(const QString &comboName, const TSystemFunctionRight &rights);

// The entry that stands for no condition.
inline QString AllText()
{
    return QStringLiteral("所有");
}

} // namespace RptConditions
