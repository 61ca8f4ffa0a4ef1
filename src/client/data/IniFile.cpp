/*
 * Reads and writes an INI file by going back to the file on every call, with nothing cached.
 * lines() loads it as UTF-8, drops a leading byte-order mark, turns CRLF into LF and splits it
 * into lines. Each reader walks those lines and tracks whether it is inside the wanted section by
 * comparing bracketed headers without regard to case. Each writer builds a new list of lines and
 * hands it to save(), which replaces the whole file.
 */
#include "client/data/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The bracketed name, trimmed: "  [ Main ] " gives "Main". Any other line gives an empty string.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool isSection(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

// A missing or unreadable file gives an empty list, so every reader falls back to its default.
QStringList IniFile::lines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList result = text.split(QLatin1Char('\n'));
    // Drops only the single empty element a final line end leaves, so "a=1\n" gives one line, not
    // two.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

QString IniFile::readString(const QString &section,
                            const QString &key,
                            const QString &defaultValue) const
{
    bool inSection = false;
    // Every header resets inSection, so a section written twice is searched in both parts, and the
    // first match wins. Keys above the first header are never found.
    for (const QString &line : lines()) {
        if (isSection(line)) {
            inSection = sectionOf(line).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines that start with "=". The value is everything after the first "=",
        // trimmed, so "a = b=c" gives "b=c".
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // An empty value, or text that is not wholly an integer such as "12abc", gives defaultValue.
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const QString text = readString(section, key);
    if (text.isEmpty())
        return defaultValue;
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    // Other text is read as an integer: "1" is true, while "0" and non-numeric text such as "yes"
    // are false.
    return text.toInt() != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QStringList content = lines();
    qsizetype sectionLine = -1;
    qsizetype insertAt = -1;
    bool inSection = false;
    // Only the first section with this name is searched; the loop stops at the header after it.
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QString &line = content.at(i);
        if (isSection(line)) {
            if (inSection)
                break;
            inSection = sectionOf(line).compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // insertAt follows the last non-blank line of the section. A new key therefore goes before
        // the blank lines that separate sections: with "[A]","x=1","","[B]", writing y lands after
        // "x=1".
        if (!line.trimmed().isEmpty())
            insertAt = i + 1;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            // Keeps the key's spelling from the file and stores the value untrimmed. Setting -2
            // marks the write as done in place.
            content[i] = line.left(eq).trimmed() + QLatin1Char('=') + value;
            insertAt = -2;
            break;
        }
    }
    // The section was not found. A blank separator line is added only when the file does not
    // already end with one.
    if (insertAt == -1 || sectionLine < 0) {
        if (!content.isEmpty() && !content.last().trimmed().isEmpty())
            content << QString();
        content << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
    } else if (insertAt >= 0) {
        content.insert(insertAt, key + QLatin1Char('=') + value);
    }
    return save(content);
}

bool IniFile::save(const QStringList &content)
{
    // QSaveFile writes to a temporary file and commit() replaces the target, so a failed write
    // leaves the old file. Every line, the last included, ends in CRLF, and an empty list gives an
    // empty file.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!content.isEmpty())
        file.write(content.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    return file.commit();
}

QStringList IniFile::readSectionLines(const QString &section) const
{
    QStringList result;
    bool inSection = false;
    for (const QString &line : lines()) {
        if (isSection(line)) {
            inSection = sectionOf(line).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && !line.trimmed().isEmpty())
            result << line;
    }
    return result;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList names;
    for (const QString &line : readSectionLines(section)) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        names << (eq < 0 ? text : text.left(eq).trimmed());
    }
    return names;
}

bool IniFile::eraseSection(const QString &section)
{
    const QStringList content = lines();
    QStringList kept;
    bool inSection = false;
    bool found = false;
    for (const QString &line : content) {
        if (isSection(line)) {
            // The header itself is dropped because inSection is set before the keep test. Every
            // section with this name is removed.
            inSection = sectionOf(line).compare(section, Qt::CaseInsensitive) == 0;
            found = found || inSection;
        }
        if (!inSection)
            kept << line;
    }
    // Nothing to remove, so the file is not rewritten.
    if (!found)
        return true;
    // Trailing blank lines are trimmed so the file does not end in a leftover separator.
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    return save(kept);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString scanNameValue(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}
