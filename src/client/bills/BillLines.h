#pragma once

#include <QString>
#include <functional>

class DataSet;
struct TBillContext;

// Walks every line of a bill with its grid frozen (the controls hear one
// refresh at the end) and comes back to the line that was current, also
// when visit throws.
void ForEachLine(DataSet *lines, const std::function<void()> &visit);

// Whether a field's value counts as filled for a required-field check:
// text not empty, a number not 0, a date not Null.
bool FieldFilled(const class Field *field);

// MxBeforeApplyUpdates of the generic window: the header values of the copy
// pairs (strZbToMxFields) set into every line that differs, the current line
// kept.
void CopyHeaderToLines(const TBillContext &bill);
