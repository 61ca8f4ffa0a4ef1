#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The log a load client keeps of what the server acknowledged: one line per
// event, written and flushed the moment the answer arrived, so a test reads
// exactly what the client knew even when the client is killed itself.
//
//   saved   TABLE NUMBER ID ITEM:QTY,ITEM:QTY…   a bill stored (a draft)
//   audited NUMBER LEVEL                          an audit level stored
//   sold    TABLE NUMBER ID LEVEL ITEM:QTY,…      a till sale stored and audited at once
//   error   TEXT                                  what the user was told when a request failed
//   reconnected MILLISECONDS                      the server answered again after that long
//   done    ATTEMPTED                             the client has finished
namespace LoadLog {

struct Line
{
    int item = 0;        // HPID
    double quantity = 0; // SL
};

struct Bill
{
    QString table; // the header table: CGSHZB, LSKDZB
    QString number;
    qint64 id = 0;
    int level = 0; // the highest audit level acknowledged
    QVector<Line> lines;
};

// What one client's log says.
struct Record
{
    QHash<QString, Bill> bills; // every acknowledged bill, by number
    QStringList errors;
    int reconnects = 0;
    int applies = 0; // acknowledged saves, audits and sales
    bool done = false;
    int attempted = 0;
    QStringList unreadable; // lines that are not in the format
};

Record read(const QString &path);

class Writer
{
public:
    bool open(const QString &path);
    void saved(const Bill &bill);
    void audited(const QString &number, int level);
    void sold(const Bill &bill);
    void error(const QString &text);
    void reconnected(qint64 ms);
    void done(int attempted);

private:
    void write(const QStringList &fields);
    QFile m_file;
};

} // namespace LoadLog
