#pragma once

#include <QString>
#include <QStringList>

class TData;

// The bills of the demonstration account set: a small company's last two
// months of purchases, returns, deliveries, stock bills, other income and
// expenses, collections and payments, and a few retail sales, entered the way
// a user enters them: each bill in its own bill window, partners and
// employees chosen in their lists, lines typed by item or category code (or,
// for collections and payments, taken from the settlement reference), then
// saved and audited through the window's own actions, so the bills, their
// numbers and their stock ledger rows are exactly what the program makes.
//
// The company audits in two levels, so the set shows drafts, bills audited
// once (no ledger rows yet) and bills audited twice (with their ledger rows).
// The bills are dated back from the server's date and numbered for their own
// months at save.
namespace DemoBills {

struct Outcome
{
    int bills = 0;        // bills entered (0 when the account set had bills already)
    bool skipped = false; // the account set had bills: nothing was entered
    QStringList problems; // what went wrong, one bill each; empty when all went well
};

// Enters the bills on a data module connected and logged in to the account
// set as its administrator (SYS). Does nothing when the account set already
// holds a bill of any kind, so running it twice enters them once. Sets the
// company's number of audit levels to 2. Messages and dialogs of the windows
// are answered here, none reaches the caller's services.
Outcome Make(TData &data);

// The program qingsong-demo-bills: --host, --port, --account; logs in as SYS
// with the demo's empty password and runs Make. Returns the exit code: 0 when
// the bills were entered or were there already, 1 on any problem.
int Run(const QStringList &arguments);

} // namespace DemoBills
