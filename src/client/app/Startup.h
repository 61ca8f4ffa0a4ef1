#pragma once

#include <QString>

#include <functional>

class QApplication;
class QWidget;

// The program's start-up: splash window, shared data module, server address,
// account set, user login, then the main window (made by createMainWindow,
// which also opens the navigation window) and the message loop. Cancel in a
// dialog, a server that cannot be reached or refuses the login, and any other
// error on the way end the program quietly: 0 is returned and no main window
// is made. Otherwise the message loop's result is returned.
//
// The splash window stays 2.5 s; with QINGSONG_NO_SPLASH=1 in the
// environment it is shown without waiting.
int RunStartup(QApplication &app,
               const QString &programFolder,
               std::function<QWidget *()> createMainWindow);
