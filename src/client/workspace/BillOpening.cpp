/*
 * Keeps one opener for the whole process in a function-local static: SetOpener replaces it, and
 * Open calls it, or returns false when it is empty.
 */
#include "client/workspace/BillOpening.h"

namespace BillOpening {

namespace {

Opener &installed()
{
    static Opener opener;
    return opener;
}

} // namespace

void SetOpener(Opener opener)
{
    installed() = std::move(opener);
}

bool Open(const QString &kindName, const QString &billId)
{
    const Opener &opener = installed();
    return opener ? opener(kindName, billId) : false;
}

} // namespace BillOpening
