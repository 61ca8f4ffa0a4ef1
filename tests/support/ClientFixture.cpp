#include "ClientFixture.h"

#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/security/SystemFunctionRight.h"

#include <QFile>

std::unique_ptr<TData> connectedData(const QString &home, quint16 port, const QString &accountNo)
{
    QFile config(home + QStringLiteral("/SysConfig.ini"));
    // The file is truncated and rewritten on each call, so only the current port is in it when
    // TData reads its settings.
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    config.write(QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(port).toUtf8());
    config.close();
    auto data = std::make_unique<TData>(home);
    if (!data->ConnectServer(&data->cn))
        return nullptr;
    QString account = accountNo;
    // Unlike ConnectServer, ConnectAct's result counts as a failure when it is true. A local copy
    // of the account number is passed, so accountNo itself is left as given.
    if (data->ConnectAct(account))
        return nullptr;
    // The demo's SYS, whose password is empty.
    if (data->cn.Login(QStringLiteral("SYS"), QString()).refusal
        != SocketConnection::LoginResult::Refusal::None)
        return nullptr;
    return data;
}

QVariant serverValue(TData &data, const QString &sql)
{
    // The dataset belongs to this function and is deleted on return. The value read from it is
    // returned on its own.
    std::unique_ptr<DataSet> fresh(data.NewTmpDataSet(nullptr));
    if (!data.OpenSQL(fresh.get(), sql, true))
        return QStringLiteral("<error>");
    return fresh->IsEmpty() ? QVariant() : fresh->Fields().at(0)->Value();
}

void signInAsSys(TSystemFunctionRight &rights, TData &data, const QString &name)
{
    // The arguments are user ID "1", login SYS, the display name, an empty fourth value and the
    // group list "(1)".
    rights.SetUser(QStringLiteral("1"),
                   QStringLiteral("SYS"),
                   name,
                   QString(),
                   QStringLiteral("(1)"));
    rights.SetDataModule(&data);
}
