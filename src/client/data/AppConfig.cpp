/*
 * Resolves every configuration file against the program folder and reads or writes one setting per
 * call. Each call opens the INI file afresh through IniFile, so nothing is cached between calls.
 * Values read from SysConfig.ini and SystemSet.ini are range-checked, with defaults put in their
 * place. HostName and com come from scanNameValue over the file's raw lines rather than from a
 * sectioned read.
 */
#include "client/data/AppConfig.h"

#include "client/data/IniFile.h"
#include "common/ProductInfo.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QString Login = QStringLiteral("login");
const QString CurrentWork = QStringLiteral("CurrentWork");

// A line is a section header only when, trimmed, it starts with '[' and ends with ']': "  [login]
// " qualifies, "[login" does not.
bool isSectionLine(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// Matches a key=value line whose key, trimmed, equals key ignoring case. eq > 0 excludes lines
// with no '=' and lines that start with '=', so " hostname = x" matches "HostName".
bool namesKey(const QString &line, const QString &key)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

AppConfig::AppConfig(const QString &programFolder)
    : m_folder(programFolder)
{}

QString AppConfig::sysConfigPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("SysConfig.ini"));
}
QString AppConfig::systemFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("System"));
}
QString AppConfig::reportsFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("Reports"));
}
QString AppConfig::systemSetPath() const
{
    return QDir(systemFolder()).filePath(QStringLiteral("SystemSet.ini"));
}
QString AppConfig::gridLayoutPath() const
{
    return QDir(systemFolder()).filePath(QStringLiteral("GridLayout.ini"));
}
QString AppConfig::demoDataPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("demo.txt"));
}
QString AppConfig::splashPicturePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("qingsong-splash.jpg"));
}
QString AppConfig::printTextPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("print.text"));
}
QString AppConfig::helpPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("help.chm"));
}
QString AppConfig::downloadPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("qingsong.new"));
}
QString AppConfig::updateScriptPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("update.sh"));
}

bool AppConfig::sysConfigExists() const
{
    return QFile::exists(sysConfigPath());
}

QString AppConfig::hostName() const
{
    return scanNameValue(IniFile(sysConfigPath()).lines(), QStringLiteral("HostName"));
}

bool AppConfig::setHostName(const QString &host)
{
    IniFile ini(sysConfigPath());
    // The [login] entry is written first. If the scan then already returns host, no earlier
    // HostName line hides it and nothing more is needed.
    if (!ini.writeString(Login, QStringLiteral("hostname"), host))
        return false;
    if (scanNameValue(ini.lines(), QStringLiteral("HostName")) == host)
        return true;
    // An earlier HostName line (the connection routine's [hostname] section)
    // would win the scan and the confirmed address would never be used: it
    // gets the confirmed address too.
    QStringList lines = ini.lines();
    // Every HostName line outside section headers gets host as its whole value, keeping its own
    // spelling of the key. The first match, whichever section it sits in, then yields host.
    for (QString &line : lines) {
        if (!isSectionLine(line) && namesKey(line, QStringLiteral("HostName")))
            line = line.left(line.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + host;
    }
    // QSaveFile writes to a temporary file and replaces SysConfig.ini only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(sysConfigPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Lines are joined with CRLF, a final CRLF is added, and the text is written as UTF-8.
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    return file.commit();
}

bool AppConfig::writeComputerName(const QString &computerName)
{
    return IniFile(sysConfigPath())
        .writeString(QStringLiteral("hostname"), QStringLiteral("hostname"), computerName);
}

int AppConfig::port() const
{
    bool ok = false;
    const int value = IniFile(sysConfigPath()).readString(Login, QStringLiteral("port")).toInt(&ok);
    // Only 1 to 65535 is accepted; "0", "70000", "abc" or a missing key all give
    // ProductInfo::DefaultPort.
    return ok && value > 0 && value < 65536 ? value : ProductInfo::DefaultPort;
}

QString AppConfig::ztCode() const
{
    return IniFile(sysConfigPath()).readString(Login, QStringLiteral("ztcode"));
}

bool AppConfig::setZtCode(const QString &accountNo)
{
    return IniFile(sysConfigPath()).writeString(Login, QStringLiteral("ztcode"), accountNo);
}

QString AppConfig::lastUser() const
{
    return IniFile(sysConfigPath()).readString(Login, QStringLiteral("user"));
}

bool AppConfig::setLastUser(const QString &userCode)
{
    return IniFile(sysConfigPath()).writeString(Login, QStringLiteral("user"), userCode);
}

bool AppConfig::printReceipt() const
{
    return IniFile(sysConfigPath())
        .readBool(QStringLiteral("xiaopiao"), QStringLiteral("print"), false);
}

bool AppConfig::setPrintReceipt(bool print)
{
    return IniFile(sysConfigPath())
        .writeBool(QStringLiteral("xiaopiao"), QStringLiteral("print"), print);
}

QStringList AppConfig::receiptHeaderLines() const
{
    return IniFile(sysConfigPath()).readSection(QStringLiteral("pos_title"));
}

QStringList AppConfig::receiptFooterLines() const
{
    return IniFile(sysConfigPath()).readSection(QStringLiteral("pos_root"));
}

QString AppConfig::comPort() const
{
    const QString port = scanNameValue(IniFile(sysConfigPath()).lines(), QStringLiteral("com"));
    return port.isEmpty() ? QStringLiteral("COM1") : port;
}

int AppConfig::dateRangeIndex() const
{
    const int index = IniFile(systemSetPath())
                          .readInteger(CurrentWork, QStringLiteral("ItemIndex"), 0);
    // An ItemIndex outside 0 to 4, such as 7 or -1, becomes 0, the same as a missing key.
    return index >= 0 && index <= 4 ? index : 0;
}

int AppConfig::dateRangeDays() const
{
    return IniFile(systemSetPath()).readInteger(CurrentWork, QStringLiteral("Day"), 0);
}

int AppConfig::periodStartDay() const
{
    const int day = IniFile(systemSetPath()).readInteger(CurrentWork, QStringLiteral("KJQJ"), 1);
    // KJQJ is a day of the month; 0 or 32 becomes 1.
    return day >= 1 && day <= 31 ? day : 1;
}

bool AppConfig::setDateRange(int itemIndex, int days, int periodStartDay)
{
    // The System folder may not exist yet in a fresh program folder, so it is created before
    // SystemSet.ini is written into it.
    QDir().mkpath(systemFolder());
    IniFile ini(systemSetPath());
    // The writes short-circuit: a false from one skips the rest, so ItemIndex can end up written
    // while Day and KJQJ are not. KJQJ goes through writeString as the number's text, while the
    // other two go through writeInteger.
    return ini.writeInteger(CurrentWork, QStringLiteral("ItemIndex"), itemIndex)
           && ini.writeInteger(CurrentWork, QStringLiteral("Day"), days)
           && ini.writeString(CurrentWork, QStringLiteral("KJQJ"), QString::number(periodStartDay));
}
