#include "client/ui/ClientApplication.h"

#include "client/data/ClientLog.h"
#include "client/data/DataConnection.h"
#include "client/data/MessageService.h"
#include "client/ui/ChineseLocale.h"

#include <QLocale>

#include <clocale>
#include <exception>

namespace {

QByteArray savedLcAll;
bool hadLcAll = false;

// Programs the client starts (viewers, the browser) get the user's own.
void restoreEnvironment()
{
    if (hadLcAll)
        qputenv("LC_ALL", savedLcAll);
    else
        qunsetenv("LC_ALL");
}

} // namespace

// Qt takes the system locale from the environment once, while the
// application is made; the C library keeps the user's own locale (the
// Chinese one may not be installed on the machine).
int &ClientApplication::chineseSystemLocale(int &argc)
{
    std::setlocale(LC_ALL, "");
    hadLcAll = qEnvironmentVariableIsSet("LC_ALL");
    savedLcAll = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    return argc;
}

ClientApplication::ClientApplication(int &argc, char **argv)
    : QApplication(chineseSystemLocale(argc), argv)
{
    QLocale::system(); // read now, while the environment says Chinese
    restoreEnvironment();
    installChineseTranslations(*this);
}

bool ClientApplication::notify(QObject *receiver, QEvent *event)
{
    QString text;
    try {
        return QApplication::notify(receiver, event);
    } catch (const DataError &error) {
        text = error.message();
    } catch (const std::exception &error) {
        text = QStringLiteral("程序内部错误：%1").arg(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        text = QStringLiteral("程序内部错误：未知的异常");
    }
    qCWarning(lcClient) << "an event handler failed:" << text;
    MessageService::instance().error(text);
    return false;
}
