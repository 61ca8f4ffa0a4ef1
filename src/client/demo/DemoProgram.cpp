/*
 * Parses --host, --port and --account, writes a SysConfig.ini holding the host and port into a
 * temporary folder, and opens a TData data module on that folder. It then connects to the server,
 * opens the account and logs in as SYS with an empty password. After that it hands the module to
 * Make, which reports whether it skipped, how many demo bills it entered and any problems. A
 * RecordingMessageService is installed for the whole run so that connection messages can be
 * printed, and it is removed again before returning.
 */
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/demo/DemoBills.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace DemoBills {

int Run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("在演示帐套里录入近两个月的各类单据（帐套已有单据时什么也不做）。"));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("服务器地址（127.0.0.1）"),
                                  QStringLiteral("ADDR"),
                                  QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("服务器端口"),
                                  QStringLiteral("N"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("帐套编号（001）"),
                                     QStringLiteral("NO"),
                                     QStringLiteral("001"));
    parser.addOptions({host, port, account});
    // A malformed command line prints the parser's error and ends with exit code 1.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl;
        return 1;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    // --port has no default, so leaving it out makes toInt fail on an empty string and the run
    // ends with 1. A value such as 70000 is rejected by the range check.
    bool portOk = false;
    const int portNumber = parser.value(port).toInt(&portOk);
    if (!portOk || portNumber <= 0 || portNumber > 65535) {
        err << QStringLiteral("请用 --port 给出服务器端口") << Qt::endl;
        return 1;
    }

    // The data module finds the server through SysConfig.ini in its program
    // folder; this run's folder is a temporary one.
    QTemporaryDir home;
    QFile config(home.path() + QStringLiteral("/SysConfig.ini"));
    if (!home.isValid() || !config.open(QIODevice::WriteOnly)) {
        err << QStringLiteral("无法建立临时目录") << Qt::endl;
        return 1;
    }
    // The section and keys are written with CRLF line ends, and the text is encoded as UTF-8.
    config.write(QStringLiteral("[login]\r\nhostname=%1\r\nport=%2\r\n")
                     .arg(parser.value(host))
                     .arg(portNumber)
                     .toUtf8());
    config.close();

    // Installed before TData is built, so messages raised while connecting are recorded and can be
    // printed when ConnectServer fails.
    RecordingMessageService messages;
    MessageService::install(&messages);
    // Stays 1 on every failure path and on a DataError; only the outcome of Make can set it to 0.
    int code = 1;
    try {
        TData data(home.path());
        QString accountNo = parser.value(account);
        if (!data.ConnectServer(&data.cn)) {
            err << messages.texts().join(QLatin1Char('\n')) << Qt::endl;
        } else if (data.ConnectAct(accountNo)) {
            err << QStringLiteral("帐套 %1 打不开").arg(accountNo) << Qt::endl;
        } else if (data.cn.Login(QStringLiteral("SYS"), QString()).refusal
                   != SocketConnection::LoginResult::Refusal::None) {
            err << QStringLiteral("SYS 不能以空密码登录帐套 %1").arg(accountNo) << Qt::endl;
        } else {
            const Outcome outcome = Make(data);
            if (outcome.skipped)
                out << QStringLiteral("帐套 %1 已有单据，没有录入演示单据。").arg(accountNo)
                    << Qt::endl;
            else
                out << QStringLiteral("帐套 %1 录入了 %2 张演示单据。")
                           .arg(accountNo)
                           .arg(outcome.bills)
                    << Qt::endl;
            for (const QString &problem : outcome.problems)
                err << problem << Qt::endl;
            // The exit code is 0 only when Make reported no problems, whether it entered bills or
            // skipped.
            code = outcome.problems.isEmpty() ? 0 : 1;
        }
    } catch (const DataError &error) {
        err << error.message() << Qt::endl;
    }
    // Uninstalled before returning, because the recording service is a local that is destroyed
    // with this function.
    MessageService::install(nullptr);
    return code;
}

} // namespace DemoBills
