#pragma once

#include "client/bills/BillConfig.h"
#include "client/bills/BillOutcome.h"

class MessageService;
class TData;

// Deleting a whole bill or one of its lines. A saved draft loses its lines
// and its header in one server transaction, after the transaction has made
// sure nobody audited or changed the bill meanwhile; an audited bill is never
// deleted.
class BillDelete
{
public:
    BillDelete(TData &data, const TBillContext &bill, MessageService &messages);

    enum class Result {
        Deleted,
        CancelNewBill, // the user wants the new, unsaved bill dropped: the window runs "取消"
        Stopped,
        Failed,
    };
    // aDelExecute
    Result DeleteBill();
    // aDeleteExecute: the current line, locally; the server hears of it at the next save.
    BillOutcome DeleteLine();

private:
    TData &m_data;
    TBillContext m_bill;
    MessageService &m_messages;
};
