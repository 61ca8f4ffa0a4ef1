/*
 * Reads the command word and its options, then runs one of seven commands against a data folder:
 * init, serve, sql, check, backup, restore and publish-client. Every option is registered with one
 * parser for every command, so an option that a command does not use is accepted and ignored. Exit
 * code 2 means a bad command line, 1 means a runtime failure, and 0 means success. Only serve runs
 * the Qt event loop; it stays in it until a termination signal from SignalWatcher quits it.
 */
#include "common/ProductInfo.h"
#include "server/AccountBackup.h"
#include "server/BillCheck.h"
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
#include <QNetworkInterface>
#include <QTextStream>
#include <cstdio>
#include <malloc.h>

namespace {

// Function-local statics, so stdout and stderr each get one shared stream, created on first use.
// They buffer text, so callers flush or end with Qt::endl before they return.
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

// The same usage text is written to stdout when help is asked for and to stderr when the command
// line is wrong.
void printUsage(QTextStream &stream)
{
    stream << "用法：\n"
              "  qingsong-server init  --data DIR [--demo] [--postgres CONNINFO]\n"
              "  qingsong-server serve --data DIR [--listen ADDR] [--port N] [--verbose]\n"
              "                        [--request-timeout SECONDS] [--max-connections N]\n"
              "                        [--idle-transaction-timeout SECONDS] [--keepalive SECONDS]\n"
              "                        [--max-reply-size MB]\n"
              "  qingsong-server sql   --data DIR (--account NO | --registry) \"STATEMENT\"\n"
              "  qingsong-server check --data DIR --account NO\n"
              "  qingsong-server backup --data DIR --account NO --to FILE\n"
              "  qingsong-server restore --data DIR --from FILE --account NO [--name NAME]\n"
              "                        [--postgres CONNINFO]\n"
              "  qingsong-server publish-client --data DIR --version TEXT FILE\n";
}

// Exit code 2 marks a command line that could not be used, as opposed to 1 for a command that ran
// and failed.
int usage()
{
    printUsage(err());
    err().flush();
    return 2;
}

// The defaults shown here come from the Server constants, so the help text follows them. The reply
// limit is a byte count shifted right by 20 to print it in megabytes, and the same value is also
// the largest one accepted.
int help()
{
    printUsage(out());
    out() << "\nserve 的选项（括号中为不给出时的值）：\n"
          << "  --listen ADDR            监听地址（127.0.0.1，只接受本机的连接；口令以明文传送）\n"
          << "  --port N                 端口（" << ProductInfo::DefaultPort
          << "；0 由系统选一个空闲端口）\n"
          << "  --verbose                记录每个请求及其耗时\n"
          << "  --request-timeout SECONDS  一个请求最多运行的秒数，超过即中止（"
          << Server::DefaultRequestTimeoutSeconds << "；0 为不限）\n"
          << "  --max-connections N      同时服务的连接数上限，再来的连接得到说明后被关闭（"
          << Server::DefaultMaxConnections << "）\n"
          << "  --idle-transaction-timeout SECONDS  客户端开始的事务多少秒没有请求即被回滚（"
          << Server::DefaultIdleTransactionSeconds << "；0 为不限）\n"
          << "  --keepalive SECONDS      连接静默多少秒后开始探测客户端是否还在（"
          << Server::DefaultKeepAliveSeconds << "）\n"
          << "  --max-reply-size MB      一个回复最多的兆字节数，更大的回复在生成前即被拒绝（"
          << (Server::DefaultMaxReplyBytes >> 20) << "，也是最大值）\n";
    out().flush();
    return 0;
}

// Only ServerError is caught, which turns a failed initialisation into a message and exit code 1;
// any other exception is left to propagate.
int init(const DataFolder &folder, bool demo, const QString &postgres)
{
    try {
        // Each returned line reports one thing initialize did. An empty list means the folder was
        // already complete, and a message saying so is printed instead.
        const QStringList done = folder.initialize(demo, postgres);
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

// Whom the server can be reached by, for the line it starts with.
QString servedAddresses(const QHostAddress &listening)
{
    // A loopback address gets a plain "local only" note, and a specific non-wildcard address is
    // reported as it stands.
    if (listening.isLoopback())
        return QStringLiteral("只接受本机的连接");
    if (listening != QHostAddress::Any && listening != QHostAddress::AnyIPv4
        && listening != QHostAddress::AnyIPv6)
        return QStringLiteral("接受发往 %1 的连接").arg(listening.toString());
    // For a wildcard address every interface address is listed. Only AnyIPv4 filters out non-IPv4
    // addresses; Any and AnyIPv6 list both kinds.
    QStringList addresses;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (listening == QHostAddress::AnyIPv4 && address.protocol() != QHostAddress::IPv4Protocol)
            continue;
        addresses << address.toString();
    }
    return QStringLiteral("接受发往本机所有地址的连接：%1").arg(addresses.join(QStringLiteral("、")));
}

// The registry file must exist before serving, so an uninitialised folder fails with exit code 1
// and a hint to run init first.
int serve(const DataFolder &folder, const QString &listen, int port, const Server::Options &options)
{
    if (!QFileInfo::exists(folder.registryPath())) {
        err() << "数据目录 " << folder.root()
              << " 中没有帐套登记库，请先运行 qingsong-server init --data " << folder.root()
              << Qt::endl;
        return 1;
    }
    // QHostAddress parses numeric addresses only and does not resolve host names. Text such as
    // "localhost" or a typo gives a null address, which is a command-line error with exit code 2.
    const QHostAddress address(listen);
    if (address.isNull()) {
        err() << "无效的监听地址：" << listen << Qt::endl;
        return 2;
    }
    Server server(folder, options);
    // Port 0 lets the system choose a free port. The line printed below reports serverPort(),
    // which is the port actually bound rather than the one asked for.
    if (!server.listen(address, quint16(port))) {
        err() << "无法在 " << listen << " 的端口 " << port << " 上监听：" << server.errorString()
              << "\n请用 --port 指定另一个端口（端口 0 由系统选一个空闲端口）。" << Qt::endl;
        return 1;
    }
    // On a termination signal the handler shuts the server down and then quits the event loop,
    // which makes exec() below return.
    SignalWatcher signals;
    QObject::connect(&signals, &SignalWatcher::terminationRequested, &server, [&server](int) {
        err() << "正在停止服务……" << Qt::endl;
        server.shutdown();
        QCoreApplication::quit();
    });
    // Tests and scripts read the port from this line.
    out() << "listening on " << server.serverAddress().toString() << ':' << server.serverPort()
          << " （" << servedAddresses(server.serverAddress()) << "；口令在网络上以明文传送"
          << (server.serverAddress().isLoopback()
                  ? QStringLiteral("）")
                  : QStringLiteral("，其他机器请经加密隧道连接，如 SSH 端口转发）"))
          << Qt::endl;
    // Whatever ends the event loop, shutdown() is called once more after exec() returns, and
    // exec()'s result becomes the process exit code.
    const int code = QCoreApplication::exec();
    server.shutdown();
    err() << "服务已停止" << Qt::endl;
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    // Every connection has a thread of its own, and by default each thread
    // that allocates may get a heap arena of its own, reserving 64 MB of
    // address space apiece. On a machine with little memory (or under a
    // bounded address space) those reservations, not what is held, would make
    // a request fail; two arenas keep the server's size close to what it
    // holds. (A MALLOC_ARENA_MAX in the environment still wins.)
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qingsong-server"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProductInfo::Version));

    // Any "--help" or "-h" anywhere in the arguments prints help before the command word is
    // examined, so "serve --help" shows the full help too.
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return usage();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")))
        return help();
    // The command word is removed at index 1 so that the parser sees the program name first, which
    // QCommandLineParser::parse skips, followed only by options and positional arguments.
    const QString command = arguments.takeAt(1);

    QCommandLineParser parser;
    // With this mode, "-data DIR" is read as "--data DIR" instead of as a cluster of one-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("数据目录"),
                                        QStringLiteral("DIR"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("创建演示帐套 001"));
    const QCommandLineOption postgresOption(QStringLiteral("postgres"),
                                            QStringLiteral("把帐套 001 放到这个 PostgreSQL 数据库"),
                                            QStringLiteral("CONNINFO"));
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
    const QCommandLineOption
        maxConnectionsOption(QStringLiteral("max-connections"),
                             QStringLiteral("同时服务的连接数上限，再来的连接得到说明后被关闭"),
                             QStringLiteral("N"),
                             QString::number(Server::DefaultMaxConnections));
    const QCommandLineOption
        idleTransactionOption(QStringLiteral("idle-transaction-timeout"),
                              QStringLiteral("客户端开始的事务多少秒没有请求即被回滚（0 为不限）"),
                              QStringLiteral("SECONDS"),
                              QString::number(Server::DefaultIdleTransactionSeconds));
    const QCommandLineOption keepAliveOption(QStringLiteral("keepalive"),
                                             QStringLiteral(
                                                 "连接静默多少秒后开始探测客户端是否还在"),
                                             QStringLiteral("SECONDS"),
                                             QString::number(Server::DefaultKeepAliveSeconds));
    const QCommandLineOption maxReplyOption(QStringLiteral("max-reply-size"),
                                            QStringLiteral("一个回复最多的兆字节数（1 到 %1）")
                                                .arg(Server::DefaultMaxReplyBytes >> 20),
                                            QStringLiteral("MB"),
                                            QString::number(Server::DefaultMaxReplyBytes >> 20));
    const QCommandLineOption accountOption(QStringLiteral("account"),
                                           QStringLiteral("帐套编号"),
                                           QStringLiteral("NO"));
    const QCommandLineOption registryOption(QStringLiteral("registry"),
                                            QStringLiteral("在帐套登记库上执行"));
    const QCommandLineOption toOption(QStringLiteral("to"),
                                      QStringLiteral("备份文件"),
                                      QStringLiteral("FILE"));
    const QCommandLineOption fromOption(QStringLiteral("from"),
                                        QStringLiteral("要恢复的备份文件"),
                                        QStringLiteral("FILE"));
    const QCommandLineOption nameOption(QStringLiteral("name"),
                                        QStringLiteral("恢复的帐套的名称"),
                                        QStringLiteral("NAME"));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("发布的客户端版本"),
                                           QStringLiteral("TEXT"));
    parser.addOptions({versionOption,
                       toOption,
                       fromOption,
                       nameOption,
                       dataOption,
                       demoOption,
                       postgresOption,
                       listenOption,
                       portOption,
                       verboseOption,
                       timeoutOption,
                       maxConnectionsOption,
                       idleTransactionOption,
                       keepAliveOption,
                       maxReplyOption,
                       accountOption,
                       registryOption});
    // An unknown option or an option without its value is reported, and the process exits with 2.
    if (!parser.parse(arguments)) {
        err() << parser.errorText() << '\n';
        return usage();
    }
    // Every command needs --data, so it is checked once here, before the command is dispatched.
    if (!parser.isSet(dataOption)) {
        err() << "缺少 --data DIR\n";
        return usage();
    }
    const DataFolder folder(parser.value(dataOption));

    if (command == u"init")
        return init(folder, parser.isSet(demoOption), parser.value(postgresOption));
    if (command == u"serve") {
        bool ok = false;
        // toInt sets ok to false for text that is not a whole number. A number outside 0 to 65535,
        // such as 70000, is rejected as well.
        const int port = parser.value(portOption).toInt(&ok);
        if (!ok || port < 0 || port > 65535) {
            err() << "无效的端口：" << parser.value(portOption) << '\n';
            return usage();
        }
        Server::Options options;
        options.verbose = parser.isSet(verboseOption);
        // The request timeout and the idle-transaction timeout accept 0, which means no limit.
        // Negative values and non-numbers are rejected.
        options.requestTimeoutSeconds = parser.value(timeoutOption).toInt(&ok);
        if (!ok || options.requestTimeoutSeconds < 0) {
            err() << "无效的请求时限：" << parser.value(timeoutOption) << '\n';
            return usage();
        }
        // At least one connection must be allowed, so 0 is rejected here even though it is
        // accepted for the timeouts.
        options.maxConnections = parser.value(maxConnectionsOption).toInt(&ok);
        if (!ok || options.maxConnections < 1) {
            err() << "无效的连接数上限：" << parser.value(maxConnectionsOption) << '\n';
            return usage();
        }
        options.idleTransactionSeconds = parser.value(idleTransactionOption).toInt(&ok);
        if (!ok || options.idleTransactionSeconds < 0) {
            err() << "无效的事务空闲时限：" << parser.value(idleTransactionOption) << '\n';
            return usage();
        }
        // The system takes at most 32767 seconds before the first probe.
        options.keepAliveSeconds = parser.value(keepAliveOption).toInt(&ok);
        if (!ok || options.keepAliveSeconds < 1 || options.keepAliveSeconds > 32767) {
            err() << "无效的探测间隔（1 到 32767 秒）：" << parser.value(keepAliveOption) << '\n';
            return usage();
        }
        // The value is in megabytes and may range from 1 to the default. For example, 16 becomes
        // 16 << 20 = 16777216 bytes.
        const int replyMegabytes = parser.value(maxReplyOption).toInt(&ok);
        if (!ok || replyMegabytes < 1 || replyMegabytes > (Server::DefaultMaxReplyBytes >> 20)) {
            err() << "无效的回复上限（1 到 " << (Server::DefaultMaxReplyBytes >> 20) << " MB）："
                  << parser.value(maxReplyOption) << '\n';
            return usage();
        }
        // The value is widened to qint64 before the shift, so the byte count is computed in 64
        // bits rather than int.
        options.maxReplyBytes = qint64(replyMegabytes) << 20;
        return serve(folder, parser.value(listenOption), port, options);
    }
    if (command == u"sql") {
        const QStringList rest = parser.positionalArguments();
        // The statement must be exactly one positional argument. Exactly one of --account and
        // --registry must be set: when both are set or neither is, isSet returns the same value
        // for each and the usage text is shown.
        if (rest.size() != 1 || parser.isSet(accountOption) == parser.isSet(registryOption))
            return usage();
        const int code = runSqlCommand(folder,
                                       parser.value(accountOption),
                                       parser.isSet(registryOption),
                                       rest.first(),
                                       out(),
                                       err());
        // Both streams are flushed so that everything the command wrote is written out before main
        // returns its code.
        out().flush();
        err().flush();
        return code;
    }
    if (command == u"check") {
        // check takes no positional arguments and needs --account.
        if (!parser.positionalArguments().isEmpty() || !parser.isSet(accountOption))
            return usage();
        const int code = runCheckCommand(folder, parser.value(accountOption), out(), err());
        out().flush();
        err().flush();
        return code;
    }
    if (command == u"backup") {
        // backup needs both the account and the target file, and takes no positional arguments.
        if (!parser.positionalArguments().isEmpty() || !parser.isSet(accountOption)
            || !parser.isSet(toOption))
            return usage();
        return AccountBackup::runBackupCommand(folder,
                                               parser.value(accountOption),
                                               parser.value(toOption),
                                               out(),
                                               err());
    }
    if (command == u"restore") {
        // restore needs --from and --account. --name and --postgres are optional and are passed
        // through as empty strings when they are not given.
        if (!parser.positionalArguments().isEmpty() || !parser.isSet(accountOption)
            || !parser.isSet(fromOption))
            return usage();
        return AccountBackup::runRestoreCommand(folder,
                                                parser.value(fromOption),
                                                parser.value(accountOption),
                                                parser.value(nameOption),
                                                parser.value(postgresOption),
                                                out(),
                                                err());
    }
    if (command == u"publish-client") {
        // The single positional argument is the file to publish; --version is passed through even
        // when it is not set.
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
    // An unknown command word falls through to the usage text and exit code 2.
    return usage();
}
