/*
 * Writes and reads the load client's log. Writer appends one tab-separated line per event and
 * flushes it at once, and read turns a finished file back into a Record. Bills are keyed by
 * number. An audited line only applies to a bill already read from an earlier saved or sold line,
 * and it raises that bill's level, never lowers it. Saved, sold and audited lines that parse count
 * as applies. Error, reconnected and done lines fill their own fields, and a line of any other
 * kind or field count is kept as unreadable.
 */
#include "LoadLog.h"

#include <QTextStream>

namespace LoadLog {

namespace {

// Writes item:quantity pairs joined by commas, with 15 significant digits, so item 12 with 3 and
// item 7 with 1.5 give 12:3,7:1.5.
QString linesText(const QVector<Line> &lines)
{
    QStringList parts;
    for (const Line &line : lines)
        parts << QStringLiteral("%1:%2").arg(line.item).arg(line.quantity, 0, 'g', 15);
    return parts.join(QLatin1Char(','));
}

// Reverses linesText. Empty parts are skipped, so an empty field gives no lines and succeeds. A
// part that is not one item:quantity pair, or holds a number that does not parse, fails at once,
// leaving earlier lines appended.
bool readLines(const QString &text, QVector<Line> *lines)
{
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pair = part.split(QLatin1Char(':'));
        bool itemOk = false, quantityOk = false;
        if (pair.size() != 2)
            return false;
        lines->append({pair.at(0).toInt(&itemOk), pair.at(1).toDouble(&quantityOk)});
        if (!itemOk || !quantityOk)
            return false;
    }
    return true;
}

} // namespace

Record read(const QString &path)
{
    Record record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        record.unreadable << QStringLiteral("%1: %2").arg(path, file.errorString());
        return record;
    }
    while (!file.atEnd()) {
        // chopped(1) drops the newline that Writer ends each line with.
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        const QStringList f = line.split(QLatin1Char('\t'));
        const QString &what = f.at(0);
        bool ok = false;
        if (what == u"saved" && f.size() == 5) {
            // A saved bill starts at level 0 until an audited line raises it.
            Bill bill{f.at(1), f.at(2), f.at(3).toLongLong(&ok), 0, {}};
            ok = ok && readLines(f.at(4), &bill.lines);
            record.bills.insert(bill.number, bill);
        } else if (what == u"sold" && f.size() == 6) {
            bool levelOk = false;
            Bill bill{f.at(1), f.at(2), f.at(3).toLongLong(&ok), f.at(4).toInt(&levelOk), {}};
            ok = ok && levelOk && readLines(f.at(5), &bill.lines);
            record.bills.insert(bill.number, bill);
        } else if (what == u"audited" && f.size() == 3) {
            const int level = f.at(2).toInt(&ok);
            auto bill = record.bills.find(f.at(1));
            // An audit of a bill not yet read is unreadable.
            ok = ok && bill != record.bills.end();
            if (ok)
                bill->level = qMax(bill->level, level);
        } else if (what == u"error" && f.size() == 2) {
            // The kinds below are not applies; continue skips the count at the end of the loop.
            record.errors << f.at(1);
            ok = true;
            continue;
        } else if (what == u"reconnected" && f.size() == 2) {
            ++record.reconnects;
            ok = true;
            continue;
        } else if (what == u"done" && f.size() == 2) {
            // done is set only when the count parses.
            record.attempted = f.at(1).toInt(&ok);
            record.done = ok;
            continue;
        }
        if (ok)
            ++record.applies;
        else
            record.unreadable << line;
    }
    return record;
}

bool Writer::open(const QString &path)
{
    m_file.setFileName(path);
    // Truncate starts each run with an empty log.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void Writer::write(const QStringList &fields)
{
    // Tabs and line breaks in a message would break the line apart.
    QStringList clean;
    // Taken by value, so replacing characters leaves the caller's list untouched.
    for (QString field : fields)
        clean << field.replace(QLatin1Char('\t'), QLatin1Char(' '))
                     .replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_file.write((clean.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    // Flushed after every line, so each acknowledged step reaches the file before the next one
    // starts.
    m_file.flush();
}

void Writer::saved(const Bill &bill)
{
    write({QStringLiteral("saved"),
           bill.table,
           bill.number,
           QString::number(bill.id),
           linesText(bill.lines)});
}

void Writer::audited(const QString &number, int level)
{
    write({QStringLiteral("audited"), number, QString::number(level)});
}

void Writer::sold(const Bill &bill)
{
    write({QStringLiteral("sold"),
           bill.table,
           bill.number,
           QString::number(bill.id),
           QString::number(bill.level),
           linesText(bill.lines)});
}

void Writer::error(const QString &text)
{
    write({QStringLiteral("error"), text});
}

void Writer::reconnected(qint64 ms)
{
    write({QStringLiteral("reconnected"), QString::number(ms)});
}

void Writer::done(int attempted)
{
    write({QStringLiteral("done"), QString::number(attempted)});
}

} // namespace LoadLog
