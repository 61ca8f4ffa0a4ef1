/*
 * Runs one action's work and turns a DataError from it into a logged warning plus an error
 * message, captioned with the given caption or a default; other exceptions propagate.
 */
#include "client/data/FailureReport.h"

#include "client/data/ClientLog.h"
#include "client/data/DataConnection.h"
#include "client/data/MessageService.h"

bool ReportFailures(const std::function<void()> &work, const QString &caption)
{
    try {
        work();
        return true;
    } catch (const DataError &error) {
        qCWarning(lcClient) << "request failed:" << error.message();
        MessageService::instance().error(error.message(),
                                         caption.isEmpty() ? QStringLiteral("错误") : caption);
        return false;
    }
}
