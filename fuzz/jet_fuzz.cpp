// Any text at all goes through the tokenizer, the parser and the generator
// against a real account-set schema. Refusals are fine; a crash, or generated
// SQL that SQLite cannot even read, is a fault.
#include "server/DataFolder.h"
#include "server/jet/JetError.h"
#include "server/jet/JetParser.h"
#include "server/jet/SqliteGenerator.h"
#include "server/store/SqliteDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

SqliteDatabase &schema()
{
    static QTemporaryDir dir;
    static std::unique_ptr<SqliteDatabase> db = [] {
        DataFolder folder(dir.path());
        folder.initialize(false);
        return std::make_unique<SqliteDatabase>(folder.templatePath());
    }();
    return *db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    SqliteDatabase &db = schema();
    QString generated;
    try {
        Jet::Parser parser(sql);
        const Jet::Statement statement = parser.parseStatement();
        Jet::SqliteGenerator generator(db);
        generated = generator.generate(statement).sql;
    } catch (const JetError &) {
        return 0; // refused with a message: what should happen to nonsense
    }
    try {
        db.returnsRows(generated);
    } catch (const ServerError &error) {
        if (error.message().contains(QStringLiteral("syntax error"))) {
            std::fprintf(stderr,
                         "generated SQL that SQLite cannot read:\n%s\nfrom:\n%s\n",
                         qPrintable(generated),
                         qPrintable(sql));
            std::abort();
        }
    }
    return 0;
}
