/*
 * Routes every modal dialog either to its own exec() loop or, in scripted mode, to a queue of
 * handlers that answer dialogs in the order they appear. All mode, queue and record state lives in
 * one function-local static shared by every call. In scripted mode showModal records the dialog's
 * name, shows it, passes it to the next handler and closes it with the handler's result if it is
 * still open. A dialog that arrives with an empty queue is recorded as unexpected and rejected.
 */
#include "client/ui/ModalService.h"

#include <QDialog>
#include <QPointer>
#include <QQueue>

namespace {

struct ScriptState
{
    bool scripted = false;
    QQueue<ModalService::Handler> handlers;
    QStringList shown;
    QStringList unexpected;
};

ScriptState &state()
{
    static ScriptState s;
    return s;
}

// Falls back to the window title when the dialog has no object name.
QString nameOf(const QDialog *dialog)
{
    return dialog->objectName().isEmpty() ? dialog->windowTitle() : dialog->objectName();
}

} // namespace

int ModalService::showModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    ScriptState &s = state();
    if (!s.scripted)
        return dialog->exec();

    // Watches for the dialog being deleted by the handler or by a close it triggers.
    QPointer<QDialog> guard(dialog);
    const QString name = nameOf(dialog);
    s.shown << name;
    // Presets Rejected so a dialog that is closed without an explicit result reads as rejected.
    dialog->setResult(QDialog::Rejected);
    dialog->show(); // the dialog's show handling runs as it would under exec()
    if (s.handlers.isEmpty()) {
        s.unexpected << name;
        if (guard)
            guard->done(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // Taken before the call: a handler may itself open a dialog that the
    // next handler answers.
    const Handler handler = s.handlers.dequeue();
    const int result = handler(dialog);
    // Closes the dialog only if the handler left it open, so a handler that has already called
    // accept or reject is not overridden.
    if (guard && guard->isVisible())
        guard->done(result);
    return result;
}

void ModalService::setScripted(bool scripted)
{
    state().scripted = scripted;
}

bool ModalService::isScripted()
{
    return state().scripted;
}

void ModalService::script(Handler handler)
{
    state().scripted = true;
    state().handlers.enqueue(std::move(handler));
}

int ModalService::pending()
{
    return int(state().handlers.size());
}

QStringList ModalService::shown()
{
    return state().shown;
}

QStringList ModalService::unexpected()
{
    return state().unexpected;
}

void ModalService::reset()
{
    ScriptState &s = state();
    s.handlers.clear();
    s.shown.clear();
    s.unexpected.clear();
}
