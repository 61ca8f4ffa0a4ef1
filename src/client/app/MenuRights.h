#pragma once

class QWidget;
class TSystemFunctionRight;

// The rights of the user applied to the shell's widgets; the rights
// themselves are the model's (TSystemFunctionRight).
namespace MenuRights {

// Enables the actions and menus named mnu… under mainWindow by the rights
// (SYS: leaves them as they are) and records the usable ones in the model.
// Entries with other names (exit, window, help) are not touched; nothing is
// shown or hidden.
void ApplyMainMenuRights(TSystemFunctionRight &rights, QWidget *mainWindow);

// Colours the labels and tiles of the navigation window black and enables
// the tiles named mnu… by the rights (SYS: leaves them as they are).
void ApplyNavigationRights(const TSystemFunctionRight &rights, QWidget *navigationWindow);

} // namespace MenuRights
