#pragma once

#include <QStringList>

class MessageService;
class TData;
struct TBillContext;
struct TBillSettings;

// The warning before a bill that takes goods out of a warehouse is saved
// with more than the warehouse holds.
namespace NegativeStock {

// Whether the bill is checked: the company forbids negative stock and the
// window is a sales delivery, a requisition or a transfer.
bool Applies(const TBillSettings &settings, const TBillContext &bill);

// Each line whose item would be left below zero in the warehouse on the bill
// date, as the question lists it. The bill's own lines of one item are
// summed first, so two lines of 3 against a stock of 5 are both listed.
QStringList Shortages(TData &data, const TBillContext &bill);

// Asks whether to save all the same when there are shortages ("提示",
// Yes/No); true to go on.
bool Confirm(TData &data, const TBillContext &bill, MessageService &messages);

} // namespace NegativeStock
