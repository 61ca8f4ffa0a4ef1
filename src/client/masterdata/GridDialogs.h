#pragma once

#include <functional>

class QWidget;
class TDBGridEh;

// The find and filter dialogs (查找, 过滤) of the list windows and the tree
// windows come from outside them: given the window and its grid, a dialog
// runs over the rows the grid's dataset holds. Both kinds of window read the
// same two registrations, so a dialog registered once serves every list and
// every tree; an empty one makes the command do nothing.
namespace GridDialogs {

using GridDialog = std::function<void(QWidget *window, TDBGridEh *grid)>;

void SetFindDialog(GridDialog dialog);
void SetFilterDialog(GridDialog dialog);
const GridDialog &FindDialog();
const GridDialog &FilterDialog();

} // namespace GridDialogs
