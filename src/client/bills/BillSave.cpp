#include "client/bills/BillSave.h"

#include "client/bills/BillGuard.h"
#include "client/bills/BillLines.h"
#include "client/bills/BillLocalFile.h"
#include "client/bills/NegativeStock.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/NumberFormat.h"
#include "client/data/StockLedger.h"

#include <QRegularExpression>
#include <memory>
#include <optional>

namespace {

bool isWindow(const TBillContext &bill, const char *name)
{
    return bill.WindowName == QLatin1String(name);
}

// A field of the header the sequence may write: a stored column, not a
// calculated or looked-up one.
Field *writable(DataSet *dataSet, const char *name)
{
    Field *field = dataSet->FindField(QString::fromLatin1(name));
    return field && field->Kind() == FieldKind::Data && !field->ReadOnly() ? field : nullptr;
}

void ensureEditing(DataSet *dataSet)
{
    if (dataSet->State() != DataSetState::Edit && dataSet->State() != DataSetState::Insert)
        dataSet->Edit();
}

} // namespace

BillSave::BillSave(TData &data,
                   const TBillContext &bill,
                   const TBillSettings &settings,
                   MessageService &messages)
    : MxBeforeApplyUpdates([this] { CopyHeaderToLines(); })
    , m_data(data)
    , m_bill(bill)
    , m_settings(settings)
    , m_messages(messages)
{
    m_bill.Config.Normalise();
}

QString BillSave::LocalFileName() const
{
    return BillLocalFile::FileName(m_data.programFolder(), m_bill.WindowName);
}

void BillSave::RemoveBlankLines()
{
    DataSet *lines = m_bill.Lines;
    const Field *code = lines->FindField(QStringLiteral("aBH"));
    if (!code)
        return;
    // The line still being entered: posted when it was changed, dropped when untouched.
    if (lines->State() == DataSetState::Insert && !lines->Modified())
        lines->Cancel();
    else if (lines->State() != DataSetState::Browse)
        lines->Post();
    lines->DisableControls();
    try {
        // Deleting a line leaves the positions of the lines before it as they were.
        for (int row = lines->RecordCount(); row >= 1; --row) {
            lines->SetRecNo(row);
            if (code->AsString().isEmpty())
                lines->Delete();
        }
    } catch (...) {
        lines->EnableControls();
        throw;
    }
    lines->EnableControls();
}

bool BillSave::RefeSequence()
{
    DataSet *lines = m_bill.Lines;
    DataSet *header = m_bill.Header;
    const Field *code = lines->FindField(QStringLiteral("aBH"));
    Field *sequence = m_bill.Config.strMxSequenceField.isEmpty()
                          ? nullptr
                          : lines->FindField(m_bill.Config.strMxSequenceField);
    const Field *lineAmount = lines->FindField(QStringLiteral("cJE"));
    const Field *storedAmount = lines->FindField(QStringLiteral("JE"));
    double total = 0;
    int n = 0;
    bool complete = true;
    lines->DisableControls();
    try {
        for (lines->First(); !lines->Eof(); lines->Next()) {
            ++n;
            if (code && code->AsString().isEmpty()) {
                complete = false;
                break;
            }
            if (sequence && sequence->AsInteger() != n) {
                lines->Edit();
                sequence->SetAsInteger(n);
                lines->Post();
            }
            if (lineAmount)
                total += lineAmount->AsFloat();
            if (storedAmount)
                total += storedAmount->AsFloat();
        }
    } catch (...) {
        lines->EnableControls();
        throw;
    }
    lines->EnableControls();
    if (!complete) {
        m_messages.warning(QStringLiteral("明细的第") + QString::number(n)
                               + QStringLiteral("行货品编号为空，不能保存！"),
                           QStringLiteral("提示"));
        return false;
    }
    total = NumberFormat::roundTo(total, 2);
    if (total == 0)
        return true; // all-zero lines leave the header amount as it was
    for (const char *name : {"JE", "cJE"}) {
        if (Field *amount = writable(header, name)) {
            ensureEditing(header);
            amount->SetAsFloat(total);
            header->Post();
        }
    }
    return true;
}

