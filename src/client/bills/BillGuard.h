#pragma once

class TData;
struct TBillContext;

// Two clients may work on one bill at the same time. Inside the server
// transaction of a save, an audit or a delete, before anything is written,
// the bill on the server must still be the one this client read: otherwise
// the later writer would silently undo or duplicate the earlier one's work
// (an audit posting twice, a delete taking away an audited bill).
namespace BillGuard {

// Throws DataError "记录不存在或已被其他用户修改" when the header row (and,
// with lines set, the set of line rows) on the server differs from what the
// datasets read. A bill not yet stored passes.
void EnsureUnchanged(TData &data, const TBillContext &bill, bool lines);

} // namespace BillGuard
