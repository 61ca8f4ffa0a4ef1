/*
 * Decides, for each table, column or schema access a client's statement makes, whether it is
 * allowed, denied with a message, or ignored. The decision depends on whether the session is the
 * operator, logged in, or SYS. registry and account each test their cases in order and return at
 * the first that matches; a default Verdict allows.
 */
#include "server/SessionAccess.h"

namespace SessionAccess {

namespace {

bool named(const QString &name, const char *expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

Verdict deny(const QString &why)
{
    return {AccessDecision::Deny, why};
}

} // namespace

QString notLoggedInMessage()
{
    return QStringLiteral("尚未登录，请先以用户身份登录帐套");
}

QString registryReadOnlyMessage()
{
    return QStringLiteral("帐套登记库只能由服务器管理员修改，客户端不能写入或改变其结构");
}

QString passwordChangeMessage()
{
    return QStringLiteral("只有系统管理员 SYS 能修改其他用户的密码，自己的密码请用“更换密码”修改");
}

QString passwordGuardTrigger()
{
    return QStringLiteral("AppUser_password_guard");
}

bool isAdministrator(const QString &userCode)
{
    return named(userCode, "SYS");
}

Verdict registry(const Who &who, const AccessRequest &request)
{
    if (who.serverOperator)
        return {};
    // Any write or schema change to the registry is refused, but a client that is not logged in is
    // told to log in rather than that the registry is read-only.
    if (request.kind != AccessRequest::Kind::Read)
        return deny(who.loggedIn ? registryReadOnlyMessage() : notLoggedInMessage());
    if (who.loggedIn)
        return {};
    // Before login, only these reads pass: the whole VersionInfor table and two columns of
    // Act_VXSys.
    if (named(request.table, "VersionInfor"))
        return {};
    if (named(request.table, "Act_VXSys")) {
        if (named(request.column, "AccountNo") || named(request.column, "AccountName"))
            return {};
        return {AccessDecision::Ignore, {}}; // the other columns read as null
    }
    return deny(notLoggedInMessage());
}

Verdict account(const Who &who, const AccessRequest &request)
{
    if (!who.loggedIn)
        return deny(notLoggedInMessage());
    if (request.kind == AccessRequest::Kind::Attach)
        return deny(QStringLiteral("不能在语句中打开其他数据库文件"));
    // Checked before the trigger exemption below, so no client statement may change the guard
    // trigger itself.
    if (request.kind == AccessRequest::Kind::Schema
        && request.table.compare(passwordGuardTrigger(), Qt::CaseInsensitive) == 0)
        return deny(passwordChangeMessage());
    // The guard reads the password it keeps empty.
    if (request.trigger.compare(passwordGuardTrigger(), Qt::CaseInsensitive) == 0)
        return {};
    // Past this point only a non-administrator touching AppUser.uPassword is left: reading it
    // gives Ignore rather than a refusal, so queries over AppUser still run, and any other access
    // is denied.
    if (who.administrator || !named(request.table, "AppUser") || !named(request.column, "uPassword"))
        return {};
    if (request.kind == AccessRequest::Kind::Read)
        return {AccessDecision::Ignore, {}};
    return deny(passwordChangeMessage());
}

} // namespace SessionAccess
