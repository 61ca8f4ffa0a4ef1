#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class DataSet;

// The receipt ("小票") as the bytes a receipt printer takes: text lines in
// GBK, where a Chinese character is two bytes and the columns are counted in
// bytes. Characters GBK has no code for become "?".
namespace Receipt {

struct Line
{
    QString name;    // aPM
    double price;    // DJ × NZK
    double quantity; // SL
};

// The lines of a retail bill's line dataset (Lskd), first to last.
QVector<Line> LinesOf(DataSet &lines);

QByteArray Gbk(const QString &text);
// text in exactly width bytes: cut or padded with spaces. A cut that would
// split a double-byte character drops that character and pads with a space,
// so the printer never receives half a character.
QByteArray Fitted(const QString &text, int width);

// The receipt's lines, without line ends: header ("            POS小票" when
// there is none), rules, the time, column titles, two lines per bill line,
// totals, footer and four feed lines.
QVector<QByteArray> Compose(const QVector<Line> &lines,
                            const QStringList &header,
                            const QStringList &footer,
                            const QDateTime &now);

// ESC/POS framing, for printers that want it: initialise and Chinese mode
// before the first line, feed and cut after the last.
QByteArray EscPosStart();
QByteArray EscPosEnd();

} // namespace Receipt
