#pragma once

#include <QString>
#include <stdexcept>

// A statement the engine cannot read or that Jet would refuse. The message
// names the problem and where in the statement it is (1-based character).
class JetError : public std::runtime_error
{
public:
    JetError(const QString &problem, qsizetype position)
        : JetError(position >= 0
                       ? QStringLiteral("%1（第 %2 个字符处）").arg(problem).arg(position + 1)
                       : problem,
                   position,
                   0)
    {}

    // What the client is told.
    QString message() const { return m_message; }
    qsizetype position() const { return m_position; }

private:
    JetError(const QString &message, qsizetype position, int)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_position(position)
    {}

    QString m_message;
    qsizetype m_position;
};
