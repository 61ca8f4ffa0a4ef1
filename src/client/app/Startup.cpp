/*
 * Runs the client's start-up in a fixed order. It sets the program folder, installs the tooltip
 * style and shows the splash. The server-address, account-set and login dialogs then follow in
 * turn, and only when all are accepted is the main window created and shown and the event loop
 * run. Any refusal or exception along the way releases the data object and the splash and returns
 * 0. The TData object is registered with TGlobal for the whole run and unregistered before it is
 * destroyed, both on failure and after the event loop.
 */
#include "client/app/Startup.h"

#include "client/app/AccountSetDialog.h"
#include "client/app/Global.h"
#include "client/app/LoginDialog.h"
#include "client/app/ServerAddressDialog.h"
#include "client/app/SplashWindow.h"
#include "client/data/DataModule.h"
#include "client/ui/ModalService.h"
#include "common/ProductInfo.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QThread>

#include <exception>
#include <memory>

namespace {

// Hints appear at once (5 ms) and follow one another as fast.
class HintStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint,
                  const QStyleOption *option,
                  const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay || hint == SH_ToolTip_FallAsleepDelay)
            return 5;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool splashWaits()
{
    return qEnvironmentVariable("QINGSONG_NO_SPLASH") != u"1";
}

// A refusal: the dialog was cancelled or could not be used.
struct Refused
{};

} // namespace

int RunStartup(QApplication &app,
               const QString &programFolder,
               std::function<QWidget *()> createMainWindow)
{
    TGlobal &global = TGlobal::instance();
    global.setProgramFolder(programFolder);
    global.clearLogin();

    // The style is wrapped only once, so a second call does not stack proxies.
    if (!dynamic_cast<HintStyle *>(app.style()))
        app.setStyle(new HintStyle(app.style()->name()));

    auto splash = std::make_unique<TfrmStart>(false, programFolder);
    splash->show();
    // The forced repaint and event processing draw the splash before the blocking wait and
    // dialogs.
    splash->repaint();
    QApplication::processEvents();
    // The environment variable set to "1" skips the 2.5 s wait.
    if (splashWaits())
        QThread::msleep(2500);

    std::unique_ptr<TData> data;
    QPointer<QWidget> mainWindow;
    try {
        data = std::make_unique<TData>(programFolder);
        global.setData(data.get());

        {
            TFrmSeverAdress address(programFolder);
            if (ModalService::showModal(&address) != QDialog::Accepted)
                throw Refused();
        }
        {
            TfrmZTLogin accounts(*data);
            // The account-set dialog is shown only if it reports a connection; otherwise start-up
            // is refused.
            if (!accounts.Connected() || ModalService::showModal(&accounts) != QDialog::Accepted)
                throw Refused();
        }
        if (global.TerminationRequested)
            throw Refused();
        {
            TfrmLogin login(*data);
            // The login dialog can refuse before it is shown, and a demo-data failure refuses even
            // after an accepted dialog.
            if (!login.Accepted())
                throw Refused();
            const int result = ModalService::showModal(&login);
            if (login.DemoDataFailed() || result != QDialog::Accepted)
                throw Refused();
        }

        splash->repaint();
        // A QPointer holds the main window, so if the window frees itself the pointer becomes
        // null.
        mainWindow = createMainWindow ? createMainWindow() : nullptr;
        if (!mainWindow)
            throw Refused();
        if (!mainWindow->isVisible())
            mainWindow->show();
    } catch (...) {
        // Every way out of the sequence ends the program without a word of its own.
        global.setData(nullptr);
        data.reset();
        splash.reset();
        return 0;
    }

    // The splash is destroyed before the event loop starts.
    splash.reset();
    QCoreApplication::setApplicationName(QString::fromUtf8(ProductInfo::DisplayName));
    const int result = app.exec();
    delete mainWindow.data(); // a main window that freed itself is gone already
    global.setData(nullptr);
    data.reset();
    return result;
}
