#pragma once

#include <QString>

namespace SqlText {

// An identifier quoted for SQLite.
QString quoteIdentifier(const QString &name);

} // namespace SqlText
