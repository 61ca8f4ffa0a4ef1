/*
 * Holds the encoded rows of one result until they are fetched. append() checks each row against
 * the per-row limit. It then keeps the chunk in memory while the shared budget allows, and
 * otherwise writes it to an unnamed temporary file, after which every later chunk goes to the file
 * too. take() hands rows out in order, pulling chunks through nextChunk(), which drains the memory
 * chunks first and then reads the file chunks back in the order they were written. Memory budget
 * returns as chunks leave memory; file budget and whatever memory is still held return only in the
 * destructor.
 */
#include "server/ResultSpool.h"

#include "server/store/Database.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

constexpr qint64 MB = 1024 * 1024;

QString megabytes(qint64 bytes)
{
    // One decimal place unless the size is a whole number of MiB: 3145728 gives 3, 1572864 gives
    // 1.5.
    return QString::number(double(bytes) / MB, 'f', bytes % MB == 0 ? 0 : 1);
}

} // namespace

ResultSpool::ResultSpool(Budget &budget, qint64 maxRowBytes)
    : m_budget(budget)
    , m_maxRowBytes(maxRowBytes)
{}

ResultSpool::~ResultSpool()
{
    m_budget.memoryLeft += m_memoryHeld;
    m_budget.fileLeft += m_fileHeld;
}

void ResultSpool::append(const RowCodec::EncodedRows &rows)
{
    // An empty chunk is never stored: take() stops at an empty current chunk, and nextChunk()
    // rejects a file chunk whose head counts no rows.
    if (rows.count() == 0)
        return;
    for (qsizetype i = 0; i < rows.count(); ++i) {
        const qsizetype size = rows.rowSize(i);
        // The reported row number counts rows still held, from 1: with 2000 rows held and the
        // fourth row of this chunk too large, i is 3 and it reports row 2004.
        if (size > m_maxRowBytes)
            throw ServerError(QStringLiteral("第 %1 行数据有 %2 MB，超过了一次能传送的 %3 MB")
                                  .arg(m_rowsLeft + i + 1)
                                  .arg(megabytes(size), megabytes(m_maxRowBytes)));
    }
    // Once a chunk has gone to the file, every later one follows it there.
    if (!m_file && rows.byteSize() <= m_budget.memoryLeft) {
        m_inMemory.append(rows);
        m_memoryHeld += rows.byteSize();
        m_budget.memoryLeft -= rows.byteSize();
    } else {
        toFile(rows);
    }
    m_rowsLeft += rows.count();
}

void ResultSpool::toFile(const RowCodec::EncodedRows &rows)
{
    // The file cost is the row bytes plus 8 bytes for each row end and 16 for the head: 100 rows
    // totalling 50000 bytes cost 50000 + 102 × 8 = 50816.
    const qint64 size = rows.byteSize() + qint64(rows.count() + 2) * qint64(sizeof(qint64));
    if (size > m_budget.fileLeft)
        throw ServerError(
            QStringLiteral("查询结果过大：一个连接未取走的结果最多暂存 %1 MB，请缩小查询范围")
                .arg(megabytes(m_budget.fileLimit)));
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                                  + QStringLiteral("/qingsong-rows-XXXXXX"));
        if (!m_file->open())
            throw ServerError(QStringLiteral("无法暂存查询结果：%1").arg(m_file->errorString()));
        // Open files live on without a name: none is left after a crash.
        m_file->setAutoRemove(false);
        QFile::remove(m_file->fileName());
    }
    // A chunk in the file: its row count, its byte count, where each row
    // ends, the rows.
    static_assert(sizeof(qsizetype) == sizeof(qint64));
    // The head and row ends are written in the host's byte order and read back only by nextChunk()
    // of this same object.
    const qint64 head[2] = {qint64(rows.count()), qint64(rows.byteSize())};
    const qint64 endBytes = qint64(rows.count()) * qint64(sizeof(qint64));
    const bool written = m_file->write(reinterpret_cast<const char *>(head), sizeof head)
                             == sizeof head
                         && m_file->write(reinterpret_cast<const char *>(rows.ends().constData()),
                                          endBytes)
                                == endBytes
                         && m_file->write(rows.bytes()) == rows.byteSize();
    if (!written)
        throw ServerError(QStringLiteral("无法暂存查询结果：%1").arg(m_file->errorString()));
    // Charged only after every part has been written, so a failed write leaves the budget and
    // chunk count unchanged.
    m_fileHeld += size;
    m_budget.fileLeft -= size;
    ++m_chunksInFile;
}

