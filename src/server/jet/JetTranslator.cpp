/*
 * Parses a Jet statement, has the PostgreSQL or SQLite generator (picked by the schema's dialect)
 * write it, and caches the result by statement text. The cache is emptied when the schema's
 * generation changes or when a new entry would pass its count or byte limit.
 */
#include "server/jet/JetTranslator.h"

#include "server/jet/JetParser.h"
#include "server/jet/PostgresGenerator.h"
#include "server/jet/Schema.h"
#include "server/jet/SqliteGenerator.h"

namespace Jet {

namespace {

// About what one remembered translation takes: its texts, and room for the
// hash node, the shared pointer and the column list around them.
qsizetype bytesOf(const QString &sql, const Translation &t)
{
    // Example: a 100-character statement becoming 120 characters with two columns "a" and "b"
    // gives 100 + 120 + 17 + 17 = 254 characters, or 508 bytes plus 256.
    qsizetype characters = sql.size() + t.sql.size() + t.updateTable.size();
    for (const Translation::Column &c : t.columns)
        characters += c.name.size() + 16;
    return characters * qsizetype(sizeof(QChar)) + 256;
}

} // namespace

Translator::Translator(Schema &schema)
    : m_schema(schema)
    , m_generation(schema.schemaGeneration())
{}

std::shared_ptr<const Translation> Translator::translate(const QString &sql)
{
    // Checked before the lookup, so a translation made under an older schema is never returned.
    if (m_generation != m_schema.schemaGeneration()) {
        m_cache.clear();
        m_cacheBytes = 0;
        m_generation = m_schema.schemaGeneration();
    }
    if (auto found = m_cache.value(sql))
        return found;
    Parser parser(sql);
    const Statement statement = parser.parseStatement();
    std::unique_ptr<Generator> generator;
    if (m_schema.dialect() == Schema::Dialect::Postgres)
        generator = std::make_unique<PostgresGenerator>(m_schema);
    else
        generator = std::make_unique<SqliteGenerator>(m_schema);
    auto translation = std::make_shared<const Translation>(generator->generate(statement));
    const qsizetype bytes = bytesOf(sql, *translation);
    // Anything over 1 MiB (a sixteenth of CacheBytes) is returned uncached.
    if (bytes > CacheBytes / 16)
        return translation;
    // When full, every entry is dropped at once rather than evicted one by one.
    if (m_cache.size() >= CacheLimit || m_cacheBytes + bytes > CacheBytes) {
        m_cache.clear();
        m_cacheBytes = 0;
    }
    m_cache.insert(sql, translation);
    m_cacheBytes += bytes;
    return translation;
}

} // namespace Jet
