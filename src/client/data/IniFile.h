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
    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // Writes at once; false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

    QStringList lines() const;

private:
    QString m_path;
};

// The value of the first line whose name (the text before the first "=")
// equals name without regard to case, sections ignored; empty when none.
QString scanNameValue(const QStringList &lines, const QString &name);
