#pragma once

#include "server/jet/Translation.h"

#include <QHash>
#include <QString>
#include <memory>

namespace Jet {

class Schema;

// Turns the client's Jet statements into statements for one database,
// remembering each translation by its text until the schema changes.
class Translator
{
public:
    explicit Translator(Schema &schema);

    // Throws JetError when the statement cannot be read or Jet would refuse it.
    std::shared_ptr<const Translation> translate(const QString &sql);

    static constexpr int CacheLimit = 4000;

private:
    Schema &m_schema;
    quint64 m_generation = 0;
    QHash<QString, std::shared_ptr<const Translation>> m_cache;
};

} // namespace Jet
