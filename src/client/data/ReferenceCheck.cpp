#include "client/data/ReferenceCheck.h"

#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"

#include <QHash>
#include <algorithm>

namespace {

// A pooled dataset is free while closed: close it however the caller leaves.
class ClosedAfterwards
{
public:
    explicit ClosedAfterwards(DataSet *dataSet)
        : m_dataSet(dataSet)
    {}
    ~ClosedAfterwards()
    {
        try {
            m_dataSet->Close();
        } catch (...) {
        }
    }
    ClosedAfterwards(const ClosedAfterwards &) = delete;
    ClosedAfterwards &operator=(const ClosedAfterwards &) = delete;

private:
    DataSet *m_dataSet;
};

DataSet *openQuery(DataSet *dataSet, const QString &sql)
{
    dataSet->Close();
    dataSet->SetCommandText(sql);
    dataSet->Open();
    return dataSet;
}

// How the key goes into a probe: as a whole number written by us, as that
// number quoted (a key kept in a text column), or as the quoted text itself.
enum class KeyForm { Number, QuotedNumber, QuotedText, Member };

struct Probe
{
    const char16_t *text; // the statement up to the key
    KeyForm key;
};

struct Kind
{
    QVector<Probe> probes;
    QString message;
};

const QHash<QString, Kind> &kinds()
{
    static const QString inUse = QStringLiteral("该数据已被引用,不能删除！");
    static const QHash<QString, Kind> table = {
        // Items: every bill line, the transfer and assembly bills and the stock ledger.
        {QStringLiteral("HP"),
         {{{u" select top 1 1 from CGSH where hpid = ", KeyForm::Number},
           {u" select top 1 1 from LL where hpid = ", KeyForm::Number},
           {u" select top 1 1 from XSKD where hpid = ", KeyForm::Number},
           {u" select top 1 1 from KCPD where hpid = ", KeyForm::Number},
           {u" select top 1 1 from CGTH where hpid = ", KeyForm::Number},
           {u" select top 1 1 from CGDD where hpid = ", KeyForm::Number},
           {u" select top 1 1 from XSTH where hpid = ", KeyForm::Number},
           {u" select top 1 1 from XSDD where hpid = ", KeyForm::Number},
           {u" select top 1 1 from TL where hpid = ", KeyForm::Number},
           {u" select top 1 1 from CPJC where hpid = ", KeyForm::Number},
           {u" select top 1 1 from CKDB where hpid = ", KeyForm::Number},
           {u" select top 1 1 from QTKCBD where hpid = ", KeyForm::Number},
           {u" select top 1 1 from CKZZZB where hpid = ", KeyForm::Number},
           {u" select top 1 1 from CKZZ where hpid = ", KeyForm::Number},
           {u" select top 1 1 from LSKD where hpid = ", KeyForm::Number},
           {u" select top 1 1 from Inv_ItemList where hpid = ", KeyForm::Number}},
          inUse}},
        {QStringLiteral("ITEMTYPE"),
         {{{u" select top 1 1 from hp where hplbid = ", KeyForm::Number}}, inUse}},
        // Customers: every bill header that names one.
        {QStringLiteral("CUST"),
         {{{u" select top 1 1 from XSKDZB where khid = ", KeyForm::Number},
           {u" select top 1 1 from XSTHZB where khid = ", KeyForm::Number},
           {u" select top 1 1 from XSDDZB where khid = ", KeyForm::Number},
           {u" select top 1 1 from XSSKZB where khid = ", KeyForm::Number},
           {u" select top 1 1 from QTSRZB where khid = ", KeyForm::Number},
           {u" select top 1 1 from LSKDZB where khid = ", KeyForm::Number}},
          inUse}},
        // Suppliers: every bill header that names one.
        {QStringLiteral("PUR"),
         {{{u" select top 1 1 from CGSHZB where gysid = ", KeyForm::Number},
           {u" select top 1 1 from CGTHZB where gysid = ", KeyForm::Number},
           {u" select top 1 1 from CGDDZB where gysid = ", KeyForm::Number},
           {u" select top 1 1 from CGFKZB where gysid = ", KeyForm::Number},
           {u" select top 1 1 from FYKZZB where gysid = ", KeyForm::Number}},
          inUse}},
        {QStringLiteral("DQ"),
         {{{u" select top 1 1 from KH where dqid = ", KeyForm::Number},
           {u" select top 1 1 from GYS where dqid = ", KeyForm::Number}},
          inUse}},
        // Departments: a group's department is bmid (written by the group
        // editor); gMemo holds it as text in older rows.
        {QStringLiteral("DEPT"),
         {{{u" select top 1 1 from CK where BMID = ", KeyForm::Number},
           {u" select top 1 1 from AppUserGroup where gMemo = ", KeyForm::QuotedNumber},
           {u" select top 1 1 from AppUserGroup where bmid = ", KeyForm::Number},
           {u" select top 1 1 from YG where bmid = ", KeyForm::Number}},
          QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！")}},
        // Warehouses: items' default warehouse, bill headers, transfers and the stock ledger.
        {QStringLiteral("CK"),
         {{{u" select top 1 1 from HP where ckid = ", KeyForm::Number},
           {u" select top 1 1 from CGSHZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from CGTHZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from CGDDZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from XSKDZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from XSTHZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from XSDDZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from LLZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from TLZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from CPJCZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from KCPDZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from QTKCBDZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from CKZZZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from LSKDZB where ckid = ", KeyForm::Number},
           {u" select top 1 1 from CKDBZB where dccid = ", KeyForm::Number},
           {u" select top 1 1 from CKDBZB where drcid = ", KeyForm::Number},
           {u" select top 1 1 from Inv_ItemList where ckid = ", KeyForm::Number}},
          inUse}},
        // User groups by name: gName of a user holds the names of all the
        // user's groups joined by ",", and a group any user still names is
        // kept, whether it is the user's only group or one of several. A
        // deleted group's ID stays in the users' gID, and a new group takes
        // the largest ID plus one: after deleting the newest group, the next
        // one made would hand its rights to every user who still named the
        // old one, without anybody granting them.
        {QStringLiteral("YHZ"),
         {{{u" select top 1 1 from AppUser where gName = ", KeyForm::QuotedText},
           {u" select top 1 1 from AppUser where InStr(',' & gName & ',', ", KeyForm::Member}},
          QStringLiteral("用户组被【用户管理】引用,不能删除！")}},
    };
    return table;
}

QString keyText(const Probe &probe, const QString &key, const QString &number)
{
    switch (probe.key) {
    case KeyForm::Number:
        return number;
    case KeyForm::QuotedNumber:
        return QuotedSql(number);
    case KeyForm::QuotedText:
        return QuotedSql(key);
    case KeyForm::Member:
        return QuotedSql(QLatin1Char(',') + key + QLatin1Char(',')) + QStringLiteral(") > 0");
    }
    return QString();
}

} // namespace

bool CheckReferences(TData &data, const QString &kind, const QString &key)
{
    if (key.trimmed().isEmpty()) {
        MessageService::instance().error(QStringLiteral("请选择网格内一条记录！"),
                                         QStringLiteral("资料删除"));
        Abort();
    }
    const auto found = kinds().constFind(kind.toUpper());
    if (found == kinds().constEnd())
        throw DataError(QStringLiteral("没有“%1”这类资料的引用检查").arg(kind));

    QString number;
    const bool needsNumber = std::any_of(found->probes.begin(),
                                         found->probes.end(),
                                         [](const Probe &probe) {
                                             return probe.key == KeyForm::Number
                                                    || probe.key == KeyForm::QuotedNumber;
                                         });
    if (needsNumber) {
        bool ok = false;
        const qlonglong id = key.trimmed().toLongLong(&ok);
        if (!ok)
            throw DataError(QStringLiteral("记录的编号“%1”不是整数，不能检查它是否被引用").arg(key));
        number = QString::number(id);
    }

    QStringList parts;
    for (const Probe &probe : found->probes)
        parts << QString::fromUtf16(probe.text) + keyText(probe, key, number);

    DataSet *dataSet = data.GetTmpDataSet();
    ClosedAfterwards closer(dataSet);
    openQuery(dataSet, parts.join(QStringLiteral(" union ")));
    bool referenced = false;
    for (dataSet->First(); !dataSet->Eof() && !referenced; dataSet->Next())
        referenced = VariantToFloat(dataSet->Fields().at(0)->Value()) > 0;
    dataSet->Close();
    if (referenced)
        MessageService::instance().warning(found->message, QStringLiteral("资料删除失败"));
    return referenced;
}

QVariant LookupValue(TData &data, const QString &sql)
{
    DataSet *dataSet = data.GetTmpDataSet();
    ClosedAfterwards closer(dataSet);
    openQuery(dataSet, sql);
    const Field *field = dataSet->Fields().value(0);
    if (!field)
        return QVariant();
    if (!dataSet->IsEmpty())
        return field->Value();
    switch (field->DataType()) {
    case FieldDataType::String:
    case FieldDataType::Memo:
        return QString(QLatin1String(""));
    case FieldDataType::Integer:
    case FieldDataType::SmallInt:
    case FieldDataType::Boolean:
        return QVariant(qlonglong(0));
    case FieldDataType::Float:
    case FieldDataType::Currency:
        return QVariant(0.0);
    default:
        return QVariant();
    }
}

QString ItemTypeKeyByName(TData &data, const QString &categoryName)
{
    DataSet *dataSet = data.GetTmpDataSet();
    ClosedAfterwards closer(dataSet);
    openQuery(dataSet,
              QStringLiteral(" select  ItemType from Pub_ItemType where TypeName = ")
                  + QuotedSql(categoryName));
    return dataSet->IsEmpty() ? QString() : dataSet->Fields().at(0)->AsString();
}

void FillListFromSQL(QStringList &list, const QString &sql, DataSet *dataSet)
{
    list.clear();
    if (!dataSet)
        throw DataError(QStringLiteral("没有数据集，不能读取列表"));
    ClosedAfterwards closer(dataSet);
    openQuery(dataSet, sql);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        list << dataSet->Fields().at(0)->AsString();
}
