#pragma once

#include <QHash>
#include <QString>
#include <optional>

class Database;

// Which database and table a provider name stands for. Every account-set table
// T has the provider "p" + T; a few providers have names of their own, and the
// scratch providers only run the command text they are given.
class ProviderCatalog
{
public:
    enum class Target { Registry, Account };

    struct Provider
    {
        QString name;
        Target target = Target::Account;
        QString table; // empty: runs only command text
        // What it runs without command text; empty: "select * from" its table.
        QString statement;
    };

    // Loads the named providers built into the server.
    ProviderCatalog();

    // The provider of that name; account tables are looked up in the account
    // set's database (null before an account set is chosen). Nothing when the
    // name is unknown.
    std::optional<Provider> find(const QString &name, Database *account) const;

    // A named (not "p" + table) provider; nothing when there is none.
    std::optional<Provider> named(const QString &name) const;

    // The statements of provider_statements.sql, by lower-case provider name.
    static QHash<QString, QString> readStatements(const QString &text);

private:
    QHash<QString, Provider> m_named;     // by lower-case name
    QHash<QString, QString> m_statements; // by lower-case name
};
