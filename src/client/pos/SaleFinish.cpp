#include "client/pos/SaleFinish.h"

#include "client/bills/BillAudit.h"
#include "client/bills/BillSave.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"

#include <memory>

TSaleFinish::TSaleFinish(TData &data,
                         const TBillContext &bill,
                         const TBillSettings &settings,
                         MessageService &messages)
    : m_data(data)
    , m_bill(bill)
    , m_settings(settings)
    , m_messages(messages)
{}

QString TSaleFinish::PointsStatement(const QString &memberId, double points)
{
    return QStringLiteral(" update VIP set iBPile=iBPile+") + ShortestDecimal(points)
           + QStringLiteral(" where ID=") + QString::number(memberId.toLongLong());
}

BillOutcome TSaleFinish::Execute(double points)
{
    DataSet *header = m_bill.Header;
    DataSet *lines = m_bill.Lines;
    BillSave saving(m_data, m_bill, m_settings, m_messages);
    if (MxBeforeApplyUpdates)
        saving.MxBeforeApplyUpdates = MxBeforeApplyUpdates;
    // The checks and their questions come before the transaction begins.
    const BillOutcome prepared = saving.Prepare();
    if (prepared != BillOutcome::Done)
        return prepared;
    const QString member = header->FieldByName(QStringLiteral("VIPID"))->AsString();
    const DataSet::RestorePoint headerBefore = header->TakeRestorePoint();
    const DataSet::RestorePoint linesBefore = lines->TakeRestorePoint();

    BillOutcome outcome = BillOutcome::Failed;
    QString failure;
    try {
        TransactionScope transaction(m_data.cn);
        outcome = saving.SendInTransaction();
        if (outcome == BillOutcome::Done)
            outcome = BillAudit(m_data, m_bill, m_settings, m_messages).AuditInTransaction();
        if (outcome == BillOutcome::Done) {
            if (!member.isEmpty() && member.toLongLong() != 0) {
                std::unique_ptr<DataSet> scratch(m_data.NewTmpDataSet(nullptr));
                scratch->SetCommandText(PointsStatement(member, points));
                scratch->Execute();
            }
            transaction.Commit();
        }
    } catch (const DataError &e) {
        // The points or the commit: the save and the audit told their own.
        outcome = BillOutcome::Failed;
        failure = e.message();
    }
    if (outcome == BillOutcome::Done)
        return outcome;
    // Nothing of the sale is on the server: the bill goes back on screen as
    // it was before the transaction, to be sent whole next time.
    header->Restore(headerBefore);
    lines->Restore(linesBefore);
    if (!failure.isEmpty())
        m_messages.error(QStringLiteral("收款失败，本单未保存！") + QLatin1Char('\n') + failure);
    return outcome;
}
