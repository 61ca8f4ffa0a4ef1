/*
 * Builds the provider catalog from two built-in texts: a tab-separated table of named providers
 * and a statements file split into named sections. Names are keyed in lower case, so every lookup
 * ignores case. find tries the named providers first. Failing that, it treats "p" + T as account
 * table T when an account database is given.
 */
#include "server/ProviderCatalog.h"

#include "server/DataFolder.h"
#include "server/store/Database.h"

#include <QStringList>

// A line beginning "== " starts a section named by the rest of the line; lines beginning "--" are
// dropped; other lines join the current section. Lines before the first header are discarded,
// because the name is still empty. For example, "== pFoo\n-- note\nselect 1" gives {"pfoo":
// "select 1"}. A repeated name keeps the later section.
QHash<QString, QString> ProviderCatalog::readStatements(const QString &text)
{
    QHash<QString, QString> statements;
    QString name;
    QStringList lines;
    const auto keep = [&] {
        if (!name.isEmpty())
            statements.insert(name.toLower(), lines.join(QLatin1Char('\n')).trimmed());
        lines.clear();
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(u"== ")) {
            keep();
            name = line.mid(3).trimmed();
        } else if (!line.startsWith(u"--")) {
            lines << line;
        }
    }
    // This stores the last section, which no later header would close.
    keep();
    return statements;
}

ProviderCatalog::ProviderCatalog()
    : m_statements(readStatements(SchemaResources::providerStatements()))
{
    const QStringList lines = SchemaResources::providers().split(QLatin1Char('\n'));
    // Rows with fewer than three cells or an empty name are skipped. A target of "registry" in any
    // case means the registry; any other value means the account set. A repeated name keeps the
    // later row.
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        if (cells.size() < 3 || cells.at(0).trimmed().isEmpty())
            continue;
        Provider provider;
        provider.name = cells.at(0).trimmed();
        provider.table = cells.at(1).trimmed();
        provider.target = cells.at(2).trimmed().compare(u"registry", Qt::CaseInsensitive) == 0
                              ? Target::Registry
                              : Target::Account;
        provider.statement = m_statements.value(provider.name.toLower());
        m_named.insert(provider.name.toLower(), provider);
    }
}

std::optional<ProviderCatalog::Provider> ProviderCatalog::named(const QString &name) const
{
    const auto found = m_named.constFind(name.toLower());
    if (found == m_named.constEnd())
        return std::nullopt;
    return found.value();
}

std::optional<ProviderCatalog::Provider> ProviderCatalog::find(const QString &name,
                                                               Database *account) const
{
    if (auto provider = named(name))
        return provider;
    // The fallback needs at least two characters beginning with p or P. For example, "pGoods"
    // looks up table "Goods", and the provider takes the table name as the database spells it.
    if (!account || name.size() < 2 || (name.at(0) != u'p' && name.at(0) != u'P'))
        return std::nullopt;
    const TableInfo *table = account->table(name.mid(1));
    if (!table)
        return std::nullopt;
    Provider provider;
    provider.name = name;
    provider.target = Target::Account;
    provider.table = table->name;
    // The statement is looked up by the full provider name in lower case and stays empty when
    // there is no section for it.
    provider.statement = m_statements.value(name.toLower());
    return provider;
}
