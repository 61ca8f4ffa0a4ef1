/*
 * Sends messages of the qingsong.client categories to a log file opened for appending, and passes
 * every other message to the handler that was active before. One process-wide state, guarded by a
 * mutex, holds the open file and the previous handler. Install and Uninstall swap the Qt message
 * handler while holding that lock.
 */
#include "client/data/ClientLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

Q_LOGGING_CATEGORY(lcClient, "qingsong.client")

namespace {

struct LogState
{
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QtMessageHandler previous = nullptr;
};

LogState &state()
{
    // A function-local static, built on first use, so the handler and the public functions share
    // one instance.
    static LogState instance;
    return instance;
}

const char *kindName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogState &log = state();
    // Any category whose name begins with "qingsong.client" counts as the client's, so
    // sub-categories are written too.
    const bool ours = context.category
                      && QByteArrayView(context.category).startsWith("qingsong.client");
    {
        QMutexLocker lock(&log.mutex);
        if (ours && log.file) {
            QString text = message;
            // Newlines become spaces so that each message stays on one line of the file.
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString line = QDateTime::currentDateTime().toString(
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                 + QLatin1Char(' ') + QLatin1String(kindName(type))
                                 + QLatin1Char(' ') + QLatin1String(context.category)
                                 + QStringLiteral(": ") + text + QLatin1Char('\n');
            log.file->write(line.toUtf8());
            // Flushed after every line so that each message reaches the file as it is logged.
            log.file->flush();
            return;
        }
    }
    // Messages not written to the file, including the client's own when no file is open, go to the
    // previous handler if there is one, outside the lock.
    if (log.previous)
        log.previous(type, context, message);
}

} // namespace

QString ClientLog::FileName(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("qingsong-client.log"));
}

bool ClientLog::Install(const QString &programFolder)
{
    auto file = std::make_unique<QFile>(FileName(programFolder));
    // The file is opened before the shared state is touched, so a failure returns with nothing
    // changed.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    LogState &log = state();
    QMutexLocker lock(&log.mutex);
    // A second Install only swaps the file. The handler is installed once, so previous never ends
    // up pointing at writeMessage itself.
    const bool installed = bool(log.file);
    log.file = std::move(file);
    if (!installed)
        log.previous = qInstallMessageHandler(writeMessage);
    return true;
}

void ClientLog::Uninstall()
{
    LogState &log = state();
    QMutexLocker lock(&log.mutex);
    if (!log.file)
        return;
    // Restores the handler saved by Install and closes the file by releasing it.
    qInstallMessageHandler(log.previous);
    log.previous = nullptr;
    log.file.reset();
}

QString ClientLog::CurrentFile()
{
    LogState &log = state();
    QMutexLocker lock(&log.mutex);
    return log.file ? log.file->fileName() : QString();
}
