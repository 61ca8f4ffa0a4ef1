#pragma once

#include "client/bills/BillConfig.h"
#include "client/bills/BillOutcome.h"
#include "client/bills/BillSettings.h"

#include <QString>
#include <functional>

class MessageService;
class TData;

// The save of a bill: blank lines dropped, lines checked and numbered, the
// header total, the negative-stock question, first-in-first-out prices of a
// requisition, the bill number drawn for "新单", the header values copied
// into the lines, then the lines and the header sent.
//
// Drawing the number and sending the lines and the header are one server
// transaction: a refusal or a lost connection undoes all of it, so no half
// saved bill ever exists and a number drawn for "新单" is not used up (with
// "单号连续" no gap appears). Both datasets keep their changes until the
// commit, and the bill's number goes back to "新单", so the user can simply
// save again. The window asks, shows and refreshes; this class needs none of
// it.
class BillSave
{
public:
    BillSave(TData &data,
             const TBillContext &bill,
             const TBillSettings &settings,
             MessageService &messages);

    // MxBeforeApplyUpdates: copies the header values of the copy pairs into
    // every line. A window that overrides it puts its own here.
    std::function<void()> MxBeforeApplyUpdates;

    BillOutcome Execute();

    // For a caller that makes the save one part of a server transaction of
    // its own (the till's checkout: save, audit, posting and points). Prepare
    // runs the checks and the local steps, before the caller begins its
    // transaction, so no question waits while the server holds the write
    // lock; SendInTransaction then draws the number and sends the lines and
    // the header inside it, merging both logs at once. A failure rolls the
    // caller's transaction back before the user is told; the caller, having
    // taken restore points of both datasets after Prepare, puts them back
    // whenever its transaction does not commit.
    BillOutcome Prepare();
    BillOutcome SendInTransaction();

    // The steps, in the order Execute runs them.
    void RemoveBlankLines();
    // MxBeforeApplyUpdates_RefeSequence: false when a line has no item code
    // (the user has been told).
    bool RefeSequence();
    // The line being entered: posted when its required fields are filled,
    // dropped otherwise; a changed line is posted.
    void SettleCurrentLine();
    void CopyHeaderToLines();

    // Where the lines are written when the server did not take them:
    // the program folder, the window's name, ".cds".
    QString LocalFileName() const;
    // Whether this save drew the bill's number (false once undone).
    bool DrewNumber() const { return m_drewNumber; }

private:
    BillOutcome send(bool ownTransaction);
    bool checkTypedNumber();
    void restoreNumber(const QVariant &id);
    void writeLocalFile();

    TData &m_data;
    TBillContext m_bill;
    TBillSettings m_settings;
    MessageService &m_messages;
    bool m_drewNumber = false;
};
