#pragma once

#include <QString>

class DataSet;
class TData;

// Bill numbers: prefix + year + month + a four-digit sequence from the
// server's counter table MaxBillNo, and the bill key derived from them; the
// keys of other new rows.

// The placeholder number of a new bill numbered only when it is saved.
inline constexpr char NewBillPlaceholder[] = "新单";

// The prefix of the bill kind whose header table this is ("CGSHZB" -> "CS"),
// compared in upper case; empty for any other table.
QString BillPrefix(const QString &headerTable);

// Takes the next number of the prefix for the month of dateText
// ("yyyy-mm-dd"), advancing the counter. The read and the advance are one
// server transaction (or part of the caller's), so two clients never get the
// same number. Throws DataError for a date that is no date and when the month
// has used up its 9,999 numbers (the next one would repeat one already given).
QString NextBillNo(TData &data, const QString &prefix, const QString &dateText, DataSet *dataSet);

// The number's digits from its first digit on: "CS2024030001" -> 2024030001.
// An empty number shows "单号格式错误！" and gives 0; one without digits is a DataError.
qint64 BillKeyFromNo(const QString &billNo);

// n in decimal with "0" in front up to width characters; longer stays whole.
QString PadNumber(int width, qint64 n);

// The statements that give a new row its key, as each editor sends them.
namespace NewKey {
QString MasterRecord(const QString &table); // generic editor, area and department trees: ID
QString TreeItemType(const QString &table); // item-category and dictionary trees: ItemType
QString NextItemType(
    const QString &table); // item-category editor and dictionary: ItemType, 1 when empty
QString User();            // user editor: max(ID), plus 1
QString Picture(const QString &table); // stored pictures: picid
} // namespace NewKey

// The generic editor's rule: ID := the next key of table, and BH :=
// PadNumber(4, ID) when the row has a BH field.
void AssignMasterRecordKey(TData &data, DataSet *row, const QString &table);
