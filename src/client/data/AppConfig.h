#pragma once

#include <QString>
#include <QStringList>

// The configuration files beside the program and their defaults; the one
// reader of SysConfig.ini for the shell and the data module alike.
//
// SysConfig.ini: [login] hostname, port, ztcode, user; [hostname] hostname
// (written by the connection routine); [xiaopiao] print; the receipt's
// header and footer lines in [pos_title] and [pos_root]; the receipt
// printer's "com" line. HostName and com are read by the name=value scan:
// the first line of that name anywhere in the file, sections ignored.
//
// System/SystemSet.ini [CurrentWork]: ItemIndex, Day, KJQJ, the default date
// range of bill lists and reports. System/GridLayout.ini: report column layouts.
class AppConfig
{
public:
    explicit AppConfig(const QString &programFolder);

    QString programFolder() const { return m_folder; }
    QString sysConfigPath() const;
    QString systemFolder() const;      // System
    QString reportsFolder() const;     // Reports
    QString systemSetPath() const;     // System/SystemSet.ini
    QString gridLayoutPath() const;    // System/GridLayout.ini
    QString demoDataPath() const;      // demo.txt
    QString splashPicturePath() const; // qingsong-splash.jpg
    QString printTextPath() const;     // print.text
    QString helpPath() const;          // help.chm
    // The client upgrade: the downloaded program and the script that puts it in place.
    QString downloadPath() const;     // qingsong.new
    QString updateScriptPath() const; // update.sh

    // --- SysConfig.ini
    bool sysConfigExists() const;
    // The name=value scan for "HostName"; empty when there is no such line.
    QString hostName() const;
    // The confirmed address: written to [login] hostname, and to any other
    // HostName line that stands before it, so the scan finds what the user
    // confirmed. False when the file cannot be written.
    bool setHostName(const QString &host);
    // A first SysConfig.ini naming this computer as the server ([hostname]
    // hostname), for a program folder that has none; false when it cannot
    // be written.
    bool writeComputerName(const QString &computerName);
    // [login] port; the product's default port when absent or not a port.
    // A port of its own lets the server run without privileges.
    int port() const;
    QString ztCode() const;
    bool setZtCode(const QString &accountNo);
    QString lastUser() const; // [login] user; empty when absent
    bool setLastUser(const QString &userCode);
    bool printReceipt() const; // [xiaopiao] print, false when absent
    bool setPrintReceipt(bool print);
    QStringList receiptHeaderLines() const; // the lines of [pos_title]
    QStringList receiptFooterLines() const; // the lines of [pos_root]
    QString comPort() const;                // the scan for "com"; "COM1" when absent or empty

    // --- System/SystemSet.ini [CurrentWork]
    int dateRangeIndex() const; // ItemIndex 0..4, 0 when absent
    int dateRangeDays() const;  // Day, 0 when absent
    int periodStartDay() const; // KJQJ 1..31, 1 when absent
    bool setDateRange(int itemIndex, int days, int periodStartDay);

private:
    QString m_folder;
};
