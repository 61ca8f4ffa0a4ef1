/*
 * Writes a bill's lines to a ".cds" file named after the bill's window in the program folder, and
 * reads them back. Loading first reads the file into a separate probe dataset and compares its
 * data fields with the lines' own fields. The lines are replaced only when the fields match. Any
 * DataError, whether from the check or from the load, shows one message and yields false.
 */
#include "client/bills/BillLocalFile.h"

#include "client/data/DataSet.h"
#include "client/data/MessageService.h"

#include <QDir>
#include <QSet>

namespace {

// Only fields of the Data kind count, and their names are lowercased, so calculated or lookup
// fields and differences of letter case never affect the comparison.
QSet<QString> dataFieldNames(const DataSet &dataSet)
{
    QSet<QString> names;
    for (const Field *field : dataSet.Fields()) {
        if (field->Kind() == FieldKind::Data)
            names.insert(field->FieldName().toLower());
    }
    return names;
}

} // namespace

namespace BillLocalFile {

QString FileName(const QString &programFolder, const QString &windowName)
{
    return QDir(programFolder).filePath(windowName + QStringLiteral(".cds"));
}

void Save(DataSet *lines, const QString &fileName)
{
    lines->SaveToFile(fileName);
}

bool Load(DataSet *lines, const QString &fileName, MessageService &messages)
{
    try {
        // Read on its own first: the bill's lines are replaced only by lines
        // of the same kind.
        DataSet probe;
        probe.LoadFromFile(fileName);
        if (dataFieldNames(probe) != dataFieldNames(*lines))
            throw DataError(QStringLiteral("not this window's lines"));
        // An edit or insert still pending on the lines is discarded before the file's lines
        // replace them.
        if (lines->State() != DataSetState::Browse)
            lines->Cancel();
        lines->LoadFromFile(fileName);
    } catch (const DataError &) {
        messages.error(QStringLiteral("加载cds文件出错！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

} // namespace BillLocalFile
