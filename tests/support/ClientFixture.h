#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class TData;
class TSystemFunctionRight;

// A shared data module whose SysConfig.ini in home points at a test server on
// port, connected and logged in to the account set; null when that fails.
std::unique_ptr<TData> connectedData(const QString &home,
                                     quint16 port,
                                     const QString &accountNo = QStringLiteral("001"));

// The first column of the first row sql reads on the server, through a
// dataset of its own; Null for no row, "<error>" when the statement fails.
QVariant serverValue(TData &data, const QString &sql);

// rights signed in as the demo's system administrator SYS (user 1, group
// (1)) on data; the caller loads what its test needs (settings or rights).
void signInAsSys(TSystemFunctionRight &rights,
                 TData &data,
                 const QString &name = QStringLiteral("系统管理员"));
