#pragma once

#include <QString>
#include <QStringList>

// The server's data folder: the registry of account sets, the empty template
// account set copied for each new one, one folder per account set, and the
// backups.
class DataFolder
{
public:
    explicit DataFolder(const QString &root);

    QString root() const { return m_root; }
    QString registryPath() const;
    QString templatePath() const;
    QString backupFolder() const;
    QString accountFolder(const QString &accountNo) const;
    QString accountPath(const QString &accountNo) const;

    // An account-set number names a folder: letters, digits, "_" and "-" only.
    static bool isValidAccountNo(const QString &accountNo);

    // Creates what is missing and keeps what is there. With demo, also the
    // demonstration account set "001". With a PostgreSQL connection string,
    // account set "001" (the demonstration, or else an empty one) is placed
    // in that database, which must be empty. Returns what it did, one line
    // each. Throws ServerError.
    QStringList initialize(bool demo, const QString &postgres = QString()) const;

    static constexpr char DemoAccountNo[] = "001";

private:
    void createDatabase(const QString &path,
                        const QStringList &scripts,
                        const QString &copyFrom = QString()) const;

    QString m_root;
};

// The SQL scripts and tables built into the server.
namespace SchemaResources {
QString accountSchema();
QString registrySchema();
QString templateSeed();
QString demoData();
QString providers();
QString providerStatements();
} // namespace SchemaResources
