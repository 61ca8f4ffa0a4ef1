#pragma once

#include "common/RowCodec.h"

#include <QList>
#include <memory>

class QTemporaryFile;

// The encoded rows of one result, read to its end while its statement ran and
// kept until the client has fetched them. As much as the session's budget
// allows stays in memory; the rest goes, in order, to a temporary file that
// has no name, so nothing is left behind whatever becomes of the server.
class ResultSpool
{
public:
    // What the results a session keeps may take together; each spool takes
    // from it and gives back what it held when it goes.
    struct Budget
    {
        qint64 memoryLeft = 0;
        qint64 fileLeft = 0;
        qint64 fileLimit = 0; // the whole, for the message
    };

    ResultSpool(Budget &budget, qint64 maxRowBytes);
    ~ResultSpool();
    ResultSpool(const ResultSpool &) = delete;
    ResultSpool &operator=(const ResultSpool &) = delete;

    // Takes rows as they were written. Throws ServerError for a row too large
    // to send, for more than the budget, or when the file cannot be written.
    void append(const RowCodec::EncodedRows &rows);

    qint64 rowsLeft() const { return m_rowsLeft; }

    // The next rows, at most maxRows (<= 0: no limit) and no more bytes than
    // maxBytes unless the first row alone is larger; their bytes are appended
    // to out. Returns how many. Throws ServerError when the file cannot be read.
    qsizetype take(qint64 maxRows, qint64 maxBytes, QByteArray &out);

private:
    void toFile(const RowCodec::EncodedRows &rows);
    void nextChunk();

    Budget &m_budget;
    qint64 m_maxRowBytes;
    QList<RowCodec::EncodedRows> m_inMemory; // the first chunks, before any in the file
    qint64 m_memoryHeld = 0;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_fileHeld = 0;
    qint64 m_chunksInFile = 0;
    bool m_reading = false;
    RowCodec::EncodedRows m_current;
    qsizetype m_currentRow = 0;
    qint64 m_rowsLeft = 0;
};
