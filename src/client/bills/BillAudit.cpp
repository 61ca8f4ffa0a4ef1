/*
 * Moves a saved bill's header one audit level up, or back to draft. Audit and AuditInTransaction
 * share audit, which checks the header and its level, asks only when told to, and passes the new
 * level to change. UnAudit does its own checks and question, then calls change with level 0.
 * change writes uFlag (and the auditor's name), applies the header, then runs the statements
 * BillPosting chooses, all inside a transaction it opens itself or inside the caller's. On an
 * exception the transaction is rolled back, the header record is reverted and Failed is returned.
 */
#include "client/bills/BillAudit.h"

#include "client/bills/BillGuard.h"
#include "client/bills/BillLines.h"
#include "client/bills/BillPosting.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"

#include <memory>
#include <optional>

BillAudit::BillAudit(TData &data,
                     const TBillContext &bill,
                     const TBillSettings &settings,
                     MessageService &messages)
    : m_data(data)
    , m_bill(bill)
    , m_settings(settings)
    , m_messages(messages)
{}

BillOutcome BillAudit::Audit(bool confirm)
{
    return audit(confirm, true);
}

BillOutcome BillAudit::AuditInTransaction()
{
    return audit(false, false);
}

// Rolls back only the caller's transaction (the AuditInTransaction case); when the audit opens its
// own transaction, this does nothing.
void BillAudit::rollBackHeld(bool ownTransaction)
{
    if (ownTransaction)
        return;
    try {
        // A failure of the rollback itself is swallowed, so the error reported stays the one that
        // caused it.
        m_data.cn.Rollback();
    } catch (const DataError &) {
        // the connection is gone; the server has rolled back already
    }
}

BillOutcome BillAudit::audit(bool confirm, bool ownTransaction)
{
    DataSet *header = m_bill.Header;
    // Early stops also release the caller's transaction, so AuditInTransaction never leaves it
    // open on a refusal.
    if (!header->Active() || header->IsEmpty()) {
        rollBackHeld(ownTransaction);
        return BillOutcome::Stopped;
    }
    const int level = header->FieldByName(QStringLiteral("uFlag"))->AsInteger();
    // uFlag counts the levels passed. With AuditLevels 2, a bill at 0 goes to 1, a bill at 1 goes
    // to 2 and is posted, and a bill at 2 is refused here.
    if (level >= m_settings.AuditLevels) {
        rollBackHeld(ownTransaction);
        m_messages.information(QStringLiteral("本单据已经审核"));
        return BillOutcome::Stopped;
    }
    if (confirm
        && m_messages.question(QStringLiteral("确定要审核此单据吗?"),
                               QStringLiteral("审核单据"),
                               {MessageService::Button::Yes, MessageService::Button::No},
                               MessageService::Button::No)
               != MessageService::Button::Yes)
        return BillOutcome::Stopped;
    // Only the step that reaches AuditLevels posts. With AuditLevels 3 and level 2, level+1 is 3,
    // so the ledger rows are written and the source lots are consumed with sign 1. Lower steps
    // post nothing.
    const bool last = level + 1 == m_settings.AuditLevels;
    return change(level + 1, last, false, last ? 1 : 0, ownTransaction);
}

BillOutcome BillAudit::UnAudit()
{
    DataSet *header = m_bill.Header;
    if (!header->Active() || header->IsEmpty())
        return BillOutcome::Stopped;
    const int level = header->FieldByName(QStringLiteral("uFlag"))->AsInteger();
    // uFlag 0 is the draft; any higher level, partial or full, goes back to 0 in one step.
    if (level == 0) {
        m_messages.information(QStringLiteral("本单据已经反审！"));
        return BillOutcome::Stopped;
    }
    if (m_messages.question(QStringLiteral("确定要反审此单据吗?"),
                            QStringLiteral("反审单据"),
                            {MessageService::Button::Yes, MessageService::Button::No},
                            MessageService::Button::No)
        != MessageService::Button::Yes)
        return BillOutcome::Stopped;
    // Only a fully audited bill consumed its source lots.
    return change(0, false, true, level >= m_settings.AuditLevels ? -1 : 0, true);
}

BillOutcome BillAudit::change(
    int level, bool post, bool unpost, int sourceLotSign, bool ownTransaction)
{
    DataSet *header = m_bill.Header;
    const QString billNo = header->FieldByName(QStringLiteral("DJBH"))->AsString();
    try {
        // Optional, so the same steps run with a transaction of their own or inside the caller's.
        std::optional<TransactionScope> transaction;
        if (ownTransaction)
            transaction.emplace(m_data.cn);
        // Runs inside the transaction before anything is written, and checks the header only. A
        // missing or changed header throws DataError, which the catch below handles.
        BillGuard::EnsureUnchanged(m_data, m_bill, false);
        // While this lives, a refused record stays in the change log instead of showing a dialog,
        // and the apply's count reports it.
        QuietReconcile quiet(header);
        header->Edit();
        header->FieldByName(QStringLiteral("uFlag"))->SetAsInteger(level);
        // The name is set only when the level rises, and only when the header has AuditName as a
        // data field; un-auditing leaves the earlier name in place.
        if (level > 0) {
            if (Field *name = header->FindField(QStringLiteral("AuditName"));
                name && name->Kind() == FieldKind::Data)
                name->SetAsString(m_settings.UserName);
        }
        // Post ends the local edit. The apply below sends it, and a non-zero count of refused
        // records becomes a DataError with the server's message.
        header->Post();
        // Inside the caller's transaction the change is merged at once (see
        // AuditInTransaction); alone it waits for the commit.
        if (header->ApplyUpdates(0,
                                 ownTransaction ? DataSet::ApplyLog::Keep : DataSet::ApplyLog::Merge)
            > 0)
            throw DataError(header->updateErrorMessage());

        QStringList statements;
        // Posts decides from the bill number whether this kind touches the ledger at all; if it
        // does not, only uFlag changes.
        if (BillPosting::Posts(billNo)) {
            if (post)
                statements << BillPosting::PostStatements(m_bill);
            if (unpost)
                statements << BillPosting::UnpostStatement(billNo);
            if (sourceLotSign != 0)
                statements << BillPosting::SourceLotStatements(m_bill, sourceLotSign);
        }
        // The scratch dataset is owned here and freed on return. If one statement throws, the rest
        // are skipped and the catch undoes everything.
        std::unique_ptr<DataSet> scratch(m_data.NewTmpDataSet(nullptr));
        for (const QString &statement : std::as_const(statements)) {
            scratch->SetCommandText(statement);
            scratch->Execute();
        }
        if (transaction)
            transaction->Commit();
    } catch (const std::exception &e) {
        // The server undid it all: the header goes back to its level.
        rollBackHeld(ownTransaction);
        // Cancel, then RevertRecord, puts the header back to its values from before this change,
        // so the window shows the old level again.
        if (header->State() != DataSetState::Browse)
            header->Cancel();
        header->RevertRecord();
        QString text = QStringLiteral("主表保存出错！");
        if (const auto *error = dynamic_cast<const DataError *>(&e);
            error && !error->message().isEmpty())
            text += QLatin1Char('\n') + error->message();
        // An AbortError ends without a dialog. Any other exception shows the text, with the
        // server's message appended when a DataError carries one.
        if (!dynamic_cast<const AbortError *>(&e))
            m_messages.error(text);
        return BillOutcome::Failed;
    }
    // Merged only after success, so the level just written becomes the header's read value for
    // later checks.
    header->MergeChangeLog();
    return BillOutcome::Done;
}
