/*
 * Holds the session state and builds the rights object and the window opener lazily. Each getter
 * calls its factory only when nothing is held yet. Each setter drops the held object, so the next
 * getter call builds a new one from the new factory.
 */
#include "client/workspace/Workspace.h"

#include "client/security/SystemFunctionRight.h"
#include "client/workspace/WindowOpener.h"

#include <QSysInfo>

TWorkspace::TWorkspace()
    : m_rightFactory([] { return std::make_shared<TSystemFunctionRight>(); })
{
    // The machine name is read once, at construction, and clearLogin leaves it in place.
    ComputerName = QSysInfo::machineHostName();
}

TWorkspace::~TWorkspace() = default;

TSystemFunctionRight *TWorkspace::SystemFunctionRight()
{
    if (!m_right && m_rightFactory)
        m_right = m_rightFactory();
    return m_right.get();
}

void TWorkspace::setSystemFunctionRightFactory(RightFactory factory)
{
    m_rightFactory = std::move(factory);
    m_right.reset();
}

TWindowOpener *TWorkspace::Opener()
{
    if (!m_opener && m_openerFactory)
        m_opener = m_openerFactory();
    return m_opener.get();
}

void TWorkspace::setOpenerFactory(OpenerFactory factory)
{
    m_openerFactory = std::move(factory);
    m_opener.reset();
}

void TWorkspace::clearLogin()
{
    AccountNo.clear();
    AccountName.clear();
    UserID.clear();
    UserCode.clear();
    UserName.clear();
    UserPassword.clear();
}
