#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSerialPort>
#include <QString>

// A serial cable for a test: socat joins two pseudo-terminals, linked as
// DIR/ttyA (the end the program under test opens) and DIR/ttyB (the
// printer's end, which the test reads and writes).
class SerialCable
{
public:
    ~SerialCable() { stop(); }

    // False, with error() saying why, when socat or the far end fails.
    bool start(const QString &dir);
    void stop();

    QString nearEnd() const { return m_dir + QStringLiteral("/ttyA"); }
    QSerialPort &farEnd() { return m_far; }
    QString error() const { return m_error; }

    // What arrives at the far end until it holds `size` bytes or nothing
    // more comes for two seconds, and whatever follows within 50 ms, so that
    // a comparison also sees bytes sent too many.
    QByteArray read(qsizetype size);

private:
    QString m_dir;
    QProcess m_socat;
    QSerialPort m_far;
    QString m_error;
};
