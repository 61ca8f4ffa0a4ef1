// Opening a 10,000-row table and applying a 1,000-row insert change log
// through the server, beside the same work done directly on the store (the
// SQL the server runs for the open, the inserts in one transaction), on
// SQLite, PostgreSQL or both (--store). Prints the figures and their ratios;
// it never fails on time.
#include "BenchAccount.h"
#include "common/Protocol.h"
#include "common/SqlText.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QVariant>
#include <cstdio>
#include <sqlite3.h>

using namespace Protocol;

namespace {

// Rows that fill writes into B_Rows. Both the server read and the direct read expect this count.
constexpr int tableRows = 10000;
// Rows per insert round. Round r uses IDs r·1000+1 to r·1000+1000, so distinct rounds never reuse
// an ID in B_Insert or B_Direct.
constexpr int insertRows = 1000;
// Each printed figure is the median of this many rounds.
constexpr int rounds = 7;

// All three tables get the same ten columns, with NOCASE on the text columns. The server's inserts
// and the direct inserts therefore write into tables of one shape.
QString createTable(const char *name)
{
    return QStringLiteral(
               "create table %1 (ID INTEGER NOT NULL PRIMARY KEY, BH VARCHAR(20) COLLATE NOCASE, "
               "MC VARCHAR(50) COLLATE NOCASE, GG VARCHAR(30) COLLATE NOCASE, DW VARCHAR(10) "
               "COLLATE NOCASE, JJ FLOAT, SJ FLOAT, RQ DATETIME, ZT BIT, BZ VARCHAR(100) COLLATE "
               "NOCASE)")
        .arg(QLatin1String(name));
}

// Creates the three tables but fills only B_Rows. It uses one transaction and one prepared
// statement reused for every row. B_Insert and B_Direct start empty for the insert rounds.
void fill(sqlite3 *db)
{
    for (const char *name : {"B_Rows", "B_Insert", "B_Direct"})
        sqlite3_exec(db, createTable(name).toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "insert into B_Rows values (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (int i = 1; i <= tableRows; ++i) {
        // Example: i = 42 gives BH HP000042 and MC 商品名称第42号.
        const QByteArray bh = QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        const QByteArray mc = QStringLiteral("商品名称第%1号").arg(i).toUtf8();
        sqlite3_bind_int(insert, 1, i);
        // SQLITE_TRANSIENT makes SQLite copy bh and mc, which are destroyed at the end of each
        // iteration. The string literals below live for the whole program, so they are bound with
        // SQLITE_STATIC.
        sqlite3_bind_text(insert, 2, bh.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, mc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, "500ml*12", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "箱", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 6, 10.5 + i % 100);
        sqlite3_bind_double(insert, 7, 15.8 + i % 100);
        sqlite3_bind_double(insert, 8, 46023 + i % 365);
        // ZT is -1 when i is divisible by 7 and 0 otherwise.
        sqlite3_bind_int(insert, 9, (i % 7) ? 0 : -1);
        sqlite3_bind_text(insert, 10, "备注", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        // Resetting lets the same prepared statement run again with the next row's bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void directInsert(Bench::Direct &direct, int round)
{
    QStringList columns;
    for (const char *name : {"ID", "BH", "MC", "GG", "DW", "JJ", "SJ", "RQ", "ZT", "BZ"})
        columns << SqlText::quoteIdentifier(QLatin1String(name));
    // Because it is static, the text is built on the first call only and reused for every later
    // round and every store.
    static const QString insert = QStringLiteral("insert into %1 (%2) values (?,?,?,?,?,?,?,?,?,?)")
                                      .arg(SqlText::quoteIdentifier(QStringLiteral("B_Direct")),
                                           columns.join(QLatin1Char(',')));
    // All 1,000 inserts share one explicit transaction, so only the commit waits on the store
    // rather than every single insert.
    direct.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < insertRows; ++i) {
        const int id = round * insertRows + i + 1;
        direct.query(insert,
                     {id,
                      QStringLiteral("N%1").arg(id),
                      QStringLiteral("新商品%1").arg(id),
                      QStringLiteral("1kg"),
                      QStringLiteral("袋"),
                      3.5,
                      4.8,
                      46100.0,
                      0,
                      QStringLiteral("批量")});
    }
    direct.exec(QStringLiteral("COMMIT"));
}

// Opens pB_Rows with 2,000-row packets, then fetches with the cursor from the open until a reply
// reports Eof. It also stops when a call fails.
void serverRead(WireClient &client)
{
    QCborMap args;
    args.insert(Key::Provider, QStringLiteral("pB_Rows"));
    args.insert(Key::PacketSize, 2000);
    WireClient::Reply reply = client.call(Op::Open, args);
    // The open's reply already carries the first packet, and those rows count toward the total.
    qint64 rows = reply.result.toMap().value(Key::Rows).toArray().size();
    QCborValue cursor = reply.result.toMap().value(Key::Cursor);
    // A failed reply also ends the loop. The count check below then prints that reply's error.
    while (reply.ok && !reply.result.toMap().value(Key::Eof).toBool()) {
        QCborMap more;
        more.insert(Key::Cursor, cursor);
        more.insert(Key::PacketSize, 2000);
        reply = client.call(Op::Fetch, more);
        rows += reply.result.toMap().value(Key::Rows).toArray().size();
    }
    if (rows != tableRows)
        std::fprintf(stderr,
                     "server read saw %lld rows: %s\n",
                     static_cast<long long>(rows),
                     qPrintable(reply.error));
}

void serverInsert(WireClient &client, int round)
{
    QCborArray fields;
    for (const char *name : {"ID", "BH", "MC", "GG", "DW", "JJ", "SJ", "RQ", "ZT", "BZ"}) {
        QCborMap field;
        field.insert(Key::Name, QString::fromLatin1(name));
        field.insert(Key::Update, true);
        // Every field is marked Update, and only ID is marked Where.
        field.insert(Key::Where, QLatin1StringView(name) == QLatin1StringView("ID"));
        fields.append(field);
    }
    QCborArray records;
    for (int i = 0; i < insertRows; ++i) {
        const int id = round * insertRows + i + 1;
        QCborMap values;
        values.insert(QStringLiteral("ID"), id);
        values.insert(QStringLiteral("BH"), QStringLiteral("N%1").arg(id));
        values.insert(QStringLiteral("MC"), QStringLiteral("新商品%1").arg(id));
        values.insert(QStringLiteral("GG"), QStringLiteral("1kg"));
        values.insert(QStringLiteral("DW"), QStringLiteral("袋"));
        values.insert(QStringLiteral("JJ"), 3.5);
        values.insert(QStringLiteral("SJ"), 4.8);
        // The direct insert binds RQ as a plain double. Here the same value is sent under CBOR tag
        // 39001.
        values.insert(QStringLiteral("RQ"), QCborValue(QCborTag(39001), 46100.0));
        values.insert(QStringLiteral("ZT"), false);
        values.insert(QStringLiteral("BZ"), QStringLiteral("批量"));
        QCborMap record;
        record.insert(Key::Kind, QStringLiteral("insert"));
        record.insert(Key::New, values);
        records.append(record);
    }
    QCborMap args;
    args.insert(Key::Provider, QStringLiteral("pB_Insert"));
    args.insert(Key::MaxErrors, 0);
    args.insert(Key::Fields, fields);
    args.insert(Key::Records, records);
    const WireClient::Reply reply = client.call(Op::Apply, args);
    // A failed call or a nonzero ErrorCount is only reported. The round's time still counts toward
    // the median.
    if (!reply.ok || reply.result.toMap().value(Key::ErrorCount).toInteger() != 0)
        std::fprintf(stderr, "apply failed: %s\n", qPrintable(reply.error));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The lambda runs once for each store. It returns false when the login fails and true after
    // printing both lines.
    const int status = Bench::forEachStore(
        argc, argv, Bench::Account::Content::Demo, fill, [&](Bench::Account &account) {
            auto client = account.connect();
            if (!client) {
                std::fprintf(stderr, "could not log in\n");
                return false;
            }
            // The server's translation of the statement, so the direct read runs the SQL the
            // server would run for the open.
            const QString read = account.translate(QStringLiteral("select * from B_Rows"));
            Bench::Direct &direct = account.direct();
            // The order is direct read, server read, direct insert, then server insert. The two
            // insert series write into different tables, so their equal IDs never clash.
            const double readDirect = Bench::medianMs(rounds, [&](int) {
                const int rows = direct.query(read);
                if (rows != tableRows)
                    std::fprintf(stderr, "direct read saw %d rows\n", rows);
            });
            const double readServer = Bench::medianMs(rounds, [&](int) { serverRead(*client); });
            const double writeDirect = Bench::medianMs(rounds,
                                                       [&](int r) { directInsert(direct, r); });
            const double writeServer = Bench::medianMs(rounds,
                                                       [&](int r) { serverInsert(*client, r); });
            // A ratio above 1 means the server took longer than the store directly.
            std::printf("%-10s open %d rows x 10 columns   server %8.2f ms   directly %8.2f ms   "
                        "ratio %5.2f\n",
                        account.name(),
                        tableRows,
                        readServer,
                        readDirect,
                        readServer / readDirect);
            std::printf("%-10s apply %d-row insert log     server %8.2f ms   directly %8.2f ms   "
                        "ratio %5.2f\n",
                        account.name(),
                        insertRows,
                        writeServer,
                        writeDirect,
                        writeServer / writeDirect);
            return true;
        });
    // A failing store stops main before the footnote is printed.
    if (status != 0)
        return status;
    std::printf("(median of %d rounds; the server figures include the client's encoding and the "
                "loopback; directly: the same SQL through SQLite's C API or libpq)\n",
                rounds);
    return 0;
}
