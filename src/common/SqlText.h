#pragma once

#include <QString>

namespace SqlText {

// An identifier quoted for SQLite: in double quotes, a double quote inside
// written twice. The one place that does it, for the store and the Jet engine.
QString quoteIdentifier(const QString &name);

} // namespace SqlText
