// qingsong-loadclient (LoadClient.h): the bill windows it fills in are drawn
// off screen.
#include "LoadClient.h"

#include <QApplication>

namespace {

// The off-screen platform says for every window it shows that it cannot size
// it to its contents; nothing to tell anyone.
QtMessageHandler standard = nullptr;

void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    standard(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    standard = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    return runLoadClient(QCoreApplication::arguments());
}
