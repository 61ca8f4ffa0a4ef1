#pragma once

#include "client/bills/BillConfig.h"
#include "client/bills/BillOutcome.h"
#include "client/bills/BillSettings.h"

#include <functional>

class MessageService;
class TData;

// Finishing a paid sale (F9): the save of the bill, one audit level with the
// stock posting of the last level, and the member's points, all in one
// server transaction. Whatever stops it (a refusal, a lost connection, the
// commit itself) leaves nothing of the sale on the server: no lines, no
// header, no ledger rows, no points; both datasets are put back as they
// were, with their changes pending, so the sale stays on screen and the
// next F9 sends it whole.
class TSaleFinish
{
public:
    TSaleFinish(TData &data,
                const TBillContext &bill,
                const TBillSettings &settings,
                MessageService &messages);

    // The window's copy of header values into the lines.
    std::function<void()> MxBeforeApplyUpdates;

    // points: what the member's iBPile grows by (the sale's total); the
    // member is the header's VIPID, none when it is 0 or empty.
    BillOutcome Execute(double points);

    // The points statement for a member and an amount.
    static QString PointsStatement(const QString &memberId, double points);

private:
    TData &m_data;
    TBillContext m_bill;
    TBillSettings m_settings;
    MessageService &m_messages;
};
