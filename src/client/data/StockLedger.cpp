/*
 * Costs and counts stock from the ledger table Inv_ItemList by building SQL text through TData and
 * reading the first field of the result, and it writes opening-stock bills and requisition totals.
 * Keys, dates and quantities are checked or normalised before they go into a statement. The
 * costing queries are wrapped in orZero, so a bad input or a failed query reads as 0 and is logged
 * rather than stopping the bill. FIFO cost collects the quantity already issued and the receipt
 * layers, then lets fifoWalk skip the consumed part and price the requested quantity. The caller's
 * DataSet is reused as scratch for each query in turn.
 */
#include "client/data/StockLedger.h"

#include "client/data/BillNumbers.h"
#include "client/data/ClientLog.h"
#include "client/data/DataModule.h"
#include "client/data/SharedUtilities.h"
#include "common/WireValue.h"

#include <QRegularExpression>
#include <optional>

namespace StockLedger {

namespace {

// A key value goes into SQL text only as a whole number.
QString key(const QString &text, const QString &what)
{
    // Accepts an optional minus sign and digits with surrounding spaces; for example " 42 "
    // becomes "42", while "4a" or text without digits throws DataError.
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+\\s*$"));
    if (!number.match(text).hasMatch())
        throw DataError(QStringLiteral("%1“%2”不是有效的编号").arg(what, text));
    return text.trimmed();
}

QString number(double value)
{
    return WireValue::formatNumber(value);
}

QString quantityText(const QString &text)
{
    bool ok = false;
    // The quantity is parsed and written back through formatNumber, so what goes into SQL is
    // always the program's own number format.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw DataError(QStringLiteral("数量“%1”不是有效的数字").arg(text));
    return number(value);
}

// The first field of the first row as a number; 0 when there is none or the
// query failed (the costing queries must never stop a bill).
double firstNumber(TData &data, DataSet *dataSet, const QString &sql)
{
    // Covers a failed query, an empty result and a result with no columns; a NULL value, as sum()
    // gives over no rows, also reads as 0.
    if (!data.OpenSQL(dataSet, sql, true) || dataSet->IsEmpty() || dataSet->Fields().isEmpty())
        return 0;
    const Field *field = dataSet->Fields().at(0);
    return field->IsNull() ? 0 : field->AsFloat();
}

QString dayEnd(const QString &dateText)
{
    return DayEndSerial(dateText);
}

// A bill asks these queries while it is saved or audited, and a key, date or
// quantity it cannot put into a statement must not stop it: the query reads
// 0, the documented value of a failed query, and the log keeps why.
template<typename Query>
double orZero(const char *name, Query &&query)
{
    // Only DataError is turned into 0; any other exception still propagates to the caller.
    try {
        return query();
    } catch (const DataError &error) {
        qCWarning(lcClient).noquote()
            << QStringLiteral("%1 按 0 计：%2").arg(QLatin1String(name), error.message());
        return 0;
    }
}

} // namespace

double StockQuantity(TData &data,
                     const QString &item,
                     const QString &dateText,
                     const QString &warehouse,
                     DataSet *dataSet)
{
    return orZero("StockQuantity", [&]() -> double {
        // sum(flag*sl) adds each ledger row signed by its flag, for the item and warehouse up to
        // the end of the given day.
        return firstNumber(
            data,
            dataSet,
            QStringLiteral(" select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =")
                + key(item, QStringLiteral("货品")) + QStringLiteral(" and RQ <= ")
                + dayEnd(dateText) + QStringLiteral(" and CKID = ")
                + key(warehouse, QStringLiteral("仓库")));
    });
}

namespace {

double movingAverageCost(TData &data,
                         const QString &item,
                         const QString &dateText,
                         const QString &warehouse,
                         DataSet *dataSet,
                         std::optional<double> purchasePrice)
{
    return orZero("MovingAverageCost", [&]() -> double {
        // With no date, nothing is queried and the cost is 0.
        if (dateText.isEmpty())
            return 0;
        const QString itemKey = key(item, QStringLiteral("货品"));
        double cost = firstNumber(
            data,
            dataSet,
            QStringLiteral(" select sum(sl*dj)/sum(sl) From Inv_ItemList  where flag=1  and hpid =")
                + itemKey + QStringLiteral(" and RQ <= ") + dayEnd(dateText)
                + QStringLiteral(" and CKID = ") + key(warehouse, QStringLiteral("仓库")));
        // A weighted average of exactly 0, which includes no matching rows, falls back to the
        // purchase price passed in or, without one, to JJ from hp.
        if (cost == 0)
            cost = purchasePrice
                       ? *purchasePrice
                       : firstNumber(data,
                                     dataSet,
                                     QStringLiteral(" select JJ from hp where id=") + itemKey);
        // The result is rounded to two decimals in every case, the fallbacks included.
        return RoundTo(cost, 2);
    });
}

} // namespace

double MovingAverageCost(TData &data,
                         const QString &item,
                         const QString &dateText,
                         const QString &warehouse,
                         DataSet *dataSet)
{
    return movingAverageCost(data, item, dateText, warehouse, dataSet, std::nullopt);
}

double MovingAverageCost(TData &data,
                         const QString &item,
                         const QString &dateText,
                         const QString &warehouse,
                         DataSet *dataSet,
                         double purchasePrice)
{
    return movingAverageCost(data, item, dateText, warehouse, dataSet, purchasePrice);
}

// Skips `consumed` units of the ordered layers, then averages the price of the next `quantity`
// units. Example: layers 10@5 and 20@6 with consumed 5 and quantity 10 leave 5 units of the first
// layer (taken 25, needed 5), and the second returns (5*6+25)/10 = 5.5. With consumed 15, the
// first layer is skipped and 6 is returned.
double fifoWalk(const QVector<Layer> &layers, double consumed, double quantity)
{
    double remaining = consumed; // still to skip
    double price = 0;
    double taken = 0;  // T
    double needed = 0; // N
    bool taking = false;
    for (const Layer &layer : layers) {
        const double s = layer.quantity;
        const double p = layer.price;
        if (!taking) {
            if (s > remaining) {
                const double available = s - remaining;
                // The whole quantity fits in the rest of this layer, so its price is the answer.
                if (quantity <= available)
                    return p;
                taken = p * available;
                needed = quantity - available;
                price = p;
                taking = true;
            } else {
                remaining -= s;
            }
            continue;
        }
        // This layer covers what is still needed, so the weighted average over the full quantity
        // is returned.
        if (s > needed)
            return (needed * p + taken) / quantity;
        taken += p * s;
        needed -= s;
        // Keeps the running average of what was taken, so if the layers run out the cost covers
        // only the units found. For example, one layer 10@5 with quantity 15 returns 5. If the
        // layers never exceed the consumed amount, the result stays 0.
        price = (quantity - needed) != 0 ? taken / (quantity - needed) : 0;
    }
    return price;
}

double FifoCost(TData &data,
                const QString &warehouse,
                const QString &dateText,
                const QString &billNo,
                const QString &item,
                const QString &quantity,
                DataSet *dataSet)
{
    return orZero("FifoCost", [&]() -> double {
        const QString itemKey = key(item, QStringLiteral("货品"));
        const QString warehouseKey = key(warehouse, QStringLiteral("仓库"));
        const QString end = dayEnd(dateText);
        const double q = quantityText(quantity).toDouble();
        QString consumedSql
            = QStringLiteral(
                  " select sum(sl) From Inv_ItemList  where Billtype in ('LL','XS') and RQ <=")
              + end + QStringLiteral(" and ckid=") + warehouseKey + QStringLiteral(" and hpid=")
              + itemKey;
        // With a bill number, only LL and XS rows whose DJBH sorts below it count as consumed;
        // without one, every such row up to the date counts.
        if (!billNo.isEmpty())
            consumedSql += QStringLiteral(" and DJBH <") + QuotedSql(billNo);
        const double consumed = firstNumber(data, dataSet, consumedSql);

        QVector<Layer> layers;
        if (data.OpenSQL(dataSet,
                         QStringLiteral(" select sl,dj from Inv_ItemList where BillType "
                                        "in('aExport','CS','KCPD','KCTZ','TL') and RQ <=")
                             + end + QStringLiteral(" and ckid=") + warehouseKey
                             + QStringLiteral(" and hpid=") + itemKey
                             + QStringLiteral(" order by rq,id"),
                         true)) {
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
                layers.append(
                    {dataSet->Fields().at(0)->AsFloat(), dataSet->Fields().at(1)->AsFloat()});
        }
        // Closed even when the query failed, before dataSet is reused for the fallback query.
        dataSet->Close();
        // With no layers, the cost is JJ from hp, returned unrounded.
        if (layers.isEmpty())
            return firstNumber(data,
                               dataSet,
                               QStringLiteral("select JJ from hp where ID=") + itemKey);
        return RoundTo(fifoWalk(layers, consumed, q), 2);
    });
}

void ApplyFifoCosts(TData &data, DataSet *header, DataSet *lines)
{
    const QString warehouse = header->FieldByName(QStringLiteral("CKID"))->AsString();
    const QString date = header->FieldByName(QStringLiteral("RQ"))->AsString().left(10);
    lines->DisableControls();
    try {
        for (lines->First(); !lines->Eof(); lines->Next()) {
            // Only lines whose HPHSFSID is 2 get a FIFO price; the others are left unedited.
            if (lines->FieldByName(QStringLiteral("HPHSFSID"))->AsInteger() != 2)
                continue;
            lines->Edit();
            lines->FieldByName(QStringLiteral("dj"))
                ->SetAsFloat(FifoCost(data,
                                      warehouse,
                                      date,
                                      QString(),
                                      lines->FieldByName(QStringLiteral("HPID"))->AsString(),
                                      lines->FieldByName(QStringLiteral("SL"))->AsString(),
                                      data.Tmp));
            lines->Post();
        }
    } catch (...) {
        // Controls are re-enabled before rethrowing, so a failure partway through does not leave
        // the lines detached from their controls.
        lines->EnableControls();
        throw;
    }
    lines->EnableControls();
}

void ImportOpeningStock(TData &data)
{
    const QString date = data.GetServerDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString quotedDate = QuotedSql(date);
    QStringList warehouses;
    QVector<bool> empty;
    if (data.OpenSQL(data.Tmp,
                     QStringLiteral(" select distinct ckid from hp where insl > 0"),
                     true)) {
        for (data.Tmp->First(); !data.Tmp->Eof(); data.Tmp->Next()) {
            const Field *f = data.Tmp->Fields().at(0);
            // A NULL ckid is kept as an empty string so that its items are still imported,
            // selected below by `ckid is null`.
            warehouses << (f->IsNull() ? QString() : QString::number(qint64(f->AsFloat())));
        }
    }
    data.Tmp->Close();
    int line = 0;
    for (const QString &w : std::as_const(warehouses)) {
        // Items with no warehouse or warehouse 0 are booked to warehouse 1, while the items are
        // still found under their stored ckid.
        const QString booking = (w.isEmpty() || w == u"0") ? QStringLiteral("1") : w;
        const QString billNo = NextBillNo(data, QStringLiteral("PD"), date, data.Tmp);
        // The header ID is the bill number without its first two characters.
        const QString billKey = billNo.mid(2);
        const QString itemsOf = w.isEmpty() ? QStringLiteral("ckid is null")
                                            : QStringLiteral("ckid=") + w;
        const double total = firstNumber(data,
                                         data.Tmp,
                                         QStringLiteral(
                                             " select sum(insl*jj) from hp where insl > 0 and ")
                                             + itemsOf);
        data.OpenSQL(data.Tmpf,
                     QStringLiteral(
                         "insert into KCPDZB(ID,DJBH,RQ,CKID,BillType,JE,uFlag,YGID,BZ) values (")
                         + billKey + QLatin1Char(',') + QuotedSql(billNo) + QLatin1Char(',')
                         + quotedDate + QLatin1Char(',') + booking + QLatin1Char(',')
                         + QStringLiteral("'KCPD'") + QLatin1Char(',') + number(total)
                         + QStringLiteral(",1,1,'期初导入')"),
                     false);
        struct Item
        {
            QString id;
            double quantity;
            double price;
        };
        QVector<Item> items;
        // All items are read into memory and data.Tmp is closed before any inserts, which go
        // through data.Tmpf.
        if (data.OpenSQL(data.Tmp,
                         QStringLiteral(" select id,insl,jj,ckid from hp where insl > 0 and ")
                             + itemsOf,
                         true)) {
            for (data.Tmp->First(); !data.Tmp->Eof(); data.Tmp->Next())
                items.append({QString::number(data.Tmp->Fields().at(0)->AsInteger()),
                              data.Tmp->Fields().at(1)->AsFloat(),
                              data.Tmp->Fields().at(2)->AsFloat()});
        }
        data.Tmp->Close();
        for (const Item &item : std::as_const(items)) {
            // The line counter is not reset per warehouse, so HH runs on across bills; with three
            // items in the first warehouse, the next bill's lines start at 4.
            ++line;
            const QString hh = QString::number(line);
            data.OpenSQL(data.Tmpf,
                         QStringLiteral("insert into KCPD(ZBID,HH,RQ,CKID,HPID,SL,DJ) values (")
                             + billKey + QLatin1Char(',') + hh + QLatin1Char(',') + quotedDate
                             + QLatin1Char(',') + booking + QLatin1Char(',') + item.id
                             + QLatin1Char(',') + number(item.quantity) + QLatin1Char(',')
                             + number(item.price) + QLatin1Char(')'),
                         false);
            // Each item also gets a ledger row with flag 1, cbdj equal to the price, and je as
            // quantity times price.
            data.OpenSQL(
                data.Tmpf,
                QStringLiteral(
                    "insert into "
                    "inv_itemlist(RQ,BillType,Flag,DJBH,hpid,hh,sl,dj,cbdj,nzk,nsl,je,ckid) values")
                    + QLatin1Char('(') + quotedDate + QLatin1Char(',') + QStringLiteral("'KCPD'")
                    + QStringLiteral(",1,") + QuotedSql(billNo) + QLatin1Char(',') + item.id
                    + QLatin1Char(',') + hh + QLatin1Char(',') + number(item.quantity)
                    + QLatin1Char(',') + number(item.price) + QLatin1Char(',') + number(item.price)
                    + QStringLiteral(",1,0,") + number(item.quantity * item.price)
                    + QLatin1Char(',') + booking + QLatin1Char(')'),
                false);
        }
    }
}

void RecomputeRequisitionTotals(TData &data, DataSet *dataSet)
{
    // If the grouped query fails, no totals are changed.
    if (!data.OpenSQL(dataSet,
                      QStringLiteral(" select djbh,sum(sl*dj) as je from ll group by djbh"),
                      true))
        return;
    // A separate dataset with the pTmpf provider runs the updates, so the grouped result stays
    // open while it is walked.
    DataSet *statement = data.NewTmpDataSet(dataSet);
    statement->SetProviderName(QStringLiteral("pTmpf"));
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        const Field *total = dataSet->FieldByName(QStringLiteral("je"));
        // A NULL sum writes 0 as the total.
        data.OpenSQL(statement,
                     QStringLiteral("update llzb set je=")
                         + (total->IsNull() ? QStringLiteral("0") : number(total->AsFloat()))
                         + QStringLiteral(" where djbh=")
                         + QuotedSql(dataSet->FieldByName(QStringLiteral("djbh"))->AsString()),
                     false);
    }
    delete statement;
}

} // namespace StockLedger