void BillSave::SettleCurrentLine()
{
    DataSet *lines = m_bill.Lines;
    if (lines->State() == DataSetState::Edit) {
        lines->Post();
        return;
    }
    if (lines->State() != DataSetState::Insert)
        return;
    QStringList required = m_bill.Config.strMxMustFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (required.isEmpty() && lines->FindField(QStringLiteral("aBH")))
        required << QStringLiteral("aBH");
    bool filled = true;
    for (const QString &name : std::as_const(required))
        filled = filled && FieldFilled(lines->FindField(name.trimmed()));
    if (filled)
        lines->Post();
    else
        lines->Cancel();
}

void BillSave::CopyHeaderToLines()
{
    ::CopyHeaderToLines(m_bill);
}

// A number typed over the drawn one must be one this kind of bill can have:
// its prefix, then year, month and sequence.
bool BillSave::checkTypedNumber()
{
    DataSet *header = m_bill.Header;
    Field *number = header->FieldByName(QStringLiteral("DJBH"));
    const QString text = number->AsString();
    if (text == QString::fromUtf8(NewBillPlaceholder))
        return true;
    const bool typed = header->UpdateStatus() == RecordStatus::Inserted
                       || header->State() == DataSetState::Insert
                       || number->OldValue().toString() != text;
    if (!typed)
        return true;
    // A retail sale's ID comes from the "LS" counter, its number from "PS".
    const QString prefix = isWindow(m_bill, "frmLsOut") ? QStringLiteral("PS")
                                                        : BillPrefix(m_bill.Config.strZbTable);
    static const QRegularExpression shape(
        QStringLiteral("^([A-Za-z]{2})?[0-9]{4}(0[1-9]|1[0-2])[0-9]{4}$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch() || match.captured(1).toUpper() != prefix) {
        m_messages.error(QStringLiteral("单号格式错误！"), QStringLiteral("提示"));
        return false;
    }
    // A new bill numbered by hand takes its key from the number, as a drawn one does.
    if (Field *id = writable(header, "ID"); id && (id->IsNull() || id->AsFloat() == 0)) {
        ensureEditing(header);
        id->SetValue(BillKeyFromNo(text));
    }
    return true;
}

void BillSave::restoreNumber(const QVariant &id)
{
    if (!m_drewNumber)
        return;
    m_drewNumber = false;
    DataSet *header = m_bill.Header;
    const bool posted = header->State() == DataSetState::Browse;
    ensureEditing(header);
    header->FieldByName(QStringLiteral("DJBH"))->SetAsString(QString::fromUtf8(NewBillPlaceholder));
    header->FieldByName(QStringLiteral("ID"))->SetValue(id);
    if (!posted)
        return;
    try {
        header->Post();
    } catch (const std::exception &) {
        // stays in edit: the user sees "新单" and saves again
    }
}

void BillSave::writeLocalFile()
{
    try {
        m_bill.Lines->SaveToFile(LocalFileName());
    } catch (const DataError &) {
        // the lines are still in the window; the file is only a spare copy
    }
}

BillOutcome BillSave::Execute()
{
    const BillOutcome prepared = Prepare();
    return prepared == BillOutcome::Done ? send(true) : prepared;
}

BillOutcome BillSave::SendInTransaction()
{
    return send(false);
}

BillOutcome BillSave::Prepare()
{
    DataSet *header = m_bill.Header;
    DataSet *lines = m_bill.Lines;
    const bool documents = isWindow(m_bill, "frmXssk") || isWindow(m_bill, "frmCgfk");
    try {
        if (!documents)
            RemoveBlankLines();
        if (!isWindow(m_bill, "frmGz_Month") && !RefeSequence())
            return BillOutcome::Failed;
        if (NegativeStock::Applies(m_settings, m_bill)
            && !NegativeStock::Confirm(m_data, m_bill, m_messages))
            return BillOutcome::Stopped;
        if (isWindow(m_bill, "frmStockLl"))
            StockLedger::ApplyFifoCosts(m_data, header, lines);
        SettleCurrentLine();
        if (!documents && lines->IsEmpty()) {
            m_messages.information(QStringLiteral("单据明细为空，不能保存！"));
            return BillOutcome::Stopped;
        }
        if (!checkTypedNumber())
            return BillOutcome::Failed;
        // The header's required fields are checked (and told) before the
        // transaction begins: no message box waits while the server holds
        // its write lock for this save. "新单" passes as a number.
        if (header->State() != DataSetState::Browse)
            header->Post();
    } catch (const AbortError &) {
        return BillOutcome::Failed; // a handler has told the user
    } catch (const DataError &e) {
        m_messages.error(e.message());
        return BillOutcome::Failed;
    }
    return BillOutcome::Done;
}

BillOutcome BillSave::send(bool ownTransaction)
{
    DataSet *header = m_bill.Header;
    DataSet *lines = m_bill.Lines;
    enum class Stage { Before, Lines, Header, Commit };
    Stage stage = Stage::Before;
    const QVariant keyBefore = header->FieldByName(QStringLiteral("ID"))->Value();
    m_drewNumber = false;
    QString failure;
    bool failed = false;
    bool told = false; // a handler has told the user already
    // Inside the caller's transaction the logs are merged as soon as the
    // server took them: the caller's next applies (the audit) must not send
    // them again, and its restore points bring them back after a rollback.
    const DataSet::ApplyLog log = ownTransaction ? DataSet::ApplyLog::Keep
                                                 : DataSet::ApplyLog::Merge;
    try {
        std::optional<TransactionScope> transaction;
        if (ownTransaction)
            transaction.emplace(m_data.cn);
        BillGuard::EnsureUnchanged(m_data, m_bill, true);
        QuietReconcile quietLines(lines);
        QuietReconcile quietHeader(header);
        Field *number = header->FieldByName(QStringLiteral("DJBH"));
        if (number->AsString() == QString::fromUtf8(NewBillPlaceholder)) {
            ensureEditing(header);
            const Field *date = header->FieldByName(QStringLiteral("RQ"));
            const QString dateText = date->IsNull() ? QString()
                                                    : date->AsDateTime().toString(
                                                        QStringLiteral("yyyy-MM-dd"));
            std::unique_ptr<DataSet> scratch(m_data.NewTmpDataSet(nullptr));
            const QString drawn = NextBillNo(m_data,
                                             BillPrefix(m_bill.Config.strZbTable),
                                             dateText,
                                             scratch.get());
            m_drewNumber = true;
            number->SetAsString(drawn);
            header->FieldByName(QStringLiteral("ID"))->SetValue(BillKeyFromNo(drawn));
            header->Post();
        }
        MxBeforeApplyUpdates();

        stage = Stage::Lines;
        if (lines->ApplyUpdates(0, log) > 0) {
            QString reason; // the server's word on the first line it refused
            ForEachLine(lines, [&] {
                if (reason.isEmpty())
                    reason = lines->updateErrorMessage();
            });
            throw DataError(reason);
        }
        stage = Stage::Header;
        if (header->ApplyUpdates(0, log) > 0)
            throw DataError(header->updateErrorMessage());
        stage = Stage::Commit;
        if (transaction)
            transaction->Commit();
    } catch (const AbortError &) {
        failed = told = true;
    } catch (const DataError &e) {
        failed = true;
        failure = e.message();
    }
    // Leaving the scope without its commit rolled the transaction back:
    // nothing of this save is on the server, and both logs are whole. The
    // caller's transaction is rolled back here, before the user is told, so
    // no message box waits while the server holds the write lock.
    if (failed) {
        if (!ownTransaction) {
            try {
                m_data.cn.Rollback();
            } catch (const DataError &) {
                // the connection is gone; the server has rolled back already
            }
        }
        restoreNumber(keyBefore);
        if (stage != Stage::Before)
            writeLocalFile();
        if (!told) {
            QString text;
            switch (stage) {
            case Stage::Before:
                text = failure;
                break;
            case Stage::Lines:
                text = QStringLiteral("明细表保存失败！");
                break;
            case Stage::Header:
            case Stage::Commit:
                text = QStringLiteral("主表保存失败！");
                break;
            }
            if (stage != Stage::Before && !failure.isEmpty())
                text += QLatin1Char('\n') + failure;
            m_messages.error(text);
        }
        return BillOutcome::Failed;
    }
    lines->MergeChangeLog();
    header->MergeChangeLog();
    return BillOutcome::Done;
}
