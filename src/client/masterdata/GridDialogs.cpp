/*
 * Keeps the find and filter callbacks in function-local statics, each built at its first use; the
 * setters replace a callback by moving the new one in, and the getters hand back references to the
 * stored ones.
 */
#include "client/masterdata/GridDialogs.h"

namespace GridDialogs {

namespace {

GridDialog &findDialog()
{
    static GridDialog dialog;
    return dialog;
}

GridDialog &filterDialog()
{
    static GridDialog dialog;
    return dialog;
}

} // namespace

void SetFindDialog(GridDialog dialog)
{
    findDialog() = std::move(dialog);
}

void SetFilterDialog(GridDialog dialog)
{
    filterDialog() = std::move(dialog);
}

const GridDialog &FindDialog()
{
    return findDialog();
}

const GridDialog &FilterDialog()
{
    return filterDialog();
}

} // namespace GridDialogs
