#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class DataSet;
class TData;

// The check before a master-data record is deleted, and small look-ups on the
// server. They run on a free dataset of the scratch pool and leave it closed;
// a statement the server refuses raises its DataError to the caller.

// True when the record of that kind is still referenced: the user has been
// shown why (caption "资料删除失败"). False when it may be deleted. Kinds,
// without regard to case: "HP" items, "ItemType" item categories, "Cust"
// customers, "PUR" suppliers, "DQ" areas, "DEPT" departments, "CK"
// warehouses (key: the record's ID, a whole number), "YHZ" user groups (key:
// the group's name). An empty key shows "请选择网格内一条记录！" and aborts
// the calling action (AbortError); an unknown kind or a key that is not a
// number is a DataError.
bool CheckReferences(TData &data, const QString &kind, const QString &key);

// The first field of the first row of the query. Without rows: "" for a text
// field, 0 for a number or boolean field, Null otherwise.
QVariant LookupValue(TData &data, const QString &sql);

// The key (ItemType) of the item category with that name; "" when there is none.
QString ItemTypeKeyByName(TData &data, const QString &categoryName);

// Clears list and fills it with the first field (as text) of every row of the
// query, run on dataSet, which is closed afterwards.
void FillListFromSQL(QStringList &list, const QString &sql, DataSet *dataSet);
