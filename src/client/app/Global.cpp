#include "client/app/Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

// The permission object needs nothing to be made; the window opener is made
// by the main window's code, which sets its factory.
#if __has_include("client/security/SystemFunctionRight.h")
#include "client/security/SystemFunctionRight.h"
#define QINGSONG_DEFAULT_RIGHT_FACTORY 1
#endif

QFont Product::Font(int pointSize)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"), pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

TGlobal::TGlobal()
{
#ifdef QINGSONG_DEFAULT_RIGHT_FACTORY
    m_rightFactory = [] { return std::make_shared<TSystemFunctionRight>(); };
#endif
    ComputerName = QSysInfo::machineHostName();
}

TGlobal &TGlobal::instance()
{
    static TGlobal global;
    return global;
}

TSystemFunctionRight *TGlobal::SystemFunctionRight()
{
    if (!m_right && m_rightFactory)
        m_right = m_rightFactory();
    return m_right.get();
}

TShowMDIWindowObj *TGlobal::ShowMDIWindow()
{
    if (!m_opener && m_openerFactory)
        m_opener = m_openerFactory();
    return m_opener.get();
}

void TGlobal::setSystemFunctionRightFactory(RightFactory factory)
{
    m_rightFactory = std::move(factory);
    m_right.reset();
}

void TGlobal::setShowMDIWindowFactory(WindowOpenerFactory factory)
{
    m_openerFactory = std::move(factory);
    m_opener.reset();
}

QString TGlobal::programFolderFromArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--home" && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (argument.startsWith(u"--home="))
            return QDir(argument.mid(7)).absolutePath();
    }
    const QString program = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : (arguments.isEmpty() ? QString() : arguments.first());
    return QFileInfo(program).absolutePath();
}

void TGlobal::clearLogin()
{
    AccountNo.clear();
    AccountName.clear();
    UserID.clear();
    UserCode.clear();
    UserName.clear();
    UserPassword.clear();
    TerminationRequested = false;
}
