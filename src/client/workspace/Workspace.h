#pragma once

#include <QString>

#include <functional>
#include <memory>

class TData;
class TSystemFunctionRight;
class TWindowOpener;

// What every business window works with while a user is logged in: the
// shared data module, the rights of the user, the window opener and the
// login values. Start-up fills it; the shell hands it to the subsystems
// when they register their windows, and their creators hand its parts to
// each window they make.
class TWorkspace
{
public:
    TWorkspace();
    virtual ~TWorkspace();
    TWorkspace(const TWorkspace &) = delete;
    TWorkspace &operator=(const TWorkspace &) = delete;

    // The shared data module while a session runs (null before and after).
    TData *Data() const { return m_data; }
    void setData(TData *data) { m_data = data; }

    // The folder of SysConfig.ini, System\ and Reports\.
    QString ProgramFolder() const { return m_programFolder; }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // The rights object of the logged-in user: made on first use through
    // its factory (a fresh TSystemFunctionRight unless replaced) and kept
    // until the factory is replaced.
    TSystemFunctionRight *SystemFunctionRight();
    using RightFactory = std::function<std::shared_ptr<TSystemFunctionRight>()>;
    void setSystemFunctionRightFactory(RightFactory factory);

    // The window opener: made on first use through the factory the shell
    // sets before its main window opens; null until then.
    TWindowOpener *Opener();
    using OpenerFactory = std::function<std::shared_ptr<TWindowOpener>()>;
    void setOpenerFactory(OpenerFactory factory);

    // Current-login values.
    QString AccountNo;   // AccountNo of the chosen account set (the server may rewrite it at login)
    QString AccountName; // its AccountName
    QString UserID;      // AppUser.ID as text
    QString UserCode;    // AppUser.uCode as stored
    QString UserName;
    QString UserPassword;
    QString ComputerName; // this machine's name

    // Forgets the login values (a new start-up in the same process).
    virtual void clearLogin();

private:
    RightFactory m_rightFactory;
    OpenerFactory m_openerFactory;
    std::shared_ptr<TSystemFunctionRight> m_right;
    std::shared_ptr<TWindowOpener> m_opener;
    TData *m_data = nullptr;
    QString m_programFolder;
};
