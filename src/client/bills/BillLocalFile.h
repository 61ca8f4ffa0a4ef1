#pragma once

#include <QString>

class DataSet;
class MessageService;

// The local line file: a bill's lines with their unsaved changes, in the
// program folder under the window's name plus ".cds", so lines the server
// did not take can be loaded again and saved once more.
namespace BillLocalFile {

QString FileName(const QString &programFolder, const QString &windowName);

// "保存到本地"
void Save(DataSet *lines, const QString &fileName);

// "从本地加载数据" and "导入cds文件": the file's lines replace the bill's.
// A file that cannot be read, or that holds the lines of another kind of
// bill (other fields), leaves the lines as they were and shows
// "加载cds文件出错！"; false then.
bool Load(DataSet *lines, const QString &fileName, MessageService &messages);

// The filter of the file dialog of "导入cds文件".
inline QString DialogFilter()
{
    return QStringLiteral("cds文件(*.cds)|*.cds");
}

} // namespace BillLocalFile
