/*
 * Prints queued receipts on a serial printer through a chain of single-shot timer steps. Enqueue
 * turns a receipt into chunks and starts it only when nothing is in flight. startCurrent opens and
 * sets up the port for that job, and each step writes one chunk, then waits for the output to
 * drain and for the line pause before writing the next. After the last chunk the port is closed,
 * receiptDone(true) is emitted and the next job starts. Every failure goes through fail, which
 * asks the cashier to retry the job from its first chunk or to give it up.
 */
#include "client/pos/ReceiptPrinter.h"

#include "client/data/MessageService.h"

#include <QRegularExpression>
#include <QSerialPort>

#include <sys/ioctl.h>
#include <termios.h>

namespace {

// With the default 10 s drain timeout this allows 500 consecutive polls for each chunk.
constexpr int pollInterval = 20; // ms between looks at a draining output

// Bytes the port's driver still holds for sending; 0 when it cannot tell.
int driverQueue(QSerialPort *port)
{
    // Asks the driver through the TIOCOUTQ ioctl; with no open handle or a failed call the drain
    // wait rests on bytesToWrite alone.
    int queued = 0;
    if (port->handle() < 0 || ioctl(port->handle(), TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

} // namespace

TReceiptPrinter::TReceiptPrinter(QObject *parent)
    : QObject(parent)
{
    // Single-shot, so each step schedules at most one following step.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TReceiptPrinter::step);
}

TReceiptPrinter::~TReceiptPrinter()
{
    closePort();
}

TReceiptPrinter &TReceiptPrinter::instance()
{
    static TReceiptPrinter printer;
    return printer;
}

QString TReceiptPrinter::DevicePath(const QString &portName)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // " com1 " gives "/dev/ttyS0" and "COM3" gives "/dev/ttyS2"; "COM0" fails the number test and
    // is used as written, like any other name.
    const QRegularExpressionMatch match = com.match(portName.trimmed());
    if (match.hasMatch() && match.captured(1).toInt() >= 1)
        return QStringLiteral("/dev/ttyS") + QString::number(match.captured(1).toInt() - 1);
    return portName.trimmed();
}

void TReceiptPrinter::Enqueue(const QString &portName,
                              const QVector<QByteArray> &lines,
                              const QByteArray &prefix,
                              const QByteArray &suffix)
{
    Job job{portName, {}};
    if (!prefix.isEmpty())
        job.chunks << prefix;
    for (const QByteArray &line : lines)
        job.chunks << line + '\n';
    if (!suffix.isEmpty())
        job.chunks << suffix;
    m_queue.push_back(std::move(job));
    // A job added while another prints, or while the cashier is being asked, waits in the queue;
    // the end of the current job in step or fail starts it.
    if (!m_current && !m_asking)
        startNext();
}

void TReceiptPrinter::startNext()
{
    if (m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    startCurrent();
}

void TReceiptPrinter::startCurrent()
{
    // Retry comes through here as well, so any port left from the try before is dropped and the
    // counters go back to the first chunk.
    closePort();
    m_next = 0;
    m_waited = 0;
    m_port = new QSerialPort(this);
    m_port->setPortName(DevicePath(m_current->portName));
    // A port that fails to open is still held in m_port; fail closes it.
    if (!m_port->open(QIODevice::ReadWrite)) {
        fail(m_current->portName + QStringLiteral("打开端口错误！"));
        return;
    }
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::SoftwareControl);
    m_port->setDataTerminalReady(true);
    m_port->setRequestToSend(true);
    // Drops whatever the port still held before this job.
    m_port->clear();
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Timeouts, and errors that arrive with no job or while the question is open, are ignored;
        // any other error ends the try through fail.
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError && m_current
            && !m_asking)
            fail(QStringLiteral("小票打印失败：") + m_port->errorString());
    });
    step();
}

void TReceiptPrinter::step()
{
    if (!m_current || !m_port || m_asking)
        return;
    // The line before must have left before the next one goes: a printer
    // holding the line with XOFF, or one that is off, keeps it here.
    if (m_port->bytesToWrite() > 0 || driverQueue(m_port) > 0) {
        m_waited += pollInterval;
        if (m_waited >= m_drainTimeout) {
            fail(QStringLiteral("小票打印失败：打印机没有接收数据（脱机、缺纸或未连接）"));
            return;
        }
        m_timer.start(pollInterval);
        return;
    }
    // The timeout is counted afresh for each chunk.
    m_waited = 0;
    // Every chunk has left: the port is closed before the job is dropped and reported, and only
    // then does the next job start.
    if (m_next >= m_current->chunks.size()) {
        closePort();
        m_current.reset();
        Q_EMIT receiptDone(true);
        startNext();
        return;
    }
    const QByteArray &chunk = m_current->chunks.at(m_next++);
    // A short write is treated as a failed one.
    if (m_port->write(chunk) != chunk.size()) {
        fail(QStringLiteral("小票打印失败：") + m_port->errorString());
        return;
    }
    // flush starts the write now, not on return to the event loop, so the next step finds it
    // draining.
    m_port->flush();
    m_timer.start(m_lineInterval);
}

void TReceiptPrinter::fail(const QString &message)
{
    m_timer.stop();
    if (m_port) {
        m_port->disconnect(this); // a port in trouble reports again while it is cleared
        if (m_port->isOpen())
            m_port->clear(QSerialPort::Output); // what is still held is given up
    }
    closePort();
    // While the question is open, Enqueue, step and the error handler all do nothing, so no job
    // starts or advances beneath it.
    m_asking = true;
    const MessageService::Button answer = MessageService::instance().show(
        {message,
         QStringLiteral("错误"),
         MessageService::Icon::Error,
         {MessageService::Button::Retry, MessageService::Button::Cancel}});
    m_asking = false;
    // Retry restarts the same job from its first chunk; Cancel drops it and moves on to the next
    // one.
    if (answer == MessageService::Button::Retry && m_current) {
        startCurrent();
        return;
    }
    m_current.reset();
    Q_EMIT receiptDone(false);
    startNext();
}

void TReceiptPrinter::closePort()
{
    if (!m_port)
        return;
    m_port->disconnect(this);
    m_port->close();
    // deleteLater, since fail may run inside the port's own errorOccurred signal.
    m_port->deleteLater();
    m_port = nullptr;
}
