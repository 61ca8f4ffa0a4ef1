#pragma once

#include "server/jet/JetTranslator.h"
#include "server/store/SqliteDatabase.h"

#include <QLatin1Char>
#include <QStringList>

// A Jet statement translated and run on the database as the server runs it.
namespace JetStatements {

// The rows it reads, cells joined by "|", Null as "NULL".
inline QStringList rows(SqliteDatabase &db, Jet::Translator &translator, const QString &jet)
{
    const auto t = translator.translate(jet);
    auto cursor = db.query(t->sql);
    QStringList out;
    while (cursor->next()) {
        QStringList cells;
        for (int i = 0; i < cursor->columns().size(); ++i) {
            const QVariant v = cursor->value(i);
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Runs it; the schema is read again after a statement that changed it.
inline void exec(SqliteDatabase &db, Jet::Translator &translator, const QString &jet)
{
    const auto t = translator.translate(jet);
    db.execute(t->sql);
    if (t->changesSchema)
        db.forgetSchema();
}

} // namespace JetStatements
