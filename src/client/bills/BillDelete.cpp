/*
 * DeleteBill refuses an empty or audited bill and hands an unsaved new bill back to the window as
 * CancelNewBill. Otherwise, after the user confirms with the line count shown, it opens a server
 * transaction and checks that the header is unchanged. It then deletes the detail rows by ZBID in
 * one statement and the header through its dataset, and commits. DeleteLine only removes the
 * current line from the local dataset after a confirmation. Both ask through yes.
 */
#include "client/bills/BillDelete.h"

#include "client/bills/BillGuard.h"
#include "client/bills/BillLines.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"

#include <QRegularExpression>
#include <memory>

namespace {

bool yes(MessageService &messages, const QString &text)
{
    // No is the default button, so pressing Enter on the question deletes nothing.
    return messages.question(text,
                             QStringLiteral("资料删除"),
                             {MessageService::Button::Yes, MessageService::Button::No},
                             MessageService::Button::No)
           == MessageService::Button::Yes;
}

} // namespace

BillDelete::BillDelete(TData &data, const TBillContext &bill, MessageService &messages)
    : m_data(data)
    , m_bill(bill)
    , m_messages(messages)
{}

BillDelete::Result BillDelete::DeleteBill()
{
    DataSet *header = m_bill.Header;
    DataSet *lines = m_bill.Lines;
    if (!header->Active() || header->IsEmpty())
        return Result::Stopped;
    if (header->FieldByName(QStringLiteral("uFlag"))->AsInteger() != 0) {
        m_messages.information(QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
        return Result::Stopped;
    }
    // A bill never stored has no rows on the server, so the window drops it itself.
    if (header->UpdateStatus() == RecordStatus::Inserted) {
        return yes(m_messages, QStringLiteral("确定要删除此张单吗?")) ? Result::CancelNewBill
                                                                      : Result::Stopped;
    }
    // The count shown is the number of lines loaded locally, and 0 when the line dataset is
    // closed.
    const int count = lines->Active() ? lines->RecordCount() : 0;
    if (!yes(m_messages,
             QStringLiteral("此张单有") + QString::number(count) + QStringLiteral("条明细！")
                 + QLatin1Char('\n') + QStringLiteral("删除单后不能恢复数据，确定要删除此张单吗")))
        return Result::Stopped;

    // The detail table name is pasted into the statement, so it must be one plain identifier:
    // "CGSH" passes, while "CG SH" throws before anything is sent.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString detail = m_bill.Config.strMxDetailTables;
    try {
        TransactionScope transaction(m_data.cn);
        // Only the header is compared; the detail rows are removed by bill id whatever they hold.
        BillGuard::EnsureUnchanged(m_data, m_bill, false);
        QuietReconcile quiet(header);
        if (!detail.isEmpty()) {
            if (!name.match(detail).hasMatch())
                throw DataError(QStringLiteral("明细表名“%1”无效").arg(detail));
            std::unique_ptr<DataSet> scratch(m_data.NewTmpDataSet(nullptr));
            // The header ID is written with no decimals; for example, 1234.0 gives "ZBID= 1234".
            scratch->SetCommandText(
                QStringLiteral(" Delete FROM ") + detail + QStringLiteral("  where ZBID= ")
                + QString::number(header->FieldByName(QStringLiteral("ID"))->AsFloat(), 'f', 0));
            scratch->Execute();
        }
        header->Delete();
        // Any refused record (a count above 0) becomes a DataError, so the commit is never
        // reached.
        if (header->ApplyUpdates(0, DataSet::ApplyLog::Keep) > 0)
            throw DataError(QStringLiteral("主表保存失败！"));
        transaction.Commit();
    } catch (const std::exception &e) {
        // Errors other than DataError end as Failed without a message.
        header->CancelUpdates(); // the bill comes back as it was
        if (const auto *error = dynamic_cast<const DataError *>(&e))
            m_messages.error(error->message());
        return Result::Failed;
    }
    // Merged after the commit, so the delete stays out of the change log that a later apply would
    // send.
    header->MergeChangeLog();
    return Result::Deleted;
}

BillOutcome BillDelete::DeleteLine()
{
    DataSet *lines = m_bill.Lines;
    if (!lines->Active() || lines->IsEmpty())
        return BillOutcome::Stopped;
    // When the lines have aPM, the question quotes its value between 【】.
    const Field *name = lines->FindField(QStringLiteral("aPM"));
    const QString text = name ? QStringLiteral("确定要删除【") + name->AsString()
                                    + QStringLiteral("】这条明细吗?")
                              : QStringLiteral("确定要删除这条明细吗?");
    if (!yes(m_messages, text))
        return BillOutcome::Stopped;
    lines->Delete();
    return BillOutcome::Done;
}
