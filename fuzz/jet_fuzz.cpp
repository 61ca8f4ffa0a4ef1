// Any text at all goes through the translator (tokenizer, parser, generator)
// against the demo account set, and what it translates to runs on SQLite for a
// bounded amount of work, rolled back afterwards (FuzzStatement.h). Refusals
// are fine; a crash, an exception other than a refusal, or generated SQL that
// SQLite cannot even read, is a fault.
#include "FuzzStatement.h"
#include "server/DataFolder.h"
#include "server/jet/JetError.h"
#include "server/jet/JetTranslator.h"
#include "server/store/SqliteDatabase.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

SqliteDatabase &database()
{
    static QTemporaryDir dir;
    static std::unique_ptr<SqliteDatabase> db = [] {
        DataFolder folder(dir.path());
        folder.initialize(true);
        return std::make_unique<SqliteDatabase>(
            folder.accountPath(QString::fromLatin1(DataFolder::DemoAccountNo)));
    }();
    return *db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    SqliteDatabase &db = database();
    static Jet::Translator translator(db);
    const QString sql = FuzzStatement::fromInput(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    std::shared_ptr<const Jet::Translation> translation;
    try {
        translation = translator.translate(sql);
    } catch (const JetError &) {
        return 0; // refused with a message: what should happen to nonsense
    } catch (const ServerError &) {
        return 0; // the store could not describe a table
    }
    const QString refusal = FuzzStatement::runBriefly(db.handle(), translation->sql);
    if (refusal.contains(QStringLiteral("syntax error"))) {
        std::fprintf(stderr,
                     "generated SQL that SQLite cannot read:\n%s\nfrom:\n%s\n",
                     qPrintable(translation->sql),
                     qPrintable(sql));
        std::abort();
    }
    if (translation->changesSchema)
        db.forgetSchema();
    return 0;
}
