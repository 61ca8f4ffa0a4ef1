#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TData;
class TSystemFunctionRight;
class TShowMDIWindowObj;

// The product as the user sees it: display name, version text and the
// product code the client-version check sends.
namespace Product {
inline const QString Name = QStringLiteral("青松进销存");
inline const QString Version = QStringLiteral("1.0.0");
inline const QString Code = QStringLiteral("QS");
// The name followed by the version ("青松进销存 1.0.0").
inline QString Title()
{
    return Name + QLatin1Char(' ') + Version;
}
// The product's home page, opened once on the first run.
inline const QString HomePage = QStringLiteral("https://qingsong.example.com/");
// The font every window of the application shell uses.
QFont Font(int pointSize = 10);
} // namespace Product

// The one process-wide object: it owns the permission object and the window
// opener and keeps the current-login values, which start-up sets once.
class TGlobal
{
public:
    static TGlobal &instance();

    // Created on first use through their factories and kept until the
    // process ends. The permission object has a default factory; the window
    // opener needs the main window's, set before the main window opens
    // (null until then).
    TSystemFunctionRight *SystemFunctionRight();
    TShowMDIWindowObj *ShowMDIWindow();
    using RightFactory = std::function<std::shared_ptr<TSystemFunctionRight>()>;
    using WindowOpenerFactory = std::function<std::shared_ptr<TShowMDIWindowObj>()>;
    void setSystemFunctionRightFactory(RightFactory factory);
    void setShowMDIWindowFactory(WindowOpenerFactory factory);

    // The shared data module while the program runs; start-up creates and
    // owns it (null before and after).
    TData *Data() const { return m_data; }
    void setData(TData *data) { m_data = data; }

    // The folder of SysConfig.ini, System\ and Reports\.
    QString ProgramFolder() const { return m_programFolder; }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    // "--home DIR" among the arguments, else the executable's folder.
    static QString programFolderFromArguments(const QStringList &arguments);

    // Current-login values.
    QString AccountNo;   // AccountNo of the chosen account set (the server may rewrite it at login)
    QString AccountName; // its AccountName
    QString UserID;      // AppUser.ID as text
    QString UserCode;    // AppUser.uCode as stored
    QString UserName;
    QString UserPassword;
    QString ComputerName; // this machine's name

    // Set when a step of start-up asks the program to end (a downloaded
    // upgrade): start-up ends before its next dialog.
    bool TerminationRequested = false;

    // Forgets the login values (a new start-up in the same process).
    void clearLogin();

private:
    TGlobal();
    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    RightFactory m_rightFactory;
    WindowOpenerFactory m_openerFactory;
    std::shared_ptr<TSystemFunctionRight> m_right;
    std::shared_ptr<TShowMDIWindowObj> m_opener;
    TData *m_data = nullptr;
    QString m_programFolder;
};
