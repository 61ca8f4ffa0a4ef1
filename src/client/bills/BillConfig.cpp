/*
 * Parses the ';'-separated field lists of a bill kind's configuration. Normalise upper-cases the
 * required and help lists and ends each with ';'. InList matches one name against a list, and
 * CopyPairs splits the header-to-line copy list into pairs.
 */
#include "client/bills/BillConfig.h"

#include <QStringList>

namespace {

QString normalisedList(const QString &list)
{
    QString result = list.toUpper();
    // For example, "djbh;rq" becomes "DJBH;RQ;". An empty list stays empty, and "A;" keeps its
    // single ';', so a second call changes nothing.
    if (!result.isEmpty() && !result.endsWith(QLatin1Char(';')))
        result += QLatin1Char(';');
    return result;
}

} // namespace

void TBillConfig::Normalise()
{
    strZbMustFields = normalisedList(strZbMustFields);
    strZbHelpFields = normalisedList(strZbHelpFields);
    strMxMustFields = normalisedList(strMxMustFields);
}

bool TBillConfig::InList(const QString &list, const QString &field)
{
    // An empty field name never matches, even against an empty list.
    if (field.isEmpty())
        return false;
    // Pieces left empty by ";;" or a trailing ';' are dropped, and whole names are compared after
    // trimming.
    const QStringList names = list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        if (name.trimmed().compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QVector<QPair<QString, QString>> TBillConfig::CopyPairs() const
{
    QVector<QPair<QString, QString>> pairs;
    const QStringList items = strZbToMxFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        // An item with no comma or with two commas is skipped. For example, " RQ,RQ" gives (RQ,
        // RQ), while "ID" or "A,B,C" gives nothing.
        const QStringList sides = item.split(QLatin1Char(','));
        if (sides.size() != 2)
            continue;
        const QString header = sides.at(0).trimmed();
        const QString detail = sides.at(1).trimmed();
        if (!header.isEmpty() && !detail.isEmpty())
            pairs.append({header, detail});
    }
    return pairs;
}
