#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include <deque>

class QSerialPort;

// Sends receipts to the receipt printer on a serial line, one line at a
// time with a pause after each, without holding up the till: receipts wait
// in a queue in the order they were given and go out from the event loop.
//
// The port is opened for each receipt at 9600 baud, 8 data bits, no parity,
// 1 stop bit, XON/XOFF flow control, DTR and RTS on. "COMn" names
// /dev/ttyS<n-1>; any other name is a device path (a USB adapter, a
// pseudo-terminal). A port that cannot be opened, a write that fails, a port
// that goes away and output that does not drain in time (a printer that is
// off or holds the line with XOFF) are told to the cashier, who may send
// the receipt again from its first line or give it up.
class TReceiptPrinter : public QObject
{
    Q_OBJECT
public:
    explicit TReceiptPrinter(QObject *parent = nullptr);
    ~TReceiptPrinter() override;

    // The till's printer, made on first use.
    static TReceiptPrinter &instance();

    // The device a port name stands for.
    static QString DevicePath(const QString &portName);

    // lines without line ends; prefix and suffix go out before the first and
    // after the last line (ESC/POS framing, or nothing).
    void Enqueue(const QString &portName,
                 const QVector<QByteArray> &lines,
                 const QByteArray &prefix = QByteArray(),
                 const QByteArray &suffix = QByteArray());
    bool Busy() const { return m_current.has_value() || !m_queue.empty(); }
    int Pending() const { return int(m_queue.size()) + (m_current ? 1 : 0); }

    // The pause after each line (100 ms) and how long the output may stay
    // undrained before the printer counts as failed (10 s).
    void SetLineInterval(int ms) { m_lineInterval = ms; }
    void SetDrainTimeout(int ms) { m_drainTimeout = ms; }

Q_SIGNALS:
    // A receipt went out whole, or was given up after a failure.
    void receiptDone(bool printed);

private:
    struct Job
    {
        QString portName;
        QVector<QByteArray> chunks; // everything to write, in order
    };
    void startNext();
    void startCurrent();
    void step();
    void fail(const QString &message);
    void closePort();

    std::deque<Job> m_queue;
    std::optional<Job> m_current;
    int m_next = 0;
    int m_waited = 0; // ms spent waiting for the output to drain
    QSerialPort *m_port = nullptr;
    QTimer m_timer;
    int m_lineInterval = 100;
    int m_drainTimeout = 10000;
    bool m_asking = false;
};
