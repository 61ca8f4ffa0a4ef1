#pragma once

#include "client/bills/BillConfig.h"
#include "client/bills/BillOutcome.h"
#include "client/bills/BillSettings.h"

class MessageService;
class TData;

// Auditing and un-auditing a saved bill. Each audit raises the header's
// uFlag by one; the last level writes the bill's stock ledger rows and, for
// a requisition, the consumption of its source lots. Un-auditing goes back to
// a draft and takes them away again.
//
// The header's apply, the ledger statements and the source-lot updates are
// one server transaction and every result is examined: a refused statement
// or a lost connection undoes the audit, the user reads "主表保存出错！" with
// the server's reason and the bill stays at its level. The transaction also
// checks that nobody else audited or changed the bill meanwhile, so two
// clients auditing one bill at once post it once.
class BillAudit
{
public:
    BillAudit(TData &data,
              const TBillContext &bill,
              const TBillSettings &settings,
              MessageService &messages);

    // One audit level. confirm unset skips the question (the retail sale
    // audits its bills as it finishes them).
    BillOutcome Audit(bool confirm = true);
    BillOutcome UnAudit();

    // One audit level, without the question, inside a server transaction
    // the caller holds (the till finishes a sale with its save, audit,
    // posting and points in one). The header's change is merged at once; a
    // refusal rolls the caller's transaction back before the user is told,
    // and the caller puts the header back from its restore point.
    BillOutcome AuditInTransaction();

private:
    BillOutcome audit(bool confirm, bool ownTransaction);
    BillOutcome change(int level, bool post, bool unpost, int sourceLotSign, bool ownTransaction);
    void rollBackHeld(bool ownTransaction);

    TData &m_data;
    TBillContext m_bill;
    TBillSettings m_settings;
    MessageService &m_messages;
};
