#pragma once

#include <functional>

class QWidget;

// Makes a window, shows it modally and frees it: what the small "new" buttons
// beside the look-up boxes of the editors do to let the user add an area, a
// unit or a category on the spot. The hourglass shows while the window is
// made; then a dialog runs as it is, and any other window runs in a dialog
// captioned as the window, which ends when the window closes itself. True when
// it closed with OK: a dialog accepted, or a window left with a pick (its
// property "Selected" true). False, and nothing shown, when create gives no
// window.
bool ShowModalForm(const std::function<QWidget *()> &create, QWidget *owner = nullptr);
