#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Reads the cells of a workbook (Office Open XML, whatever its file name
// ends in) as texts, sheet by sheet:
// - strings as they stand (shared, inline or formula results);
// - numbers in their shortest form with up to 15 significant digits
//   ("1234.5", "0.1"), dates and times of date-formatted cells as
//   "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or "hh:mm:ss";
// - booleans as "TRUE" / "FALSE", error values as their text ("#DIV/0!").
// Rows and columns count from 0; a row runs to its last non-empty cell and
// the sheet to its last non-empty row.
class XlsxReader
{
public:
    // Reads every sheet; false (with errorString) when the file is not a
    // workbook that can be read.
    bool open(const QString &fileName);
    QString errorString() const { return m_error; }

    int sheetCount() const { return int(m_sheets.size()); }
    QStringList sheetNames() const;
    const QVector<QStringList> &rows(int sheet = 0) const;
    QString cell(int sheet, int row, int column) const;

private:
    struct Sheet
    {
        QString name;
        QVector<QStringList> rows;
    };
    QVector<Sheet> m_sheets;
    QString m_error;
};
