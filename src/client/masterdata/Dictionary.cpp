#include "client/masterdata/Dictionary.h"

#include "client/data/DataModule.h"
#include "client/data/SharedUtilities.h"
#include "client/ui/DBComboBox.h"

#include <QHash>
#include <memory>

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

void FillFromDictionary(TData &data, DBComboBox *combo)
{
    // A list is read at its first drop-down and kept.
    if (combo->count() >= 2)
        return;
    const QString list = DictionaryListOf(combo->objectName());
    if (list.isEmpty())
        return;
    std::unique_ptr<DataSet> query(data.NewTmpDataSet(nullptr));
    if (!data.OpenSQL(
            query.get(),
            QStringLiteral(
                " select TypeName from Pub_Project  where ParentCode = (select ItemType from "
                "Pub_Project where TypeName=")
                + QuotedSql(list) + QStringLiteral(")"),
            true))
        return;
    const QString shown = combo->currentText();
    combo->blockSignals(true);
    combo->clear();
    for (query->First(); !query->Eof(); query->Next())
        combo->addItem(query->FieldByName(QStringLiteral("TypeName"))->AsString());
    combo->setCurrentText(shown);
    combo->blockSignals(false);
}
