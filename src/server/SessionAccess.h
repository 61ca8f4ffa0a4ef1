#pragma once

#include "server/store/Database.h"

#include <QString>

// What a client's statements may touch, decided on the server from who the
// session has logged in as. Statements the server runs for itself are not
// asked about.
namespace SessionAccess {

struct Who
{
    bool loggedIn = false;
    bool administrator = false;  // logged in as SYS, in any letter case
    bool serverOperator = false; // the operator's own tools on the server machine
};

struct Verdict
{
    AccessDecision decision = AccessDecision::Allow;
    QString refusal; // why, when denied
};

// The registry: before login only the account-set list (number and name) and
// the client versions can be read; after it everything can be read and
// nothing changed, since the registry belongs to the operator.
Verdict registry(const Who &who, const AccessRequest &request);

// An account set: nothing before login; after it everything but another
// database file, except that only SYS reads or changes the passwords.
Verdict account(const Who &who, const AccessRequest &request);

bool isAdministrator(const QString &userCode);

// The trigger that keeps a new user's password empty unless SYS adds him;
// no client statement may drop or replace it.
QString passwordGuardTrigger();

QString notLoggedInMessage();
QString registryReadOnlyMessage();
QString passwordChangeMessage();

} // namespace SessionAccess
