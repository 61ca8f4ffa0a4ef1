#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The statement corpus of the Jet engine (tests/server/jet/corpus): each entry
// a Jet statement, the same work hand-written for SQLite, and Jet's answer.
namespace JetCorpus {

struct Entry
{
    QString purpose;
    QString jet;
    QString sqlite;
    QString check;
    QStringList expected; // header, then rows
    bool unordered = false;
    bool error = false;
    QString errorWord;
    int line = 0;
};

QVector<Entry> read(const QString &path);

} // namespace JetCorpus
