/*
 * Fuzzing entry point: run takes one input and sends it through a server Session or through the
 * client's row reader, then aborts if any answer could not be read by a client. The first input
 * byte picks the mode. Raw bytes can go through a RequestStream as they are, or after a login
 * frame is prepended. Alternatively the bytes can drive the building of up to eight framed CBOR
 * requests, or of a rows reply for readRowsReply. Bytes produces every generated choice, and value
 * and map recurse with a depth bound. Every input shares one World whose data folder keeps
 * whatever earlier inputs wrote.
 */
#include "FrameFuzzing.h"

#include "common/Protocol.h"
#include "common/RowCodec.h"
#include "common/WireValue.h"
#include "server/DataFolder.h"
#include "server/Interruption.h"
#include "server/ProviderCatalog.h"
#include "server/RequestStream.h"
#include "server/Session.h"

#include <QCborArray>
#include <QCborMap>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace Protocol;

namespace FrameFuzzing {

namespace {

// A data folder with the demo account set, made once per process. What the
// requests write stays for the inputs after them.
struct World
{
    // dir is declared before folder so that it is built first: folder's initializer reads
    // dir.path().
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    ProviderCatalog providers;
    World() { folder.initialize(true); }
};

World &world()
{
    // The World is built on the first call and lives until the process ends, so its data folder is
    // initialized only once.
    static World instance;
    return instance;
}

[[noreturn]] void fault(const char *what, const QString &detail)
{
    // The detail is cut to 2000 characters. abort makes the fuzzer record the input as a crash.
    std::fprintf(stderr, "frame fuzzing: %s: %s\n", what, qPrintable(detail.left(2000)));
    std::abort();
}

// Whatever the server answers, the client must be able to read: a map with
// ok, and a message when not ok.
void checkReply(const QByteArray &reply)
{
    const RowsReply read = readRowsReply(reply);
    // The reply can be arbitrary bytes, so it is shown as hex.
    if (!read.ok && read.error.isEmpty())
        fault("a refusal without a message", QString::fromLatin1(reply.toHex()));
    // This prefix is what readRowsReply reports when it cannot decode a reply.
    if (!read.ok && read.error.startsWith(QStringLiteral("服务器的应答无法解读")))
        fault("a reply the client cannot read", read.error);
}

// Reads the input a little at a time; past its end every read gives zeros.
class Bytes
{
public:
    explicit Bytes(QByteArrayView bytes)
        : m_bytes(bytes)
    {}
    bool atEnd() const { return m_at >= m_bytes.size(); }
    // Returning 0 past the end means generation never fails on short input. With zeros, below
    // gives 0, so value picks Null and every count loop stops, which ends the recursion.
    quint8 byte() { return atEnd() ? 0 : quint8(m_bytes.at(m_at++)); }
    // The n == 0 guard avoids a modulo by zero. Only one byte is read, so results above 255 never
    // occur.
    quint32 below(quint32 n) { return n == 0 ? 0 : byte() % n; }
    qint64 integer()
    {
        // Eight bytes are read big-endian, padded with zeros past the end. For example, bytes 01
        // 02 followed by the end of input give 0x0102000000000000.
        qint64 value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | byte();
        return value;
    }
    QByteArray take(qsizetype n)
    {
        // The request is clamped to what remains, and qMax stops a negative n from sizing the
        // array.
        n = qMin(n, m_bytes.size() - m_at);
        const QByteArray taken(m_bytes.data() + m_at, qMax<qsizetype>(n, 0));
        m_at += taken.size();
        return taken;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

const QStringList &ops()
{
    // An unknown op and an empty op are included so that the refusal path is reached too.
    static const QStringList names{QString(Op::Open),
                                   QString(Op::Fetch),
                                   QString(Op::Close),
                                   QString(Op::Execute),
                                   QString(Op::Apply),
                                   QString(Op::Begin),
                                   QString(Op::Commit),
                                   QString(Op::Rollback),
                                   QString(Op::GetServerDate),
                                   QString(Op::GetServerDateTime),
                                   QString(Op::ConnectAct),
                                   QString(Op::Ping),
                                   QStringLiteral("dropEverything"),
                                   QString()};
    return names;
}

const QStringList &keys()
{
    // The protocol's keys are mixed with column names used by the demo tables.
    static const QStringList names{QString(Key::Provider),
                                   QString(Key::Command),
                                   QString(Key::PacketSize),
                                   QString(Key::Cursor),
                                   QString(Key::MaxErrors),
                                   QString(Key::Fields),
                                   QString(Key::Records),
                                   QString(Key::AccountNo),
                                   QString(Key::Name),
                                   QString(Key::Update),
                                   QString(Key::Where),
                                   QString(Key::Kind),
                                   QString(Key::New),
                                   QString(Key::Old),
                                   QStringLiteral("ID"),
                                   QStringLiteral("MC"),
                                   QStringLiteral("ZT"),
                                   QStringLiteral("RQ"),
                                   QStringLiteral("BZ")};
    return names;
}

const QStringList &texts()
{
    // These are account numbers, provider names, record kinds and statements, so that generated
    // requests sometimes reach real work.
    static const QStringList values{QStringLiteral("001"),
                                    QStringLiteral("pTmp"),
                                    QStringLiteral("pHP"),
                                    QStringLiteral("pKh"),
                                    QStringLiteral("pXskdHelp"),
                                    QStringLiteral("dspAccounts"),
                                    QStringLiteral("pAccountTemp"),
                                    QString(RecordKind::Insert),
                                    QString(RecordKind::Modify),
                                    QString(RecordKind::Delete),
                                    QStringLiteral("select * from HP"),
                                    QStringLiteral("select ID, MC, ZT from KH where ID < 5"),
                                    QStringLiteral("select * from Act_VXSys"),
                                    QStringLiteral("update HP set BZ = 'x' where ID = -1"),
                                    QStringLiteral("insert into DQ (ID, MC) values (900, 'z')"),
                                    QStringLiteral("2026-01-01"),
                                    QStringLiteral("abc")};
    return values;
}

QCborMap map(Bytes &in, int depth);

// A value of any CBOR shape; containers hold values made the same way.
QCborValue value(Bytes &in, int depth)
{
    // Past depth 3 only the ten scalar cases can be chosen, so arrays, maps and tags stop nesting
    // there.
    switch (in.below(depth > 3 ? 10 : 13)) {
    case 0:
        return QCborValue(QCborValue::Null);
    case 1:
        return QCborValue(QCborValue::Undefined);
    case 2:
        return QCborValue(in.byte() % 2 == 0);
    case 3:
        // This gives integers from -64 to 191.
        return QCborValue(qint64(in.byte()) - 64);
    case 4:
        return QCborValue(in.integer());
    case 5: {
        // The specials are a half, a huge negative number, infinity, NaN, a date serial and
        // negative zero.
        static const double specials[] = {0.5,
                                          -1e300,
                                          std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::quiet_NaN(),
                                          46023.75,
                                          -0.0};
        return QCborValue(specials[in.below(6)]);
    }
    case 6:
        return QCborValue(texts().at(in.below(quint32(texts().size()))));
    case 7:
        // These are up to 23 arbitrary bytes read as UTF-8. Invalid sequences are replaced during
        // decoding.
        return QCborValue(QString::fromUtf8(in.take(in.below(24))));
    case 8:
        return QCborValue(in.take(in.below(24)));
    case 9:
        // Date serials from -2000 to 253000 in steps of 1000.
        return WireValue::fromDateSerial(double(qint64(in.byte()) * 1000 - 2000));
    case 10: {
        QCborArray array;
        for (quint32 i = in.below(6); i > 0; --i)
            array.append(value(in, depth + 1));
        return array;
    }
    case 11:
        return map(in, depth + 1);
    default: {
        // A tag the protocol knows around anything, or one it does not.
        const QCborTag tag = in.byte() % 2 ? WireValue::DateTag : QCborTag(in.byte());
        return QCborValue(tag, value(in, depth + 1));
    }
    }
}

QCborMap map(Bytes &in, int depth)
{
    QCborMap result;
    for (quint32 i = in.below(6); i > 0; --i) {
        // One key in eight is an arbitrary value, which may not be text. The rest are picked from
        // the known names.
        const QCborValue key = in.below(8) == 0
                                   ? value(in, depth + 1)
                                   : QCborValue(keys().at(in.below(quint32(keys().size()))));
        result.insert(key, value(in, depth + 1));
    }
    return result;
}

QByteArray framed(const QByteArray &message)
{
    return Frame::encodeBytes(message);
}

// Feeds a session's request stream as a connection would, in pieces, and
// checks every reply.
void serveStream(const QByteArray &stream, bool logIn)
{
    Interruption interruption(1, -1, nullptr);
    Session session(world().folder, world().providers, &interruption);
    RequestStream requests(session);
    QByteArray bytes = stream;
    if (logIn) {
        QCborMap args;
        args.insert(Key::AccountNo, QStringLiteral("001"));
        QCborMap login;
        login.insert(Key::Op, QString(Op::ConnectAct));
        login.insert(Key::Id, 0);
        login.insert(Key::Args, args);
        // The login frame goes first, so the requests in the stream run against account set 001.
        bytes.prepend(framed(QCborValue(login).toCbor()));
    }
    // In pieces of growing size, as a socket would hand them over.
    qsizetype at = 0;
    // The pieces grow as 1, 3, 9, 27 bytes and so on, and mid clips the last one. A 20-byte stream
    // is handed over as 1, 3, 9 and then the final 7.
    for (qsizetype piece = 1; at < bytes.size(); piece *= 3) {
        requests.append(bytes.mid(at, piece));
        at += piece;
        QByteArray reply;
        // After each piece, up to 64 replies are drained and checked. The cap bounds the loop even
        // if next keeps producing replies.
        for (int served = 0; served < 64 && requests.next(&reply); ++served)
            checkReply(reply);
    }
}

} // namespace

void run(QByteArrayView input)
{
    if (input.isEmpty())
        return;
    // The low two bits of the mode byte choose the case. Bit 2 (value 4) is a flag: in case 2 it
    // asks for the login, and in case 3 it asks for a generated reply.
    const quint8 mode = quint8(input.at(0));
    const QByteArrayView rest = input.sliced(1);
    switch (mode % 4) {
    case 0: // the bytes as they came, frames and all
        serveStream(rest.toByteArray(), false);
        return;
    case 1: // the bytes as they came, after a login
        serveStream(rest.toByteArray(), true);
        return;
    case 2: { // requests of every shape built from the bytes
        Bytes in(rest);
        QByteArray stream;
        // At most eight requests are built, fewer if the input runs out.
        for (int n = 0; n < 8 && !in.atEnd(); ++n) {
            QCborMap request;
            request.insert(Key::Op, ops().at(in.below(quint32(ops().size()))));
            // The Id is usually the counter, but one time in four it is any value. The Args are a
            // map except one time in six, when they are any value.
            request.insert(Key::Id, in.below(4) == 0 ? value(in, 1) : QCborValue(n));
            request.insert(Key::Args, in.below(6) == 0 ? value(in, 1) : QCborValue(map(in, 1)));
            stream += framed(QCborValue(request).toCbor());
        }
        serveStream(stream, mode & 4);
        return;
    }
    default: { // what the client's row reader makes of a reply
        if (!(mode & 4)) {
            // The raw bytes are handed to the client's reader as if they were a reply.
            readRowsReply(rest.toByteArray());
            return;
        }
        // A reply shaped as the server's, with cells of any shape.
        Bytes in(rest);
        QCborArray rows;
        for (quint32 r = in.below(8); r > 0; --r) {
            QCborArray row;
            for (quint32 c = in.below(6); c > 0; --c)
                row.append(value(in, 2));
            // One row in ten is replaced by an arbitrary value, so that rows which are not arrays
            // reach the reader.
            rows.append(in.below(10) == 0 ? value(in, 1) : QCborValue(row));
        }
        QCborMap result;
        // Columns is any value, not necessarily a list of names.
        result.insert(Key::Columns, value(in, 1));
        result.insert(Key::Rows, rows);
        QCborMap reply;
        reply.insert(Key::Id, 1);
        reply.insert(Key::Ok, true);
        reply.insert(Key::Result, result);
        readRowsReply(QCborValue(reply).toCbor());
        return;
    }
    }
}

} // namespace FrameFuzzing
