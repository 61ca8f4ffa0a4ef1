/*
 * Reads a corpus text file into entries, one for each line that starts with "== ", whose remaining
 * text becomes the entry's purpose. The lines after that heading are Jet text until a "-- sqlite",
 * "-- check", "-- expect" or "-- error" marker switches which field later lines feed. A missing or
 * unreadable file gives an empty list.
 */
#include "JetCorpus.h"

#include <QFile>

namespace JetCorpus {

QVector<Entry> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QVector<Entry> entries;
    // None never receives text, because lines before the first heading are skipped below and each
    // new heading starts in Jet.
    enum Section { None, Jet, Sqlite, Check, Expect, Error } section = None;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QStringLiteral("== "))) {
            Entry entry;
            entry.purpose = line.mid(3).trimmed();
            // The 1-based line of the heading, so a heading on the third line records 3.
            entry.line = i + 1;
            entries.append(entry);
            section = Jet;
            continue;
        }
        if (entries.isEmpty())
            continue;
        Entry &entry = entries.last();
        if (line.startsWith(QStringLiteral("-- sqlite"))) {
            section = Sqlite;
        } else if (line.startsWith(QStringLiteral("-- check"))) {
            section = Check;
        } else if (line.startsWith(QStringLiteral("-- expect"))) {
            section = Expect;
            // The word may follow the marker anywhere on its line, as in "-- expect unordered".
            entry.unordered = line.contains(QStringLiteral("unordered"));
        } else if (line.startsWith(QStringLiteral("-- error"))) {
            section = Error;
            entry.error = true;
        } else {
            switch (section) {
            case Jet:
                entry.jet += line + QLatin1Char('\n');
                break;
            case Sqlite:
                entry.sqlite += line + QLatin1Char('\n');
                break;
            case Check:
                entry.check += line + QLatin1Char('\n');
                break;
            case Expect:
                // Blank lines are dropped, so expected holds only the header and the row lines.
                if (!line.isEmpty())
                    entry.expected << line;
                break;
            case Error:
                // Only the first non-blank line after the marker is kept; later lines under it are
                // ignored.
                if (!line.trimmed().isEmpty() && entry.errorWord.isEmpty())
                    entry.errorWord = line.trimmed();
                break;
            case None:
                break;
            }
        }
    }
    // Removes the blank lines that separate sections, while expected rows keep their text exactly
    // as written.
    for (Entry &entry : entries) {
        entry.jet = entry.jet.trimmed();
        entry.check = entry.check.trimmed();
        entry.sqlite = entry.sqlite.trimmed();
    }
    return entries;
}

} // namespace JetCorpus
