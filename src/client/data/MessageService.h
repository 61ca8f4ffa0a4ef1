#pragma once

#include "client/data/ReconcileAction.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Everything the program says to the user goes through one service: the
// desktop shows real message boxes, tests and headless runs record what
// would have been shown and answer questions from a queue.
class MessageService
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore };

    struct Message
    {
        QString text;
        QString caption;
        Icon icon = Icon::None;
        QVector<Button> buttons;
        Button answer = Button::None;
    };

    // A record the server refused while applying a change log.
    struct UpdateError
    {
        QString dataSet;
        QString kind;          // "插入" / "修改" / "删除"
        QString message;       // the server's
        QStringList oldValues; // "NAME = value", one per field
        QStringList newValues;
        // Which of newValues the user may correct (the fields written back);
        // the dialog offers to correct only when one is.
        QVector<bool> correctable;
        // When the user chose Correct: the new values as corrected, text
        // only ("<Null>" for none), one per entry of newValues.
        QStringList corrected;
    };

    virtual ~MessageService() = default;

    // Shows the message and returns the button chosen.
    virtual Button show(const Message &message) = 0;
    // Shows the update-error dialog and returns the action the user chose
    // for the record; with Correct, error.corrected holds the values.
    virtual ReconcileAction updateError(UpdateError &error) = 0;

    Button information(const QString &text, const QString &caption = QStringLiteral("提示"));
    Button warning(const QString &text, const QString &caption = QStringLiteral("警告"));
    Button error(const QString &text, const QString &caption = QStringLiteral("错误"));
    Button question(const QString &text,
                    const QString &caption,
                    QVector<Button> buttons,
                    Button defaultButton);

    // The service in use; a recording one until the desktop installs its own.
    static MessageService &instance();
    static void install(MessageService *service); // not owned; null restores the recording one
};

// Records every message and answers from a queue (the default answer when the
// queue is empty is the first button). For tests and headless runs.
class RecordingMessageService : public MessageService
{
public:
    Button show(const Message &message) override;
    ReconcileAction updateError(UpdateError &error) override;

    QVector<Message> messages;
    QVector<UpdateError> updateErrors; // as they were shown
    QVector<Button> answers;
    // Answers the update-error dialogs (it may fill in corrected); Skip when unset.
    std::function<ReconcileAction(UpdateError &error)> answerUpdateError;

    QStringList texts() const;
    void clear();
};
