/*
 * Sends every message through one process-wide pointer. instance() returns the installed service,
 * or else a function-local static RecordingMessageService created on first use. The convenience
 * methods build a Message with an icon and buttons and pass it to the virtual show(). The
 * recording service keeps each message together with the answer it gave.
 */
#include "client/data/MessageService.h"

namespace {
RecordingMessageService &fallback()
{
    static RecordingMessageService service;
    return service;
}
MessageService *installed = nullptr;
} // namespace

MessageService &MessageService::instance()
{
    return installed ? *installed : fallback();
}

void MessageService::install(MessageService *service)
{
    // A plain pointer with no locking; the caller must keep the service alive while it is
    // installed.
    installed = service;
}

MessageService::Button MessageService::information(const QString &text, const QString &caption)
{
    return show({text, caption, Icon::Information, {Button::Ok}});
}

MessageService::Button MessageService::warning(const QString &text, const QString &caption)
{
    return show({text, caption, Icon::Warning, {Button::Ok}});
}

MessageService::Button MessageService::error(const QString &text, const QString &caption)
{
    return show({text, caption, Icon::Error, {Button::Ok}});
}

MessageService::Button MessageService::question(const QString &text,
                                                const QString &caption,
                                                QVector<Button> buttons,
                                                Button defaultButton)
{
    // The default button goes first: it is the one Enter presses.
    buttons.removeOne(defaultButton);
    // A default missing from buttons is still added. Example: {Yes, No, Cancel} with default No
    // becomes {No, Yes, Cancel}.
    buttons.prepend(defaultButton);
    return show({text, caption, Icon::Question, buttons});
}

MessageService::Button RecordingMessageService::show(const Message &message)
{
    Message shown = message;
    // Queued answers are used in order, one per message, whether or not that button was offered.
    if (!answers.isEmpty())
        shown.answer = answers.takeFirst();
    else
        shown.answer = message.buttons.isEmpty() ? Button::Ok : message.buttons.first();
    messages.append(shown);
    return shown.answer;
}

ReconcileAction RecordingMessageService::updateError(UpdateError &error)
{
    // The copy is taken before the handler runs. Corrections the handler writes into error reach
    // the caller but not the recorded copy.
    updateErrors.append(error);
    return answerUpdateError ? answerUpdateError(error) : ReconcileAction::Skip;
}

QStringList RecordingMessageService::texts() const
{
    QStringList result;
    for (const Message &m : messages)
        result << m.text;
    return result;
}

void RecordingMessageService::clear()
{
    messages.clear();
    updateErrors.clear();
    answers.clear();
    // Resets the answer queue and handler too, so each test starts from the default answers.
    answerUpdateError = nullptr;
}
