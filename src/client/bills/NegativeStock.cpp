/*
 * Runs the save-time check for bills that take goods out of a warehouse. Applies decides whether a
 * bill is checked at all, from a setting and three window names. Shortages totals each item's
 * quantity across the bill's coded lines. It then reads each item's stock once for the header
 * warehouse and bill date, and lists every line whose item would drop below zero. Confirm turns
 * that list into one Yes/No question whose default is No.
 */
#include "client/bills/NegativeStock.h"

#include "client/bills/BillConfig.h"
#include "client/bills/BillLines.h"
#include "client/bills/BillSettings.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/StockLedger.h"

#include <QHash>
#include <memory>

namespace {

QString quantityText(double value)
{
    // Fifteen significant digits in 'g' form, so 2.5 prints as "2.5" and 10 as "10", with no
    // padding zeros.
    return QString::number(value, 'g', 15);
}

} // namespace

namespace NegativeStock {

bool Applies(const TBillSettings &settings, const TBillContext &bill)
{
    return settings.NoNegativeStock
           && (bill.WindowName == u"frmSalOunt" || bill.WindowName == u"frmStockLl"
               || bill.WindowName == u"frmStockdb");
}

QStringList Shortages(TData &data, const TBillContext &bill)
{
    DataSet *header = bill.Header;
    DataSet *lines = bill.Lines;
    const Field *code = lines->FindField(QStringLiteral("aBH"));
    const Field *item = lines->FindField(QStringLiteral("HPID"));
    const Field *quantity = lines->FindField(QStringLiteral("SL"));
    // A line set without a code, item or quantity field yields no shortages at all.
    if (!code || !item || !quantity)
        return {};
    const Field *name = lines->FindField(QStringLiteral("aPM"));
    const Field *number = bill.Config.strMxSequenceField.isEmpty()
                              ? nullptr
                              : lines->FindField(bill.Config.strMxSequenceField);
    // A transfer takes its goods out of the source warehouse.
    const QString warehouseField = bill.Config.strMxDetailTables.compare(QLatin1String("CKDB"),
                                                                         Qt::CaseInsensitive)
                                           == 0
                                       ? QStringLiteral("DCCID")
                                       : QStringLiteral("CKID");
    // When the detail table is CKDB (any case) the warehouse comes from DCCID, otherwise from
    // CKID. A missing warehouse or date field passes empty text on to StockQuantity.
    const Field *warehouse = header->FindField(warehouseField);
    const Field *date = header->FindField(QStringLiteral("RQ"));
    const QString warehouseText = warehouse ? warehouse->AsString() : QString();
    const QString dateText = date && !date->IsNull()
                                 ? date->AsDateTime().toString(QStringLiteral("yyyy-MM-dd"))
                                 : QString();

    struct Line
    {
        QString number, code, name, item;
        double quantity = 0;
    };
    QVector<Line> coded;
    // All lines are summed before any is compared, so each line is tested against the bill's total
    // for its item. With stock 5 and two lines of 3, taken is 6, 5 - 6 = -1, and both lines are
    // listed showing 5.
    QHash<QString, double> taken; // per item: what the bill's lines take together
    ForEachLine(lines, [&] {
        if (code->AsString().isEmpty())
            return;
        // The line label is the sequence field when one is configured, otherwise the record
        // number. Lines with no code are skipped above.
        Line line{number ? number->AsString() : QString::number(lines->RecNo()),
                  code->AsString(),
                  name ? name->AsString() : QString(),
                  item->AsString(),
                  quantity->AsFloat()};
        taken[line.item] += line.quantity;
        coded.append(line);
    });

    QHash<QString, double> stock;
    // A single scratch data set, owned here and freed on return, serves every stock query.
    std::unique_ptr<DataSet> scratch(data.NewTmpDataSet(nullptr));
    QStringList found;
    for (const Line &line : std::as_const(coded)) {
        // Stock is cached per item, so an item on several lines costs only one query.
        if (!stock.contains(line.item))
            stock.insert(line.item,
                         StockLedger::StockQuantity(data,
                                                    line.item,
                                                    dateText,
                                                    warehouseText,
                                                    scratch.get()));
        const double onHand = stock.value(line.item);
        // The test is strictly below zero, so a bill that leaves exactly 0 is not listed.
        if (onHand - taken.value(line.item) < 0)
            found << QStringLiteral("序号：") + line.number + QStringLiteral("|编号：") + line.code
                         + QStringLiteral("|货品名称：") + line.name + QStringLiteral("(库存数为：")
                         + quantityText(onHand) + QLatin1Char(')');
    }
    return found;
}

bool Confirm(TData &data, const TBillContext &bill, MessageService &messages)
{
    const QStringList found = Shortages(data, bill);
    // With no shortages, the bill goes on without any question.
    if (found.isEmpty())
        return true;
    const QString text = QStringLiteral("仓库出货后下列货品库存为负数：") + QLatin1Char('\n')
                         + found.join(QLatin1Char('\n')) + QLatin1Char('\n')
                         + QStringLiteral("继续保存单据吗？");
    // Only an explicit Yes continues. No, and any other result, stops the save.
    return messages.question(text,
                             QStringLiteral("提示"),
                             {MessageService::Button::Yes, MessageService::Button::No},
                             MessageService::Button::No)
           == MessageService::Button::Yes;
}

} // namespace NegativeStock
