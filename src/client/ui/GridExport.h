#pragma once

#include "client/ui/GridTable.h"

#include <QString>
#include <QStringList>

class QWidget;

// Writes what a grid shows (its visible columns, their titles, every row and
// the footer row) to a file in one of the six formats the save dialog offers.
//
// Both spreadsheet entries, the old "Microsoft Excel (*.xls)" as well as
// "Microsoft Excel Workbook (*.xls)", write a real workbook (Office Open XML)
// under the ".xls" name the user chose: spreadsheet programs open it by its
// content. Numbers of right-aligned columns go in as numbers with a number
// format that shows them as the grid did; every other cell as text.
// CSV and plain text are UTF-8 with a byte-order mark and CR LF line ends;
// CSV quotes a cell holding a comma, a quote or a line break; plain text
// separates cells by tabs (tabs and line breaks inside a cell become spaces).
// HTML is one UTF-8 table; rich text one table with the caption above it and
// every character outside ASCII written as \uN?.
// A title of several levels ("金额|一月") is written as "金额-一月".
namespace GridExport {

enum class Format { Excel, Csv, Html, Rtf, ExcelWorkbook, Text };

// The save dialog's file types, in this order: "Microsoft Excel (*.xls)",
// "Comma separated values (*.csv)", "HTML file (*.htm)", "Rich Text Format
// (*.rtf)", "Microsoft Excel Workbook (*.xls)", "Text files (*.txt)";
// the formats follow the same order.
QStringList fileTypes();
Format formatOfFileType(int index);
// "xls", "csv", "htm", "rtf", "xls", "txt".
QString extension(Format format);
// The chosen name, with "." and the extension appended unless it already
// ends in them (compared without regard to case): "list" gives "list.htm",
// "list.HTM" stays.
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
// dialog with the six file types and the caption as proposed name, then
// save under fileNameFor. False when nothing was written.
bool exportToFile(QWidget *parent, const GridTable &table, const QString &caption);

} // namespace GridExport
