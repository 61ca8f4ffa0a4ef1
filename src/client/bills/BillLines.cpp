/*
 * Helpers the bill sequences use on the line dataset. ForEachLine visits each line with controls
 * disabled and returns to the starting line. FieldFilled decides whether a required field holds a
 * value. CopyHeaderToLines uses ForEachLine to push the header's copy-pair values into each line.
 */
#include "client/bills/BillLines.h"

#include "client/bills/BillConfig.h"
#include "client/data/DataSet.h"

void ForEachLine(DataSet *lines, const std::function<void()> &visit)
{
    const DataSet::Bookmark here = lines->GetBookmark();
    lines->DisableControls();
    auto restore = [&] {
        // If visit deleted the starting line, its bookmark is invalid and the cursor stays where
        // the walk ended.
        if (lines->BookmarkValid(here))
            lines->GotoBookmark(here);
        lines->EnableControls();
    };
    try {
        for (lines->First(); !lines->Eof(); lines->Next())
            visit();
    } catch (...) {
        // Restoring on the exception path too means the controls are never left disabled.
        restore();
        throw;
    }
    restore();
}

bool FieldFilled(const Field *field)
{
    if (!field || field->IsNull())
        return false;
    switch (field->DataType()) {
    case FieldDataType::String:
    case FieldDataType::Memo:
        return !field->AsString().isEmpty();
    case FieldDataType::Integer:
    case FieldDataType::SmallInt:
    case FieldDataType::Float:
    case FieldDataType::Currency:
        // A number holding 0 counts as empty, so a required quantity of 0 fails the check.
        return field->AsFloat() != 0;
    default:
        return true;
    }
}

void CopyHeaderToLines(const TBillContext &bill)
{
    DataSet *header = bill.Header;
    DataSet *lines = bill.Lines;
    QVector<QPair<const Field *, Field *>> pairs;
    for (const auto &[from, to] : bill.Config.CopyPairs())
        pairs.append(qMakePair(static_cast<const Field *>(header->FieldByName(from)),
                               lines->FieldByName(to)));
    ForEachLine(lines, [&] {
        for (const auto &[from, to] : std::as_const(pairs)) {
            // Lines that already hold the header value are not edited, so they are not marked
            // modified.
            if (to->Value() == from->Value())
                continue;
            lines->Edit();
            to->SetValue(from->Value());
            lines->Post();
        }
    });
}
