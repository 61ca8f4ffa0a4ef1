#include "common/ProductInfo.h"
#include "server/ClientPublisher.h"
#include "server/DataFolder.h"
#include "server/Server.h"
#include "server/SignalWatcher.h"
#include "server/SqlCommand.h"
#include "server/store/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage()
{
    err() << "用法：\n"
             "  qingsong-server init  --data DIR [--demo]\n"
             "  qingsong-server serve --data DIR [--listen ADDR] [--port N] [--verbose]\n"
             "                        [--request-timeout SECONDS]\n"
             "  qingsong-server sql   --data DIR (--account NO | --registry) \"STATEMENT\"\n"
             "  qingsong-server publish-client --data DIR --version TEXT FILE\n";
    err().flush();
    return 2;
}

int init(const DataFolder &folder, bool demo)
{
    try {
        const QStringList done = folder.initialize(demo);
        for (const QString &line : done)
            out() << line << '\n';
        if (done.isEmpty())
            out() << "数据目录 " << folder.root() << " 已是完整的，未作改动\n";
        out().flush();
        return 0;
    } catch (const ServerError &error) {
        err() << "初始化失败：" << error.message() << Qt::endl;
        return 1;
    }
}

int serve(const DataFolder &folder, const QString &listen, int port, const Server::Options &options)
{
    if (!QFileInfo::exists(folder.registryPath())) {
        err() << "数据目录 " << folder.root()
              << " 中没有帐套登记库，请先运行 qingsong-server init --data " << folder.root()
              << Qt::endl;
        return 1;
    }
    const QHostAddress address(listen);
    if (address.isNull()) {
        err() << "无效的监听地址：" << listen << Qt::endl;
        return 2;
    }
    Server server(folder, options);
    if (!server.listen(address, quint16(port))) {
        err() << "无法在 " << listen << " 的端口 " << port << " 上监听：" << server.errorString()
              << "\n请用 --port 指定另一个端口（端口 0 由系统选一个空闲端口）。" << Qt::endl;
        return 1;
    }
    SignalWatcher signals;
    QObject::connect(&signals, &SignalWatcher::terminationRequested, &server, [&server](int) {
        err() << "正在停止服务……" << Qt::endl;
        server.shutdown();
        QCoreApplication::quit();
    });
    // Tests and scripts read the port from this line.
    out() << "listening on " << server.serverAddress().toString() << ':' << server.serverPort()
          << Qt::endl;
    const int code = QCoreApplication::exec();
    server.shutdown();
    err() << "服务已停止" << Qt::endl;
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qingsong-server"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProductInfo::Version));

    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return usage();
    const QString command = arguments.takeAt(1);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("数据目录"),
                                        QStringLiteral("DIR"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("创建演示帐套 001"));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("监听地址"),
                                          QStringLiteral("ADDR"),
                                          QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("端口"),
                                        QStringLiteral("N"),
                                        QString::number(ProductInfo::DefaultPort));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("记录每个请求及其耗时"));
    const QCommandLineOption timeoutOption(QStringLiteral("request-timeout"),
                                           QStringLiteral(
                                               "一个请求最多运行的秒数，超过即中止（0 为不限）"),
                                           QStringLiteral("SECONDS"),
                                           QString::number(Server::DefaultRequestTimeoutSeconds));
    const QCommandLineOption accountOption(QStringLiteral("account"),
                                           QStringLiteral("帐套编号"),
                                           QStringLiteral("NO"));
    const QCommandLineOption registryOption(QStringLiteral("registry"),
                                            QStringLiteral("在帐套登记库上执行"));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("发布的客户端版本"),
                                           QStringLiteral("TEXT"));
    parser.addOptions({versionOption,
                       dataOption,
                       demoOption,
                       listenOption,
                       portOption,
                       verboseOption,
                       timeoutOption,
                       accountOption,
                       registryOption});
    if (!parser.parse(arguments)) {
        err() << parser.errorText() << '\n';
        return usage();
    }
    if (!parser.isSet(dataOption)) {
        err() << "缺少 --data DIR\n";
        return usage();
    }
    const DataFolder folder(parser.value(dataOption));

    if (command == u"init")
        return init(folder, parser.isSet(demoOption));
    if (command == u"serve") {
        bool ok = false;
        const int port = parser.value(portOption).toInt(&ok);
        if (!ok || port < 0 || port > 65535) {
            err() << "无效的端口：" << parser.value(portOption) << '\n';
            return usage();
        }
        Server::Options options;
        options.verbose = parser.isSet(verboseOption);
        options.requestTimeoutSeconds = parser.value(timeoutOption).toInt(&ok);
        if (!ok || options.requestTimeoutSeconds < 0) {
            err() << "无效的请求时限：" << parser.value(timeoutOption) << '\n';
            return usage();
        }
        return serve(folder, parser.value(listenOption), port, options);
    }
    if (command == u"sql") {
        const QStringList rest = parser.positionalArguments();
        if (rest.size() != 1 || parser.isSet(accountOption) == parser.isSet(registryOption))
            return usage();
        const int code = runSqlCommand(folder,
                                       parser.value(accountOption),
                                       parser.isSet(registryOption),
                                       rest.first(),
                                       out(),
                                       err());
        out().flush();
        err().flush();
        return code;
    }
    if (command == u"publish-client") {
        const QStringList rest = parser.positionalArguments();
        if (rest.size() != 1)
            return usage();
        const int code = publishClient(folder,
                                       parser.value(versionOption),
                                       rest.first(),
                                       out(),
                                       err());
        out().flush();
        err().flush();
        return code;
    }
    return usage();
}
