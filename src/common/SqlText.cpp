/*
 * Quotes SQLite identifiers: a"b becomes "a""b", each inner double quote doubled.
 */
#include "common/SqlText.h"

namespace SqlText {

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace SqlText
