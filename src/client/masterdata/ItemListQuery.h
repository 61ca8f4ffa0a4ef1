#pragma once

#include <QDate>
#include <QString>

// The statements of the item picker, built as text for the server: the item
// list under the category tree and the "物料"/"成品" boxes, the search by
// code, name or mnemonic code, and the stock per warehouse of one item. The
// category and warehouse sources are the user's (the permission object's
// ItemTypeSource and WarehouseSource); typed text always goes in quoted.
namespace ItemListQuery {

// " and H.IsMaterial =true " and/or " and H.IsProduct =true " for the boxes ticked.
QString BoxFilter(bool material, bool product);

// The condition of a category node: the category and its direct children.
QString CategoryFilter(const QString &itemType);

// The item list: the items of the filter that are in use, by code.
QString ListStatement(const QString &categorySource, const QString &filter);

// The search: items in use whose code or name begins with text, or whose
// mnemonic code begins with it in upper case; category and boxes do not count.
QString SearchStatement(const QString &categorySource, const QString &text);

// The stock of item itemId per warehouse name up to serverDate (ledger rows
// after its midnight are left out, as the day's own later rows are).
QString StockStatement(const QString &warehouseSource, qint64 itemId, QDate serverDate);

} // namespace ItemListQuery
