#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class TData;

// A shared data module whose SysConfig.ini in home points at a test server on
// port, connected and logged in to the account set; null when that fails.
std::unique_ptr<TData> connectedData(const QString &home,
                                     quint16 port,
                                     const QString &accountNo = QStringLiteral("001"));

// The first column of the first row sql reads on the server, through a
// dataset of its own; Null for no row, "<error>" when the statement fails.
QVariant serverValue(TData &data, const QString &sql);
