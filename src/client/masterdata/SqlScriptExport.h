#pragma once

#include <QString>
#include <QStringList>

class DataSet;
class QWidget;

// A table as a text of SQL statements that put its rows back: "delete from
// T", then one "insert into T(F1,F2,...) Values(...) " per row, each ending in
// CR LF, so that the saved file shows an empty line after every statement.
// Texts and dates go in single quotes, trimmed, a quote inside doubled so
// that the statement reads the text back; numbers and booleans as their
// text; Null as Null; memo and binary columns always null.
namespace SqlScriptExport {

// The text as a SQL string literal: in single quotes, inner quotes doubled.
QString Quoted(const QString &text);

// System tables ("MSys…"), views ("vi_…") and the work tables QY1 and QY3
// are never written.
bool IsRefusedTable(const QString &tableName);

// Reads "select * from " + tableName on dataSet (a remote dataset: the
// scratch dataset Tmp) and fills lines. No lines for a refused table or one
// without rows; an error while reading propagates (DataError).
void TableScript(DataSet &dataSet, const QString &tableName, QStringList &lines);

// The lines as the file holds them: every line followed by CR LF, UTF-8.
QByteArray FileText(const QStringList &lines);
// Writes FileText(lines) to fileName, whole or not at all; false when it
// cannot be written.
bool SaveToFile(const QStringList &lines, const QString &fileName);

// The export command of the list and tree windows once their own checks have
// passed: the save dialog (file type "文本文件(*.txt)", the caption proposed as
// the name), then the script of the whole table, read on scratch, under the
// chosen name followed by ".txt". False when nothing was written: cancelled,
// or the file could not be written (the user is told).
bool ExportToChosenFile(QWidget *parent,
                        DataSet &scratch,
                        const QString &tableName,
                        const QString &caption);

} // namespace SqlScriptExport
