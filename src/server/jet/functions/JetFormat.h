#pragma once

#include "server/jet/functions/FunctionValue.h"

#include <QStringList>

// Values as text: CStr, and Format with its patterns (sections separated by
// ";", "0" "#" "." "," "%" "E+" for numbers, y m d h n s w q and the named
// formats for dates), in Chinese where Jet would use the system's language.
namespace Jet::Functions {

// CStr of a value of that kind.
QString convertToText(const Value &v, Kind kind);

// A pattern cut at its ";" (not inside quotes or after a backslash).
QStringList formatSections(const QString &pattern);
// A section's text with its quotes and backslashes taken off.
QString literalText(const QString &section);

// Format of a value that is not Null.
QString formatValue(const Value &x, const QString &pattern, Kind kind);

} // namespace Jet::Functions
