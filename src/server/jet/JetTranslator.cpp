#include "server/jet/JetTranslator.h"

#include "server/jet/JetParser.h"
#include "server/jet/SqliteGenerator.h"
#include "server/store/Database.h"

namespace Jet {

Translator::Translator(Database &db)
    : m_db(db)
    , m_generation(db.schemaGeneration())
{}

std::shared_ptr<const Translation> Translator::translate(const QString &sql)
{
    if (m_generation != m_db.schemaGeneration()) {
        m_cache.clear();
        m_generation = m_db.schemaGeneration();
    }
    if (auto found = m_cache.value(sql))
        return found;
    Parser parser(sql);
    const Statement statement = parser.parseStatement();
    SqliteGenerator generator(m_db);
    auto translation = std::make_shared<const Translation>(generator.generate(statement));
    if (m_cache.size() >= CacheLimit)
        m_cache.clear();
    m_cache.insert(sql, translation);
    return translation;
}

} // namespace Jet
