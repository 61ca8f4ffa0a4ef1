#pragma once

class QWidget;

// The main window of the logged-in user, wired to TGlobal: its data module,
// window opener and rights.
QWidget *CreateMainWindow();
