/*
 * Turns a retail bill's lines into receipt text and hands the text to the shared TReceiptPrinter
 * queue. The constructor reads the settings once, from the folder of the settings file. Print
 * composes the receipt from the header, the footer and the current clock, writes the result to
 * print.text and queues it. Reprint is static: it reads that file back and takes the port and the
 * ESC/POS framing from the settings as they stand when it runs.
 */
#include "client/pos/XiaoPiaoPrint.h"

#include "client/data/AppConfig.h"
#include "client/data/IniFile.h"
#include "client/pos/ReceiptPrinter.h"
#include "client/pos/ReceiptText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

std::function<QDateTime()> &receiptClock()
{
    // This is a function-local static, so one replaceable clock serves every receipt; SetClock
    // swaps it.
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

bool escPosWanted(const QString &settingsPath)
{
    return IniFile(settingsPath)
        .readBool(QStringLiteral("xiaopiao"), QStringLiteral("escpos"), false);
}

void queue(const QString &portName, const QVector<QByteArray> &lines, bool escPos)
{
    // Without ESC/POS the lines go out with an empty prefix and suffix.
    TReceiptPrinter::instance().Enqueue(portName,
                                        lines,
                                        escPos ? Receipt::EscPosStart() : QByteArray(),
                                        escPos ? Receipt::EscPosEnd() : QByteArray());
}

} // namespace

TXiaoPiaoPrint::TXiaoPiaoPrint(DataSet *lines, const QString &settingsPath)
    : m_lines(lines)
    , m_folder(QFileInfo(settingsPath).absolutePath())
{
    const AppConfig config(m_folder);
    m_portName = config.comPort();
    m_header = config.receiptHeaderLines();
    m_footer = config.receiptFooterLines();
    m_escPos = escPosWanted(settingsPath);
}

void TXiaoPiaoPrint::SetClock(std::function<QDateTime()> now)
{
    // An empty function restores the computer's clock instead of leaving a clock that cannot be
    // called.
    receiptClock() = now ? std::move(now) : [] { return QDateTime::currentDateTime(); };
}

bool TXiaoPiaoPrint::Print()
{
    // Without a dataset the receipt still gets its header, time and footer, just with no bill
    // lines.
    const QVector<Receipt::Line> lines = m_lines ? Receipt::LinesOf(*m_lines)
                                                 : QVector<Receipt::Line>();
    m_composed = Receipt::Compose(lines, m_header, m_footer, receiptClock()());
    // Saved first: whatever happens on the line, the receipt is kept.
    QSaveFile file(AppConfig(m_folder).printTextPath());
    // QSaveFile writes to a temporary file and replaces print.text only on commit, so a failed
    // save leaves the previous receipt intact.
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved) {
        for (const QByteArray &line : m_composed)
            file.write(line + '\n');
        saved = file.commit();
    }
    // The receipt is queued even when saving failed.
    queue(m_portName, m_composed, m_escPos);
    return saved;
}

bool TXiaoPiaoPrint::Reprint(const QString &settingsPath)
{
    const QString folder = QFileInfo(settingsPath).absolutePath();
    QFile file(AppConfig(folder).printTextPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QVector<QByteArray> lines;
    // A trailing \r is dropped, so a file with Windows line ends reads back the same. For example,
    // A\nB\n splits into A, B and an empty piece, and the step below drops that empty piece.
    for (const QByteArray &line : file.readAll().split('\n')) {
        QByteArray text = line;
        if (text.endsWith('\r'))
            text.chop(1);
        lines << text;
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last line end
    // An empty file also ends here, because its single empty piece was removed above.
    if (lines.isEmpty())
        return false;
    queue(AppConfig(folder).comPort(), lines, escPosWanted(settingsPath));
    return true;
}
