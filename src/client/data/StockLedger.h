#pragma once

#include <QString>
#include <QVector>

class DataSet;
class TData;

// The stock ledger Inv_ItemList and the queries over it. All sums are the
// server's; key values arrive as text, dates as "yyyy-mm-dd". The three
// queries never throw: a key that is no whole number, a date that is no date
// or a quantity that is no number makes them read 0, as a failed statement
// does, and the client's log (lcClient) says why.
namespace StockLedger {

// Quantity of the item in the warehouse up to the end of the day.
double StockQuantity(TData &data,
                     const QString &item,
                     const QString &dateText,
                     const QString &warehouse,
                     DataSet *dataSet);

// Quantity-weighted average price of the incoming rows up to the end of the
// day, else the purchase price JJ; rounded to 2 decimals. An empty date gives 0.
double MovingAverageCost(TData &data,
                         const QString &item,
                         const QString &dateText,
                         const QString &warehouse,
                         DataSet *dataSet);
// The same for a caller that has read the item's JJ already: the fallback
// takes it instead of asking the server again.
double MovingAverageCost(TData &data,
                         const QString &item,
                         const QString &dateText,
                         const QString &warehouse,
                         DataSet *dataSet,
                         double purchasePrice);

// First-in-first-out price of quantity taken out: the oldest receipt layers not
// yet consumed by requisitions and sales; rounded to 2 decimals; JJ unrounded
// when there are no layers. billNo may be empty.
double FifoCost(TData &data,
                const QString &warehouse,
                const QString &dateText,
                const QString &billNo,
                const QString &item,
                const QString &quantity,
                DataSet *dataSet);

// Prices every line of a requisition whose item is costed first in, first out.
void ApplyFifoCosts(TData &data, DataSet *header, DataSet *lines);

// Books the opening quantities of imported items as stock-count bills, one per warehouse.
void ImportOpeningStock(TData &data);

// Sets every requisition header's total to the sum of its lines.
void RecomputeRequisitionTotals(TData &data, DataSet *dataSet);

// The layer walk of FifoCost on its own: layers (quantity, price) oldest
// first, consumed quantity, quantity taken; unrounded.
struct Layer
{
    double quantity = 0;
    double price = 0;
};
double fifoWalk(const QVector<Layer> &layers, double consumed, double quantity);

} // namespace StockLedger
