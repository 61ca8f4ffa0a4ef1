#pragma once

#include "client/ui/GridTable.h"

#include <QString>
#include <QStringList>

class QWidget;

// Writes what a grid shows (its visible columns, their titles, every row and
// the footer row) to a file in one of the five formats the save dialog offers.
//
// The only spreadsheet format written is the Office Open XML workbook of
// Excel 2007 and later, under a ".xlsx" name, so that the name says what the
// file holds; the old binary ".xls" is not written. Numbers of right-aligned
// columns go in as numbers with a number format that shows them as the grid
// did; every other cell as text.
// CSV and plain text are UTF-8 with a byte-order mark and CR LF line ends;
// CSV quotes a cell holding a comma, a quote or a line break; plain text
// separates cells by tabs (tabs and line breaks inside a cell become spaces).
// HTML is one UTF-8 table; rich text one table with the caption above it and
// every character outside ASCII written as \uN?.
// A title of several levels ("金额|一月") is written as "金额-一月".
namespace GridExport {

enum class Format { Excel, Csv, Html, Rtf, Text };

// The save dialog's file types, in this order: "Excel 2007-2010(*.xlsx)",
// "逗号分隔文件(*.csv)", "网页文件(*.htm)", "RTF 文件(*.rtf)", "文本文件(*.txt)";
// the formats follow the same order.
QStringList fileTypes();
Format formatOfFileType(int index);
// The workbook's own file type, also the one of "导出为Excel2010".
QString workbookFileType();
// "xlsx", "csv", "htm", "rtf", "txt".
QString extension(Format format);
// The chosen name, with "." and the extension appended unless its last
// characters already are the extension (compared without regard to case, as
// many characters as the extension has): "list" gives "list.htm", "list.HTM"
// and "listhtm" stay, "a.xls" gives "a.xls.xlsx".
QString fileNameFor(const QString &chosen, Format format);

inline QString noDataMessage()
{
    return QStringLiteral("没有数据,不能导出！");
}
inline QString writeFailedMessage()
{
    return QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!");
}

// Writes the file (whole or not at all: an existing file is replaced only
// when the new one is complete). False when it cannot be written; error,
// when given, then says why (for the log; the user sees writeFailedMessage).
bool write(const GridTable &table, const QString &fileName, Format format, QString *error = nullptr);
// write, telling the user through the message service when it fails.
bool save(const GridTable &table, const QString &fileName, Format format);
// The export command: "没有数据,不能导出！" without rows; otherwise the save
// dialog with the five file types and the caption as proposed name, then
// save under fileNameFor. False when nothing was written.
bool exportToFile(QWidget *parent, const GridTable &table, const QString &caption);

} // namespace GridExport
