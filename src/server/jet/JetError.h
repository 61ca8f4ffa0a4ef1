#pragma once

#include "server/store/Database.h"

// A statement the engine cannot read or that Jet would refuse. The message
// names the problem and where in the statement it is (1-based character).
class JetError : public ServerError
{
public:
    JetError(const QString &problem, qsizetype position)
        : ServerError(position >= 0
                          ? QStringLiteral("%1（第 %2 个字符处）").arg(problem).arg(position + 1)
                          : problem)
        , m_position(position)
    {}
    qsizetype position() const { return m_position; }

private:
    qsizetype m_position;
};
