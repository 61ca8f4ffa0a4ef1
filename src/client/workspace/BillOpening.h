#pragma once

#include <QString>

#include <functional>

// Opens one bill in its own bill window by the kind name a report row gives
// ("销售出库", "库存调整", …) and the bill's ID. The bills subsystem installs
// the opener when it registers its windows; the reports and the settlement
// bills call it without knowing the bill windows.
namespace BillOpening {

// Shows the bill (modally; returns when its window has closed); false when
// nothing could be opened (the user has been told why).
using Opener = std::function<bool(const QString &kindName, const QString &billId)>;

void SetOpener(Opener opener); // an empty one removes it
// False when no opener is installed.
bool Open(const QString &kindName, const QString &billId);

} // namespace BillOpening
