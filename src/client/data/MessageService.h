#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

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
        QString kind;    // "插入" / "修改" / "删除"
        QString message; // the server's
        QStringList oldValues;
        QStringList newValues;
    };

    virtual ~MessageService() = default;

    // Shows the message and returns the button chosen.
    virtual Button show(const Message &message) = 0;
    virtual void updateError(const UpdateError &error) = 0;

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
    void updateError(const UpdateError &error) override;

    QVector<Message> messages;
    QVector<UpdateError> updateErrors;
    QVector<Button> answers;

    QStringList texts() const;
    void clear();
};
