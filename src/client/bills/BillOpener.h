#pragma once

#include <QString>
#include <QStringList>

class TData;

// Opens one bill in its bill window from a kind name and the bill's ID, as a
// report's drill-down and the settlement bills' "查看…单" ask: the bill is
// loaded alone into its type's header dataset of the shared data module with
// that type's header query, the window is shown modally, editable or read-only
// as the kind says, and freed. A few names only reload a dataset; the two
// bank-voucher names show the voucher.
namespace BillOpener {

struct Route
{
    Route(const QStringList &names,
          const QString &dataSet,
          const QString &query,
          const QString &windowClass,
          bool view = false,
          const QString &billKind = QString())
        : names(names)
        , dataSet(dataSet)
        , query(query)
        , windowClass(windowClass)
        , view(view)
        , billKind(billKind)
    {}
    QStringList names;   // kind names, compared exactly
    QString dataSet;     // the header dataset reloaded (empty for the vouchers)
    QString query;       // followed by the ID
    QString windowClass; // empty: no window
    bool view;           // read-only, toolbar off, no moving to other bills
    QString billKind;    // given to the window (the stock count's kinds)
};

// The route of a kind name; null when no row names it.
const Route *RouteOf(const QString &kindName);

// Opens the bill; false (after "不能打开此单据。") for an empty name, an ID that
// is not a whole number above 0, or a name no row knows.
bool Open(TData &data, const QString &kindName, const QString &billId);

} // namespace BillOpener
