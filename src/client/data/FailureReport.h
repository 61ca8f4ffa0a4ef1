#pragma once

#include <QString>

#include <functional>

// Runs the work of one user action. A request that the server refused or that
// the connection could not carry (DataError) does not leave the handler: the
// user is told through the message service and the window stays as it is.
// False when the work failed.
bool ReportFailures(const std::function<void()> &work, const QString &caption = QString());
