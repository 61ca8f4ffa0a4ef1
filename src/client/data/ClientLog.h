#pragma once

#include <QLoggingCategory>
#include <QString>

// The client's own messages: what went wrong where the user is not told
// (a statement OpenSQL swallows, for one).
Q_DECLARE_LOGGING_CATEGORY(lcClient)

// The client's log file in the program folder. Until the shell installs it,
// the client's messages go wherever Qt's other messages go; once installed,
// each message of the client's categories ("qingsong.client…") is one
// line of the file, with its time and kind, and other messages go on as
// before.
class ClientLog
{
public:
    static QString FileName(const QString &programFolder); // qingsong-client.log there

    // Appends to the log file of programFolder from now on; false when it
    // cannot be opened for writing (then nothing changes).
    static bool Install(const QString &programFolder);
    // Back to Qt's handling; the file is closed.
    static void Uninstall();
    // The file being written, empty when none is installed.
    static QString CurrentFile();
};
