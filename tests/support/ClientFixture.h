#pragma once

#include <QString>
#include <memory>

class TData;

// A shared data module whose SysConfig.ini in home points at a test server on
// port, connected and logged in to the account set; null when that fails.
std::unique_ptr<TData> connectedData(const QString &home,
                                     quint16 port,
                                     const QString &accountNo = QStringLiteral("001"));
