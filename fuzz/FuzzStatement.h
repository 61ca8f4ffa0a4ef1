#pragma once

// What the Jet fuzz target does with one input, shared with the test that
// replays the inputs it found (tests/server/jet/fuzzcases).
#include <QByteArray>
#include <QList>
#include <QString>
#include <sqlite3.h>

namespace FuzzStatement {

// The statement an input stands for. An input that starts with the byte 0x01
// describes a long statement in a few bytes, so that the fuzzer reaches long
// chains and deep nesting: the second byte times 20 is a count, and the rest
// is pieces split at the byte 0x02, every second piece repeated that many
// times ("select 1", "+1", "" is a chain; "select ", "(", "1", ")", "" is
// nesting). Any other input is the statement's text in UTF-8.
inline QString fromInput(const QByteArray &input)
{
    if (input.size() < 2 || input.at(0) != '\x01')
        return QString::fromUtf8(input);
    const int count = quint8(input.at(1)) * 20;
    const QList<QByteArray> pieces = input.mid(2).split('\x02');
    QString sql;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString piece = QString::fromUtf8(pieces.at(i));
        sql += i % 2 == 1 ? piece.repeated(count) : piece;
    }
    return sql;
}

namespace Detail {
// Cross joins and long loops are the time limit's business, not the fuzzer's.
inline int stopAfterSomeSteps(void *steps)
{
    return ++*static_cast<int *>(steps) > 2000;
}
} // namespace Detail

// Runs generated SQL for a bounded amount of work and up to 100 rows, inside
// a savepoint that is rolled back. Returns SQLite's message when it refused
// to prepare the statement, else an empty text.
inline QString runBriefly(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    int steps = 0;
    sqlite3_progress_handler(db, 1000, Detail::stopAfterSomeSteps, &steps);
    sqlite3_exec(db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
    for (int row = 0; row < 100 && sqlite3_step(statement) == SQLITE_ROW; ++row) {
    }
    sqlite3_finalize(statement);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_exec(db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
    return QString();
}

} // namespace FuzzStatement
