#include "server/jet/JetTranslator.h"

#include "server/jet/JetParser.h"
#include "server/jet/Schema.h"
#include "server/jet/SqliteGenerator.h"

namespace Jet {

Translator::Translator(Schema &schema)
    : m_schema(schema)
    , m_generation(schema.schemaGeneration())
{}

std::shared_ptr<const Translation> Translator::translate(const QString &sql)
{
    if (m_generation != m_schema.schemaGeneration()) {
        m_cache.clear();
        m_generation = m_schema.schemaGeneration();
    }
    if (auto found = m_cache.value(sql))
        return found;
    Parser parser(sql);
    const Statement statement = parser.parseStatement();
    SqliteGenerator generator(m_schema);
    auto translation = std::make_shared<const Translation>(generator.generate(statement));
    if (m_cache.size() >= CacheLimit)
        m_cache.clear();
    m_cache.insert(sql, translation);
    return translation;
}

} // namespace Jet
