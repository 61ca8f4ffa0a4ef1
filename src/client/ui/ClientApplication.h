#pragma once

#include <QApplication>

// The client's application object. It speaks Chinese from the start: Qt's
// own dialogs are translated and the system locale Qt reports is the Chinese
// one (file dates, file types, calendars), whatever the environment says.
//
// Handlers report their own failures (see ReportFailures); an error that
// still escapes an event handler is caught here and shown through the
// message service, so the windows stay and the work goes on instead of the
// program ending.
class ClientApplication : public QApplication
{
    Q_OBJECT
public:
    ClientApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    static int &chineseSystemLocale(int &argc);
};
