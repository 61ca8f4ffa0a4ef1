#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

// Every modal window goes through here. On the desktop showModal runs the
// dialog's own loop; in a scripted run (tests, headless checks) nothing
// blocks: the dialog is shown, handed to the next scripted handler, which
// fills it in and accepts or rejects it, and its result comes back as exec()'s
// would.
class ModalService
{
public:
    // Fills in the dialog and closes it (accept, reject, done, a button
    // click); returns the result the caller is to see.
    using Handler = std::function<int(QDialog *dialog)>;

    // dialog->exec() on the desktop; the next handler when scripted.
    static int showModal(QDialog *dialog);

    // Scripted mode: dialogs no longer block. A dialog that arrives with no
    // handler queued is rejected and its name recorded in unexpected().
    static void setScripted(bool scripted);
    static bool isScripted();
    // Queues a handler and switches to scripted mode.
    static void script(Handler handler);
    static int pending();
    // Object names (the window title when there is none) of the dialogs
    // shown while scripted, in order; and of those no handler was queued for.
    static QStringList shown();
    static QStringList unexpected();
    // Empties the queue and both lists; the mode stays.
    static void reset();
};
