// What a server pays before each statement on a PostgreSQL account set to
// learn whether the tables changed (through it or another server): reading
// the count the event trigger keeps, beside reading the catalogue (the way
// left where no event trigger may be made), and a bare round trip. Needs the
// cluster of scripts/pg-cluster: QINGSONG_PG_CLUSTER=DIR. Prints figures;
// never fails on time.
#include "PostgresScratch.h"
#include "server/DataFolder.h"
#include "server/store/PostgresCopy.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/SqliteDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int statements = 2000;

// Microseconds per call.
template<typename Work>
double perCall(Work work)
{
    work(); // the first call asks how the schema is watched
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < statements; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1000.0 / statements;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PostgresScratch scratch(QStringLiteral("schemawatch"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(scratch.error()));
        return 1;
    }
    // An account set as the server makes one (the template's tables).
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    folder.initialize(false);
    {
        SqliteDatabase source(folder.templatePath());
        PostgresDatabase target(scratch.conninfo());
        PostgresCopy::fromSqlite(source, target);
    }
    std::printf("Per statement, %d statements, account set of the template's tables:\n", statements);
    for (const bool trigger : {true, false}) {
        scratch.exec(trigger ? QStringLiteral("ALTER EVENT TRIGGER jet_schema_changed ENABLE")
                             : QStringLiteral("ALTER EVENT TRIGGER jet_schema_changed DISABLE"));
        PostgresDatabase db(scratch.conninfo());
        const double outside = perCall([&] { db.schemaGeneration(); });
        db.begin();
        const double inside = perCall([&] { db.schemaGeneration(); });
        db.rollback();
        std::printf("  %-38s %8.1f us, %8.1f us inside a transaction\n",
                    trigger ? "count kept by the event trigger" : "catalogue (no event trigger)",
                    outside,
                    inside);
    }
    PostgresDatabase db(scratch.conninfo());
    const double roundTrip = perCall([&] { db.query(QStringLiteral("SELECT 1"))->next(); });
    std::printf("  %-38s %8.1f us\n", "a bare SELECT 1 (for comparison)", roundTrip);
    return 0;
}
