/*
 * Runs load client processes against servers and checks the account set against what their logs
 * acknowledged. LoadClients starts each client as a child process with its own log and stderr file
 * in a temporary directory, named by the client's index, so failures() and records() find them
 * again by that index; stop() creates the file that clients started without a bill count were told
 * to watch. The LoadCheck functions read the account set through ServerFixture::sql and rebuild
 * every stored bill with its lines. They compare those bills with the logged ones, the number
 * counters and the stock ledger, and return one line of text per mismatch, or an empty list.
 */
#include "LoadRun.h"

#include "ServerFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <csignal>

LoadClients::LoadClients() = default;

// The body runs before the members are destroyed, so every client still running is killed and
// waited for before the temporary directory holding its files is removed.
LoadClients::~LoadClients()
{
    for (auto &process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
}

QString LoadClients::program()
{
    // The path is fixed when the program is built, through a compile-time macro.
    return QStringLiteral(QINGSONG_LOADCLIENT_PATH);
}

void LoadClients::start(const QVector<quint16> &ports, int count, int bills)
{
    // Client n gets seed n + 1, so the same count repeats the same seeds on every run. Its port is
    // ports[n % ports.size()]: with ports {a, b} and count 3, clients 0 and 2 use a and client 1
    // uses b.
    for (int n = 0; n < count; ++n) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        // Only stderr is kept, in clientN.err, which failures() reads back for clients that ended
        // badly.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(m_dir.filePath(QStringLiteral("client%1.err").arg(n)));
        QStringList arguments{QStringLiteral("--port"),
                              QString::number(ports.at(n % ports.size())),
                              QStringLiteral("--seed"),
                              QString::number(n + 1),
                              QStringLiteral("--log"),
                              m_dir.filePath(QStringLiteral("client%1.log").arg(n))};
        // A positive count ends the client by itself; otherwise it runs until the stop file
        // appears, and stop() creates that file.
        if (bills > 0)
            arguments << QStringLiteral("--bills") << QString::number(bills);
        else
            arguments << QStringLiteral("--until") << m_dir.filePath(QStringLiteral("stop"));
        process->start(program(), arguments);
        // The position in m_processes equals n, which failures() and records() rely on to rebuild
        // the file names.
        m_processes.push_back(std::move(process));
    }
}

void LoadClients::stop()
{
    // Creating the file is the whole signal: it stays empty and is closed when stop goes out of
    // scope.
    QFile stop(m_dir.filePath(QStringLiteral("stop")));
    stop.open(QIODevice::WriteOnly);
}

bool LoadClients::wait(int ms)
{
    // One deadline is shared by all clients, so ms bounds the whole wait and not each client's.
    QDeadlineTimer deadline(ms);
    for (auto &process : m_processes) {
        // For ms = -1 each wait is unbounded. Otherwise the remaining time is clamped to at least
        // 1 ms, so a deadline that has already passed still gives each later client a short wait
        // instead of 0 or -1, which would mean no wait or forever.
        const int left = deadline.isForever() ? -1 : int(qMax<qint64>(1, deadline.remainingTime()));
        // The wait returns false at the first client that does not finish in time, and the clients
        // after it are not waited for.
        if (!process->waitForFinished(left))
            return false;
    }
    return true;
}

QStringList LoadClients::failures()
{
    QStringList found;
    for (size_t n = 0; n < m_processes.size(); ++n) {
        QProcess &process = *m_processes[n];
        // A client passes only when it has ended, exited normally and returned 0; one that is
        // still running is reported as well.
        if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            continue;
        QFile err(m_dir.filePath(QStringLiteral("client%1.err").arg(n)));
        err.open(QIODevice::ReadOnly);
        // The end of what it wrote says why it ended.
        const QString said = QString::fromUtf8(err.readAll()).right(1500);
        // Reads, for example, "client 3: exit 2 " followed by the last 1500 characters of that
        // client's stderr.
        found << QStringLiteral("client %1: %2 %3")
                     .arg(n)
                     .arg(process.state() != QProcess::NotRunning ? QStringLiteral("still running")
                          : process.exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("crashed")
                              : QStringLiteral("exit %1").arg(process.exitCode()))
                     .arg(said);
    }
    return found;
}

