#pragma once

#include <QString>
#include <memory>
#include <optional>

class Database;
class DataFolder;

// Where an account set keeps its data: the SQLite file VxData.mdb in its
// folder, or the PostgreSQL database its folder's store descriptor names
// (Store.ini: the kind and the connection, never a password; the cluster
// lets the server in by trust or peer authentication or ~/.pgpass).
namespace AccountStore {

struct Descriptor
{
    QString kind; // "postgres"
    QString host; // a name, an address or a socket folder
    QString port;
    QString database;
    QString user;

    // The libpq connection string.
    QString conninfo() const;
};

inline constexpr char DescriptorFile[] = "Store.ini";
inline constexpr char PostgresKind[] = "postgres";

// From a libpq connection string; throws ServerError for one that cannot be
// read, names no database, or carries a password.
Descriptor fromConninfo(const QString &conninfo);

// The descriptor in an account folder; none: the account set is its SQLite
// file. Throws ServerError for a descriptor that cannot be used.
std::optional<Descriptor> read(const QString &accountFolder);
void write(const QString &accountFolder, const Descriptor &descriptor);

// The account set's database, opened; throws ServerError when it cannot be.
std::unique_ptr<Database> open(const DataFolder &folder, const QString &accountNo);

} // namespace AccountStore
