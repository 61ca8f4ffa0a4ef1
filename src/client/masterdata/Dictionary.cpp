/*
 * Fills the editors' data-aware combo boxes. A box named EMPLOYEE gets employee names from the
 * departments the user may see. Any other box gets the entries of a Pub_Project dictionary group,
 * found by the box's object name. Both kinds of fill go through one helper that runs a temporary
 * query and keeps the box's shown text.
 */
#include "client/masterdata/Dictionary.h"

#include "client/data/DataModule.h"
#include "client/data/SharedUtilities.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"

#include <QHash>
#include <memory>

// The name is upper-cased before lookup, so "khly" and "KHLY" both give "客户来源". An unknown name
// gives an empty string.
QString DictionaryListOf(const QString &comboName)
{
    static const QHash<QString, QString> lists = {
        {QStringLiteral("MZ"), QStringLiteral("民族")},
        {QStringLiteral("XL"), QStringLiteral("学历")},
        {QStringLiteral("ZW"), QStringLiteral("职务")},
        {QStringLiteral("JSZC"), QStringLiteral("技术职称")},
        {QStringLiteral("ZZMM"), QStringLiteral("政治面貌")},
        {QStringLiteral("LYLY"), QStringLiteral("录用来源")},
        {QStringLiteral("ZY"), QStringLiteral("专业")},
        {QStringLiteral("XLLB"), QStringLiteral("学历类别")},
        {QStringLiteral("KHLY"), QStringLiteral("客户来源")},
        {QStringLiteral("KHZT"), QStringLiteral("客户状态")},
        {QStringLiteral("KHDJ"), QStringLiteral("客户等级")},
        {QStringLiteral("XYDJ"), QStringLiteral("信用等级")},
    };
    return lists.value(comboName.toUpper());
}

namespace {

// Puts the first column of the query's rows into the box, in order, keeping
// the text it shows; a query that fails leaves the box as it was.
void fillFromQuery(TData &data, DBComboBox *combo, const QString &sql)
{
    // The temporary set is owned here and freed on every return.
    std::unique_ptr<DataSet> query(data.NewTmpDataSet(nullptr));
    if (!data.OpenSQL(query.get(), sql, true))
        return;
    const QString shown = combo->currentText();
    // Signals are blocked while clearing and refilling, so those steps emit none. The saved text
    // is put back afterwards.
    combo->blockSignals(true);
    combo->clear();
    for (query->First(); !query->Eof(); query->Next())
        combo->addItem(query->Fields().at(0)->AsString());
    combo->setCurrentText(shown);
    combo->blockSignals(false);
}

} // namespace

void FillFromDictionary(TData &data, DBComboBox *combo)
{
    // A list is read at its first drop-down and kept.
    if (combo->count() >= 2)
        return;
    const QString list = DictionaryListOf(combo->objectName());
    if (list.isEmpty())
        return;
    // The inner query finds the ItemType of the group row whose TypeName is the list name; the
    // outer query lists the TypeName of every row whose ParentCode equals it.
    fillFromQuery(data,
                  combo,
                  QStringLiteral(
                      " select TypeName from Pub_Project  where ParentCode = (select ItemType from "
                      "Pub_Project where TypeName=")
                      + QuotedSql(list) + QStringLiteral(")"));
}

// There is no count check, so the names are read again on every call.
void FillEmployeeNames(TData &data, TSystemFunctionRight &rights, DBComboBox *combo)
{
    fillFromQuery(data,
                  combo,
                  QStringLiteral(
                      " select Y.XM   from YG Y, BM C  where   Y.BMID = C.ID  and C.MC in (")
                      + rights.GetDeptNames() + QStringLiteral(")")
                      + QStringLiteral(" order by Y.XM "));
}

void FillEditorComboBox(TData &data, TSystemFunctionRight &rights, DBComboBox *combo)
{
    if (combo->objectName().compare(QLatin1String("EMPLOYEE"), Qt::CaseInsensitive) == 0)
        FillEmployeeNames(data, rights, combo);
    else
        FillFromDictionary(data, combo);
}
