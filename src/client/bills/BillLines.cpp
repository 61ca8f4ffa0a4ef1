#include "client/bills/BillLines.h"

#include "client/data/DataSet.h"

void ForEachLine(DataSet *lines, const std::function<void()> &visit)
{
    const DataSet::Bookmark here = lines->GetBookmark();
    lines->DisableControls();
    auto restore = [&] {
        if (lines->BookmarkValid(here))
            lines->GotoBookmark(here);
        lines->EnableControls();
    };
    try {
        for (lines->First(); !lines->Eof(); lines->Next())
            visit();
    } catch (...) {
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
        return field->AsFloat() != 0;
    default:
        return true;
    }
}