QVector<LoadLog::Record> LoadClients::records() const
{
    QVector<LoadLog::Record> all;
    // One Record per started client, in index order, whether or not that client finished.
    for (size_t n = 0; n < m_processes.size(); ++n)
        all << LoadLog::read(m_dir.filePath(QStringLiteral("client%1.log").arg(n)));
    return all;
}

namespace LoadCheck {

namespace {

// The bills of a header table and its line table with their lines.
struct Kind
{
    const char *header;
    const char *lines;
    int flag; // +1 into stock, -1 out of it
};
// The two kinds of bill the clients enter. The flag is the sign a fully audited bill's lines carry
// into stock: a receipt line of 5 adds 5, a till line of 5 takes 5 away.
const Kind kinds[] = {{"CGSHZB", "CGSH", 1}, {"LSKDZB", "LSKD", -1}};

// Runs the statement with server.sql and splits the output into tab-separated fields. On a nonzero
// exit it adds the statement and its stderr to problems and returns no rows, so callers go on with
// empty data while the failure is still reported.
QVector<QStringList> rows(ServerFixture &server, const QString &statement, QStringList *problems)
{
    const ServerFixture::Run run = server.sql(statement);
    QVector<QStringList> found;
    if (run.exitCode != 0) {
        *problems << QStringLiteral("%1: %2").arg(statement, run.err);
        return found;
    }
    // Empty lines are dropped before the first remaining line is treated as the column names.
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst(); // the column names
    for (const QString &line : lines)
        found << line.split(QLatin1Char('\t'));
    return found;
}

// Lines compared without regard to their order: item and quantity.
QMap<QPair<int, double>, int> lineCounts(const QVector<LoadLog::Line> &lines)
{
    // Counts each (item, quantity) pair, so two identical lines count as 2 and line order does not
    // matter; quantities are compared as exact doubles.
    QMap<QPair<int, double>, int> counts;
    for (const LoadLog::Line &line : lines)
        ++counts[qMakePair(line.item, line.quantity)];
    return counts;
}

// Both tables fill one hash keyed by bill number, so a number used in both tables is reported as
// used twice, just like a repeat within one table; the later row replaces the earlier. The lines
// are attached afterwards through the join on ZBID = ID.
QHash<QString, LoadLog::Bill> storedBills(ServerFixture &server, QStringList *problems)
{
    QHash<QString, LoadLog::Bill> bills;
    for (const Kind &kind : kinds) {
        const QString header = QString::fromLatin1(kind.header);
        for (const QStringList &row :
             rows(server, QStringLiteral("select DJBH, ID, uFlag from %1").arg(header), problems)) {
            if (bills.contains(row.at(0)))
                *problems << QStringLiteral("单号 %1 用了两次").arg(row.at(0));
            bills.insert(row.at(0),
                         {header, row.at(0), row.at(1).toLongLong(), row.at(2).toInt(), {}});
        }
        for (const QStringList &row :
             rows(server,
                  QStringLiteral("select Z.DJBH, D.HPID, D.SL from %1 Z inner join %2 D on "
                                 "D.ZBID = Z.ID")
                      .arg(header, QString::fromLatin1(kind.lines)),
                  problems))
            bills[row.at(0)].lines.append({row.at(1).toInt(), row.at(2).toDouble()});
    }
    return bills;
}

int auditLevels(ServerFixture &server, QStringList *problems)
{
    const QVector<QStringList> found = rows(server,
                                            QStringLiteral("select fAuditNum from CompanyInfo"),
                                            problems);
    // Reads the first row. No row, or a value below 1, gives 1, so a bill always needs at least
    // level 1 to count as fully audited.
    return found.isEmpty() ? 1 : qMax(1, found.first().at(0).toInt());
}

int flagOf(const QString &table)
{
    for (const Kind &kind : kinds) {
        if (table == QLatin1String(kind.header))
            return kind.flag;
    }
    // An unknown table gives 0, so its lines add nothing to stock.
    return 0;
}

// Every item's stock as the bills add it up: the fully audited ones.
QMap<int, double> stockOf(const QList<LoadLog::Bill> &bills, int levels)
{
    // Example: with levels 2, a receipt at level 2 with item 3 × 5 and a sale at level 2 with item
    // 3 × 2 give stock[3] = 3; a receipt at level 1 is skipped.
    QMap<int, double> stock;
    for (const LoadLog::Bill &bill : bills) {
        if (bill.level < levels)
            continue;
        for (const LoadLog::Line &line : bill.lines)
            stock[line.item] += flagOf(bill.table) * line.quantity;
    }
    return stock;
}

QMap<int, double> ledgerStock(ServerFixture &server, QStringList *problems)
{
    QMap<int, double> stock;
    for (const QStringList &row :
         rows(server,
              QStringLiteral("select HPID, sum(Flag*SL) from Inv_Itemlist group by HPID"),
              problems)) {
        // Items whose sum is exactly 0 are left out, which changes nothing, because compareStock
        // reads a missing item as 0.
        if (row.at(1).toDouble() != 0)
            stock[row.at(0).toInt()] = row.at(1).toDouble();
    }
    return stock;
}

QStringList compareStock(const QMap<int, double> &expected, const QMap<int, double> &ledger)
{
    QStringList problems;
    QSet<int> items(expected.keyBegin(), expected.keyEnd());
    // Taking the union of both key sets means an item present in only one map is compared against
    // 0. The 1e-6 tolerance absorbs rounding in summed doubles.
    items.unite(QSet<int>(ledger.keyBegin(), ledger.keyEnd()));
    for (int item : items) {
        if (qAbs(expected.value(item) - ledger.value(item)) > 1e-6)
            problems << QStringLiteral("货品 %1 的库存是 %2，单据合计 %3")
                            .arg(item)
                            .arg(ledger.value(item))
                            .arg(expected.value(item));
    }
    return problems;
}

} // namespace

QStringList acknowledgedPresent(ServerFixture &server, const QVector<LoadLog::Record> &records)
{
    QStringList problems;
    // Only logged bills are looked up, by number; bills stored but never logged are not reported
    // here.
    const QHash<QString, LoadLog::Bill> stored = storedBills(server, &problems);
    for (const LoadLog::Record &record : records) {
        for (const LoadLog::Bill &bill : record.bills) {
            const auto found = stored.constFind(bill.number);
            if (found == stored.constEnd()) {
                problems << QStringLiteral("确认过的单据 %1 不见了").arg(bill.number);
                continue;
            }
            if (found->table != bill.table || found->id != bill.id)
                problems << QStringLiteral("单据 %1 在 %2 里，ID %3（确认的是 %4、%5）")
                                .arg(bill.number, found->table)
                                .arg(found->id)
                                .arg(bill.table)
                                .arg(bill.id);
            // The stored level may be higher than the logged one but not lower, because a later
            // audit only raises it.
            if (found->level < bill.level)
                problems << QStringLiteral("单据 %1 的审核级别是 %2，确认过 %3")
                                .arg(bill.number)
                                .arg(found->level)
                                .arg(bill.level);
            // The lines are compared as counted pairs, so a missing, added or changed line is
            // caught regardless of order.
            if (lineCounts(found->lines) != lineCounts(bill.lines))
                problems << QStringLiteral("单据 %1 的明细和确认时不同").arg(bill.number);
        }
    }
    return problems;
}

QStringList exactlyAcknowledged(ServerFixture &server, const QVector<LoadLog::Record> &records)
{
    QStringList problems = acknowledgedPresent(server, records);
    // The stored bills are read again here, because acknowledgedPresent keeps its own copy.
    const QHash<QString, LoadLog::Bill> stored = storedBills(server, &problems);
    QList<LoadLog::Bill> logged;
    for (const LoadLog::Record &record : records) {
        logged += record.bills.values();
        // Any error a client logged counts as a problem, since this check expects a run in which
        // no request failed.
        if (!record.errors.isEmpty())
            problems << QStringLiteral("客户端得到了错误：")
                            + record.errors.join(QStringLiteral(" | "));
    }
    if (stored.size() != logged.size())
        problems << QStringLiteral("帐套里有 %1 张单据，确认过的是 %2 张")
                        .arg(stored.size())
                        .arg(logged.size());
    // Here the stock is added up from the logged bills, not the stored ones, so it also checks
    // that nothing unlogged moved stock.
    problems += compareStock(stockOf(logged, auditLevels(server, &problems)),
                             ledgerStock(server, &problems));
    return problems;
}

QStringList consistent(ServerFixture &server)
{
    QStringList problems;
    // Uses only what the server holds, with no client logs, so it works after runs in which
    // requests failed.
    const QHash<QString, LoadLog::Bill> stored = storedBills(server, &problems);

    // Keys: unique in their table. A receipt's key is its number's digits;
    // a till sale's comes from a counter of its own ("LS"), drawn with its
    // "PS" number. Either counter must be past what it handed out.
    QHash<QString, QSet<qint64>> keys;
    QHash<QString, int> lastOfCounter; // CS202612 → the highest sequence used
    const auto used = [&lastOfCounter](const QString &counter, int sequence) {
        int &last = lastOfCounter[counter];
        last = qMax(last, sequence);
    };
    for (const LoadLog::Bill &bill : stored) {
        QSet<qint64> &taken = keys[bill.table];
        if (taken.contains(bill.id))
            problems << QStringLiteral("%1 的 ID %2 用了两次").arg(bill.table).arg(bill.id);
        taken.insert(bill.id);
        const QString key = QString::number(bill.id);
        // Example: a till sale with ID 1234567890 uses counter "LS123456" up to 7890. A receipt
        // numbered "AB1234567890" must have ID 1234567890.
        if (bill.table == u"LSKDZB")
            used(QStringLiteral("LS") + key.left(6), key.mid(6).toInt());
        else if (key != bill.number.mid(2))
            problems << QStringLiteral("单据 %1 的 ID 是 %2").arg(bill.number).arg(bill.id);
        // Every bill's number also uses its own counter: the first 8 characters name the counter
        // and the rest is the sequence.
        used(bill.number.left(8), bill.number.mid(8).toInt());
        if (bill.lines.isEmpty())
            problems << QStringLiteral("单据 %1 没有明细").arg(bill.number);
    }
    QHash<QString, int> counters;
    for (const QStringList &row :
         rows(server, QStringLiteral("select TableName, MaxNo from MaxBillNo"), &problems))
        counters.insert(row.at(0).toUpper(), row.at(1).toInt());
    for (auto last = lastOfCounter.cbegin(); last != lastOfCounter.cend(); ++last) {
        // A counter missing from MaxBillNo reads as 0, so any counter that was used but not
        // recorded is reported.
        if (counters.value(last.key()) <= last.value())
            problems << QStringLiteral("单号计数 %1 是 %2，已用到 %3")
                            .arg(last.key())
                            .arg(counters.value(last.key()))
                            .arg(last.value());
    }

    // The ledger: exactly the rows the fully audited bills post.
    const int levels = auditLevels(server, &problems);
    // For each bill number: its (item, signed quantity) pairs with their counts. Comparing whole
    // maps per number catches missing rows, extra rows and rows posted for bills that are not
    // fully audited.
    QMap<QString, QMap<QPair<int, double>, int>> expected, found;
    for (const LoadLog::Bill &bill : stored) {
        if (bill.level < levels)
            continue;
        for (const LoadLog::Line &line : bill.lines)
            ++expected[bill.number][qMakePair(line.item, flagOf(bill.table) * line.quantity)];
    }
    for (const QStringList &row :
         rows(server, QStringLiteral("select DJBH, HPID, Flag*SL from Inv_Itemlist"), &problems))
        ++found[row.at(0)][qMakePair(row.at(1).toInt(), row.at(2).toDouble())];
    QSet<QString> numbers(expected.keyBegin(), expected.keyEnd());
    numbers.unite(QSet<QString>(found.keyBegin(), found.keyEnd()));
    for (const QString &number : std::as_const(numbers)) {
        if (expected.value(number) != found.value(number))
            problems << QStringLiteral("单据 %1 的库存帐行和它的明细不符").arg(number);
    }
    // Unlike exactlyAcknowledged, the stock here is added up from every stored bill.
    problems += compareStock(stockOf(stored.values(), levels), ledgerStock(server, &problems));

    const ServerFixture::Run check = ServerFixture::run({QStringLiteral("check"),
                                                         QStringLiteral("--data"),
                                                         server.dataDir(),
                                                         QStringLiteral("--account"),
                                                         QStringLiteral("001")});
    // A nonzero exit from the server's own check adds its full output as one problem.
    if (check.exitCode != 0)
        problems << QStringLiteral("check: ") + check.out + check.err;
    return problems;
}

} // namespace LoadCheck
