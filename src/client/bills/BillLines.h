#pragma once

#include "client/data/DataSet.h"

#include <QString>
#include <functional>
#include <utility>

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

// Inside a server transaction no dialog waits for the user (the server holds
// its write lock meanwhile): while this lives, a record the server refuses
// stays in the change log with its message and no reconcile dialog is shown;
// the sequence reports the refusal after the rollback.
class QuietReconcile
{
public:
    explicit QuietReconcile(DataSet *dataSet)
        : m_dataSet(dataSet)
        , m_saved(std::exchange(dataSet->Events().OnReconcileError, nullptr))
    {}
    ~QuietReconcile() { m_dataSet->Events().OnReconcileError = std::move(m_saved); }
    QuietReconcile(const QuietReconcile &) = delete;
    QuietReconcile &operator=(const QuietReconcile &) = delete;

private:
    DataSet *m_dataSet;
    decltype(DataSetEvents::OnReconcileError) m_saved;
};
