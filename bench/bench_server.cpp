// Opening a 10,000-row table and applying a 1,000-row insert change log
// through the server, beside the same work done directly on SQLite. Prints
// the figures and their ratios; it never fails on time.
#include "ServerFixture.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace Protocol;

namespace {

constexpr int tableRows = 10000;
constexpr int insertRows = 1000;
constexpr int rounds = 7;

const char *createTable
    = "create table B_Rows (ID INTEGER NOT NULL PRIMARY KEY, BH VARCHAR(20) COLLATE NOCASE, "
      "MC VARCHAR(50) COLLATE NOCASE, GG VARCHAR(30) COLLATE NOCASE, DW VARCHAR(10) COLLATE "
      "NOCASE, "
      "JJ FLOAT, SJ FLOAT, RQ DATETIME, ZT BIT, BZ VARCHAR(100) COLLATE NOCASE)";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

sqlite3 *openDirect(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 15000);
    return db;
}

void fill(sqlite3 *db)
{
    sqlite3_exec(db, createTable, nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "create table B_Insert as select * from B_Rows where 0",
                 nullptr,
                 nullptr,
                 nullptr);
    sqlite3_exec(db,
                 "create table B_Direct as select * from B_Rows where 0",
                 nullptr,
                 nullptr,
                 nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "insert into B_Rows values (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (int i = 1; i <= tableRows; ++i) {
        const QByteArray bh = QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        const QByteArray mc = QStringLiteral("商品名称第%1号").arg(i).toUtf8();
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, bh.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, mc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, "500ml*12", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "箱", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 6, 10.5 + i % 100);
        sqlite3_bind_double(insert, 7, 15.8 + i % 100);
        sqlite3_bind_double(insert, 8, 46023 + i % 365);
        sqlite3_bind_int(insert, 9, (i % 7) ? 0 : -1);
        sqlite3_bind_text(insert, 10, "备注", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

double directRead(sqlite3 *db)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "select * from B_Rows", -1, &statement, nullptr);
    const int columns = sqlite3_column_count(statement);
    qint64 rows = 0;
    QVariantList values;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        values.clear();
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                values << qlonglong(sqlite3_column_int64(statement, c));
                break;
            case SQLITE_FLOAT:
                values << sqlite3_column_double(statement, c);
                break;
            case SQLITE_TEXT:
                values << QString::fromUtf8(reinterpret_cast<const char *>(
                                                sqlite3_column_text(statement, c)),
                                            sqlite3_column_bytes(statement, c));
                break;
            default:
                values << QVariant();
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    if (rows != tableRows)
        std::fprintf(stderr, "direct read saw %lld rows\n", static_cast<long long>(rows));
    return timer.nsecsElapsed() / 1e6;
}

double serverRead(WireClient &client)
{
    QElapsedTimer timer;
    timer.start();
    QCborMap args;
    args.insert(Key::Provider, QStringLiteral("pB_Rows"));
    args.insert(Key::PacketSize, 2000);
    WireClient::Reply reply = client.call(Op::Open, args);
    qint64 rows = reply.result.toMap().value(Key::Rows).toArray().size();
    QCborValue cursor = reply.result.toMap().value(Key::Cursor);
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
    return timer.nsecsElapsed() / 1e6;
}

double directInsert(sqlite3 *db, int round)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "insert into B_Direct (ID,BH,MC,GG,DW,JJ,SJ,RQ,ZT,BZ) values (?,?,?,?,?,?,?,?,?,?)",
        -1,
        &insert,
        nullptr);
    for (int i = 0; i < insertRows; ++i) {
        const int id = round * insertRows + i + 1;
        const QByteArray bh = QStringLiteral("N%1").arg(id).toUtf8();
        const QByteArray mc = QStringLiteral("新商品%1").arg(id).toUtf8();
        sqlite3_bind_int(insert, 1, id);
        sqlite3_bind_text(insert, 2, bh.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, mc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, "1kg", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "袋", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 6, 3.5);
        sqlite3_bind_double(insert, 7, 4.8);
        sqlite3_bind_double(insert, 8, 46100);
        sqlite3_bind_int(insert, 9, 0);
        sqlite3_bind_text(insert, 10, "批量", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return timer.nsecsElapsed() / 1e6;
}

double serverInsert(WireClient &client, int round)
{
    QCborArray fields;
    for (const char *name : {"ID", "BH", "MC", "GG", "DW", "JJ", "SJ", "RQ", "ZT", "BZ"}) {
        QCborMap field;
        field.insert(Key::Name, QString::fromLatin1(name));
        field.insert(Key::Update, true);
        field.insert(Key::Where, QLatin1StringView(name) == QLatin1StringView("ID"));
        fields.append(field);
    }
    QElapsedTimer timer;
    timer.start();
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
    if (!reply.ok || reply.result.toMap().value(Key::ErrorCount).toInteger() != 0)
        std::fprintf(stderr, "apply failed: %s\n", qPrintable(reply.error));
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServerFixture server;
    QString error;
    // The tables are made before the server starts, so it sees them at once.
    const auto init = ServerFixture::run({QStringLiteral("init"),
                                          QStringLiteral("--data"),
                                          server.dataDir(),
                                          QStringLiteral("--demo")});
    if (init.exitCode != 0) {
        std::fprintf(stderr, "init failed: %s\n", qPrintable(init.err));
        return 1;
    }
    sqlite3 *db = openDirect(server.dataDir() + QStringLiteral("/001/VxData.mdb"));
    fill(db);
    if (!server.start(&error)) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(error));
        return 1;
    }
    auto client = server.connect(QStringLiteral("001"));
    if (!client) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }

    std::vector<double> direct, served, directWrites, servedWrites;
    for (int r = 0; r < rounds; ++r) {
        direct.push_back(directRead(db));
        served.push_back(serverRead(*client));
        directWrites.push_back(directInsert(db, r));
        servedWrites.push_back(serverInsert(*client, r));
    }
    sqlite3_close(db);

    const double readDirect = median(direct), readServer = median(served);
    const double writeDirect = median(directWrites), writeServer = median(servedWrites);
    std::printf("open %d rows x 10 columns   server %8.2f ms   sqlite %8.2f ms   ratio %5.2f\n",
                tableRows,
                readServer,
                readDirect,
                readServer / readDirect);
    std::printf("apply %d-row insert log     server %8.2f ms   sqlite %8.2f ms   ratio %5.2f\n",
                insertRows,
                writeServer,
                writeDirect,
                writeServer / writeDirect);
    std::printf("(median of %d rounds; the server figures include the client's encoding and the "
                "loopback)\n",
                rounds);
    return 0;
}
