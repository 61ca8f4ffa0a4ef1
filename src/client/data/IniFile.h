#pragma once

#include <QString>
#include <QStringList>

// A Windows INI file as the client's configuration files are: sections and
// keys compared without regard to case, lines kept as they stand, UTF-8.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    bool exists() const;
    QString readString(const QString &section,
                       const QString &key,
                       const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // Writes at once; false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

    // The lines of a section as they stand, blank lines left out, in file
    // order (a section written twice gives the lines of both).
    QStringList readSectionLines(const QString &section) const;
    // The names of a section's entries in file order: the text before "="
    // (trimmed), or the whole line when it has none; ";" comments left out.
    QStringList readSection(const QString &section) const;
    // Removes the section, its header and every line of it; true also when
    // there was none. False when the file cannot be written.
    bool eraseSection(const QString &section);

    QStringList lines() const;

private:
    bool save(const QStringList &content);

    QString m_path;
};

// The value of the first line whose name (the text before the first "=")
// equals name without regard to case, sections ignored; empty when none.
QString scanNameValue(const QStringList &lines, const QString &name);
