#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class DataSet;

// The receipt of one retail bill: made from the bill's lines (Lskd) and the
// receipt texts of SysConfig.ini ([pos_title] header lines, [pos_root]
// footer lines, the "com" line naming the port, [xiaopiao] escpos=1 for
// ESC/POS framing), saved to print.text beside SysConfig.ini and queued for
// the receipt printer. A receipt that fails to print never undoes the sale:
// print.text keeps it, and Reprint sends it again.
class TXiaoPiaoPrint
{
public:
    TXiaoPiaoPrint(DataSet *lines, const QString &settingsPath);

    // Composes, saves and queues the receipt; false when print.text could
    // not be written (the receipt is queued all the same).
    bool Print();

    QString PortName() const { return m_portName; }
    const QStringList &HeaderLines() const { return m_header; }
    const QStringList &FooterLines() const { return m_footer; }
    // The receipt Print composed last.
    const QVector<QByteArray> &Composed() const { return m_composed; }

    // The clock of the time line (the computer's by default).
    static void SetClock(std::function<QDateTime()> clock);

    // Queues the receipt print.text holds once more; false when there is none.
    static bool Reprint(const QString &settingsPath);

private:
    DataSet *m_lines;
    QString m_folder;
    QString m_portName;
    QStringList m_header, m_footer;
    bool m_escPos = false;
    QVector<QByteArray> m_composed;
};
