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

    // What the remembered translations may hold, in count and in bytes (the
    // statements and what they became). A statement larger than a sixteenth
    // of the bytes is translated each time it comes rather than remembered:
    // a session sending many long statements keeps no more than this.
    static constexpr int CacheLimit = 4000;
    static constexpr qsizetype CacheBytes = 16 * 1024 * 1024;

    // The stack a thread translating statements needs: every walk over the
    // tallest tree the parser accepts, and SQLite reading what the generator
    // wrote for it, fit in it twice over with AddressSanitizer's larger frames
    // (about 2 MB at most) and ten times over without (under 400 KB).
    static constexpr uint ThreadStackSize = 4 * 1024 * 1024;

    qsizetype cachedCount() const { return m_cache.size(); }
    qsizetype cachedBytes() const { return m_cacheBytes; }

private:
    Schema &m_schema;
    quint64 m_generation = 0;
    QHash<QString, std::shared_ptr<const Translation>> m_cache;
    qsizetype m_cacheBytes = 0;
};

} // namespace Jet
