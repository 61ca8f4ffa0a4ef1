/*
 * Makes bill numbers and new-row keys as SQL text run through the data module. NextBillNo reads
 * and advances the month's counter in MaxBillNo inside a transaction. BillKeyFromNo turns a number
 * back into its numeric key. The NewKey statements compute max-plus-one keys. Table names must
 * pass a strict identifier check, because they are joined into the SQL text.
 */
#include "client/data/BillNumbers.h"

#include "client/data/DataModule.h"
#include "client/data/MessageService.h"

#include <QRegularExpression>
#include <optional>

namespace {

// Makes an SQL string literal by doubling each single quote: a'b becomes 'a''b'.
QString quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A table name goes into SQL text as it is: it must be a name and nothing else.
QString tableName(const QString &table)
{
    // The name must be ASCII letters, digits and underscores and must not start with a digit.
    // "1ABC" or "CGSH ZB" throws before any SQL is built.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.match(table).hasMatch())
        throw DataError(QStringLiteral("表名“%1”无效").arg(table));
    return table;
}

struct PrefixEntry
{
    const char *table;
    const char *prefix;
};

// Maps each header table to its two-letter prefix. BillPrefix compares the upper-cased input
// against these names, so each table has to be listed in upper case.
constexpr PrefixEntry prefixes[] = {
    {"CGSHZB", "CS"},      {"CGTHZB", "CT"},    {"CGDDZB", "CD"},   {"CGSQZB", "CQ"},
    {"CGFKZB", "CK"},      {"XSKDZB", "XS"},    {"XSTHZB", "XT"},   {"XSDDZB", "XD"},
    {"XSSKZB", "XK"},      {"LSKDZB", "LS"},    {"LLZB", "LL"},     {"TLZB", "TL"},
    {"CKZZZB", "ZZ"},      {"KCPDZB", "PD"},    {"CPJCZB", "CP"},   {"CKDBZB", "DB"},
    {"QTKCBDZB", "QB"},    {"FYKZZB", "KZ"},    {"QTSRZB", "SR"},   {"SC_SCJHZB", "SC"},
    {"SC_WLXQJHZB", "WL"}, {"SC_CGJHZB", "CJ"}, {"SC_BOMZB", "BO"}, {"SC_PRODUCEORDERZB", "OR"},
    {"SC_WTJGZB", "WT"},
};

} // namespace

QString BillPrefix(const QString &headerTable)
{
    const QString upper = headerTable.toUpper();
    for (const PrefixEntry &entry : prefixes) {
        if (upper == QLatin1StringView(entry.table))
            return QString::fromLatin1(entry.prefix);
    }
    return QString();
}

QString NextBillNo(TData &data, const QString &prefix, const QString &dateText, DataSet *dataSet)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}"));
    if (!date.match(dateText).hasMatch())
        throw DataError(QStringLiteral("单据日期“%1”格式不对，应为 yyyy-mm-dd").arg(dateText));
    // The regex requires four digits, a hyphen and two digits at the start; the day is not
    // checked. "2024-03-15" with prefix "CS" gives the key "CS202403".
    const QString key = prefix + dateText.mid(0, 4) + dateText.mid(5, 2);

    // The counter is read and advanced under the server's write lock.
    std::optional<TransactionScope> scope;
    // Inside a caller's transaction, the counter change becomes part of the caller's work.
    // Otherwise a scope is opened here and committed after the update.
    if (!data.cn.InTransaction())
        scope.emplace(data.cn);
    dataSet->Close();
    dataSet->SetCommandText(QStringLiteral("Select MaxNo from MaxBillNo where TableName=")
                            + quoted(key));
    dataSet->Open();
    QString number;
    // There is no row for this month yet: this call takes 0001 and stores 2 as the next sequence
    // to hand out.
    if (dataSet->IsEmpty()) {
        dataSet->Close();
        number = key + QStringLiteral("0001");
        dataSet->SetCommandText(QStringLiteral("INSERT into MaxBillNo(TableName,MaxNo) VALUES (")
                                + quoted(key) + QLatin1Char(',') + QStringLiteral("2")
                                + QLatin1Char(')'));
    } else {
        // MaxNo holds the next sequence to give out, and null or 0 counts as 1. MaxNo 37 gives
        // "CS2024030037" and stores 38.
        qint64 n = dataSet->Fields().at(0)->IsNull() ? 0
                                                     : qint64(dataSet->Fields().at(0)->AsFloat());
        dataSet->Close();
        if (n == 0)
            n = 1;
        if (n > 10000)
            throw DataError(QStringLiteral("%1年%2月的“%3”单据已编满 10000 "
                                           "个单号，再编号会与本月已有的单号重复，无法取得新单号")
                                .arg(dateText.mid(0, 4), dateText.mid(5, 2), prefix));
        number = key + PadNumber(4, n).right(4);
        dataSet->SetCommandText(QStringLiteral("update MaxBillNo set MaxNo = ")
                                + QString::number(n + 1) + QStringLiteral(" where TableName = ")
                                + quoted(key));
    }
    // Runs whichever statement was prepared above, the INSERT or the UPDATE.
    dataSet->Execute();
    dataSet->Close();
    if (scope)
        scope->Commit();
    return number;
}

qint64 BillKeyFromNo(const QString &billNo)
{
    // Empty input is reported to the user and gives 0 instead of throwing.
    if (billNo.isEmpty()) {
        MessageService::instance().show({QStringLiteral("单号格式错误！"),
                                         QStringLiteral("提示"),
                                         MessageService::Icon::Error,
                                         {MessageService::Button::Ok}});
        return 0;
    }
    qsizetype start = 0;
    // Skips the leading prefix, stopping at the first digit or comma. "CS2024030001" is parsed
    // from "2" on and gives 2024030001. "ABC" leaves an empty string, which fails toLongLong and
    // throws.
    while (start < billNo.size() && !billNo.at(start).isDigit() && billNo.at(start) != u',')
        ++start;
    bool ok = false;
    const qint64 key = billNo.mid(start).toLongLong(&ok);
    if (!ok)
        throw DataError(QStringLiteral("单号“%1”格式错误！").arg(billNo));
    return key;
}

QString PadNumber(int width, qint64 n)
{
    // rightJustified pads but never cuts: PadNumber(4, 7) is "0007", and PadNumber(4, 12345) stays
    // "12345".
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

namespace NewKey {

QString MasterRecord(const QString &table)
{
    // iif with isnull gives 1 for an empty table, otherwise max(ID)+1.
    return QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) from ") + tableName(table);
}

QString TreeItemType(const QString &table)
{
    return QStringLiteral("select iif(isnull(max(ItemType)), 1, max(ItemType)+1) from ")
           + tableName(table);
}

QString NextItemType(const QString &table)
{
    return QStringLiteral("select Max(ItemType)+1 from ") + tableName(table);
}

QString User()
{
    return QStringLiteral("select max(ID) from AppUser");
}

QString Picture(const QString &table)
{
    return QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) as picid from ")
           + tableName(table);
}

} // namespace NewKey

void AssignMasterRecordKey(TData &data, DataSet *row, const QString &table)
{
    // ID is filled from the max-plus-one statement. When the row has a BH field, BH becomes that
    // ID in four digits: ID 12 gives "0012".
    data.AssignFieldsFromSQL(NewKey::MasterRecord(table), row, QStringLiteral("ID"), false);
    if (Field *bh = row->FindField(QStringLiteral("BH")))
        bh->SetAsString(PadNumber(4, row->FieldByName(QStringLiteral("ID"))->AsInteger()));
}
