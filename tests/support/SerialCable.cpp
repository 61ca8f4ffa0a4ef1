/*
 * Starts socat as a child process to join two pseudo-terminals, waits for its startup notice on
 * standard error before opening the far end, and reads from the far end by polling. The program
 * under test opens the near end while the test drives the far end through m_far. stop() is also
 * run by the destructor.
 */
#include "SerialCable.h"

#include <QTest>

bool SerialCable::start(const QString &dir)
{
    m_dir = dir;
    // The -d -d arguments make socat print its notices on standard error, so waitForReadyRead
    // below must wait on that channel.
    m_socat.setReadChannel(QProcess::StandardError);
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("-d"),
                   QStringLiteral("-d"),
                   QStringLiteral("pty,raw,echo=0,link=%1").arg(nearEnd()),
                   QStringLiteral("pty,raw,echo=0,link=%1/ttyB").arg(dir)});
    // The links exist once socat says it passes data.
    QByteArray said;
    while (!said.contains("starting data transfer loop")) {
        // Each wait allows 10 seconds for more output. On failure, the error carries what socat
        // had said so far.
        if (!m_socat.waitForReadyRead(10000)) {
            m_error = QStringLiteral("socat: ") + m_socat.errorString() + QLatin1Char(' ')
                      + QString::fromLocal8Bit(said);
            return false;
        }
        said += m_socat.readAllStandardError();
    }
    m_far.setPortName(dir + QStringLiteral("/ttyB"));
    if (!m_far.open(QIODevice::ReadWrite)) {
        m_error = QStringLiteral("far end: ") + m_far.errorString();
        return false;
    }
    return true;
}

void SerialCable::stop()
{
    m_far.close();
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.kill();
        m_socat.waitForFinished();
    }
}

QByteArray SerialCable::read(qsizetype size)
{
    QByteArray bytes;
    int quiet = 0;
    // quiet grows by 10 with each empty poll and drops to 0 when data comes, so 200 empty polls in
    // a row (2000 ms) end the loop.
    while (bytes.size() < size && quiet < 2000) {
        QTest::qWait(10);
        const QByteArray more = m_far.readAll();
        quiet = more.isEmpty() ? quiet + 10 : 0;
        bytes += more;
    }
    QTest::qWait(50);
    return bytes + m_far.readAll(); // nothing more may follow
}