void ResultSpool::nextChunk()
{
    // Reset first, so that when no chunk is left m_current is empty and take() stops.
    m_current = RowCodec::EncodedRows();
    m_currentRow = 0;
    if (!m_inMemory.isEmpty()) {
        m_current = m_inMemory.takeFirst();
        m_memoryHeld -= m_current.byteSize();
        m_budget.memoryLeft += m_current.byteSize();
        return;
    }
    if (!m_file || m_chunksInFile == 0)
        return;
    // The first read turns the file from writing to reading: buffered data is flushed, then the
    // file is rewound to the first chunk's head.
    if (!m_reading) {
        if (!m_file->flush() || !m_file->seek(0))
            throw ServerError(
                QStringLiteral("无法读回暂存的查询结果：%1").arg(m_file->errorString()));
        m_reading = true;
    }
    qint64 head[2] = {0, 0};
    // A head counting no rows or a negative byte count is treated as unreadable, like a short
    // read.
    bool read = m_file->read(reinterpret_cast<char *>(head), sizeof head) == sizeof head
                && head[0] > 0 && head[1] >= 0;
    QVector<qsizetype> ends;
    QByteArray bytes;
    if (read) {
        ends.resize(qsizetype(head[0]));
        const qint64 endBytes = head[0] * qint64(sizeof(qint64));
        read = m_file->read(reinterpret_cast<char *>(ends.data()), endBytes) == endBytes;
        bytes = m_file->read(head[1]);
        read = read && bytes.size() == head[1];
    }
    if (!read)
        throw ServerError(QStringLiteral("无法读回暂存的查询结果：%1").arg(m_file->errorString()));
    --m_chunksInFile;
    m_current = RowCodec::EncodedRows(std::move(bytes), std::move(ends));
}

qsizetype ResultSpool::take(qint64 maxRows, qint64 maxBytes, QByteArray &out)
{
    qsizetype taken = 0;
    qint64 bytes = 0;
    // maxRows <= 0 means no row limit; the outer loop moves to another chunk only when the current
    // one has been used up.
    while (m_rowsLeft > 0 && (maxRows <= 0 || taken < maxRows)) {
        if (m_currentRow >= m_current.count()) {
            nextChunk();
            if (m_current.count() == 0)
                break;
        }
        // As many rows of this chunk as fit, in one copy.
        qsizetype n = 0;
        qint64 size = 0;
        while (m_currentRow + n < m_current.count() && (maxRows <= 0 || taken + n < maxRows)) {
            const qsizetype row = m_current.rowSize(m_currentRow + n);
            // The first row of a packet is taken whatever its size; later rows end the packet once
            // they would pass maxBytes. With maxBytes 1000 and rows of 600 and 600, the first is
            // taken and the second, making 1200, is left.
            if ((taken + n > 0) && bytes + size + row > maxBytes)
                break;
            size += row;
            ++n;
        }
        if (n == 0)
            break;
        out.append(m_current.rows(m_currentRow, n));
        m_currentRow += n;
        taken += n;
        bytes += size;
        m_rowsLeft -= n;
        if (m_currentRow < m_current.count())
            break; // the packet is full
    }
    if (m_currentRow >= m_current.count())
        m_current = RowCodec::EncodedRows(); // let go of a chunk read to its end
    return taken;
}
