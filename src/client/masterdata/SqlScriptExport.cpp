/*
 * Turns one table into a text of SQL statements and saves it. TableScript reads the rows on a
 * dataset it is given and builds the lines, FileText and SaveToFile write them as UTF-8 with CR LF
 * endings, and ExportToChosenFile ties these to a save dialog. Refused tables are filtered by name
 * before any query is sent.
 */
#include "client/masterdata/SqlScriptExport.h"

#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/ui/FrmRoot.h"
#include "client/ui/GridExport.h"
#include "client/ui/ModalService.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QSaveFile>

namespace SqlScriptExport {

bool IsRefusedTable(const QString &tableName)
{
    // Matching ignores case; MSys and vi_ match anywhere in the name, so "old_vi_x" is refused
    // too, while QY1 and QY3 must be the whole name.
    return tableName.contains(QLatin1String("MSys"), Qt::CaseInsensitive)
           || tableName.contains(QLatin1String("vi_"), Qt::CaseInsensitive)
           || tableName.compare(QLatin1String("QY3"), Qt::CaseInsensitive) == 0
           || tableName.compare(QLatin1String("QY1"), Qt::CaseInsensitive) == 0;
}

QString Quoted(const QString &text)
{
    // For example, O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QLatin1Char('\'');
}

namespace {

// One value of a row, without its opening "Values(" or ",".
QString valueText(const Field &field)
{
    // Memo and blob columns are answered before the null check, so they give an empty text
    // whatever they hold.
    switch (field.DataType()) {
    case FieldDataType::Memo:
    case FieldDataType::Blob:
        return QString(); // the caller writes null
    default:
        break;
    }
    if (field.IsNull())
        return QStringLiteral("Null");
    switch (field.DataType()) {
    case FieldDataType::String:
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    // A time of day goes in quotes like a date: unquoted it would not read
    // back as a value.
    case FieldDataType::Time:
        return Quoted(field.AsString().trimmed());
    default:
        // Numbers, booleans and other non-text types go out unquoted, as AsString gives them.
        return field.AsString();
    }
}

} // namespace

void TableScript(DataSet &dataSet, const QString &tableName, QStringList &lines)
{
    if (IsRefusedTable(tableName))
        return;
    // Closed first, so the new command takes effect even if the dataset was open on another
    // statement.
    dataSet.Close();
    dataSet.SetCommandText(QStringLiteral("select * from ") + tableName);
    dataSet.Open();
    if (!dataSet.Active() || dataSet.IsEmpty())
        return;
    // The delete comes before the inserts, so running the script replaces the table's rows rather
    // than adding to them.
    lines << QStringLiteral("delete from ") + tableName;
    QStringList names;
    for (const Field *field : dataSet.Fields())
        names << field->FieldName();
    // The column list is built once from the field names and heads every row's insert.
    const QString columnList = QStringLiteral("insert into ") + tableName + QLatin1Char('(')
                               + names.join(QLatin1Char(',')) + QStringLiteral(") ");
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        QString line = columnList;
        bool first = true;
        for (const Field *field : dataSet.Fields()) {
            const bool alwaysNull = field->DataType() == FieldDataType::Memo
                                    || field->DataType() == FieldDataType::Blob;
            // The first value opens with "Values(", the rest follow a comma; memo and blob columns
            // are written without reading them, as Null in the first column and null elsewhere.
            if (first)
                line += QStringLiteral("Values(")
                        + (alwaysNull ? QStringLiteral("Null") : valueText(*field));
            else
                line += QLatin1Char(',')
                        + (alwaysNull ? QStringLiteral("null") : valueText(*field));
            first = false;
        }
        line += QStringLiteral(") \r\n");
        lines << line;
    }
}

QByteArray FileText(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

bool SaveToFile(const QStringList &lines, const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves any existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(FileText(lines));
    return file.commit();
}

bool ExportToChosenFile(QWidget *parent,
                        DataSet &scratch,
                        const QString &tableName,
                        const QString &caption)
{
    // Characters not allowed in file names become '_' in the proposed name; for example, the
    // caption "A/B" proposes "A_B".
    static const QRegularExpression notInNames(QStringLiteral("[/\\\\:*?\"<>|]"));
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("文本文件(*.txt)"));
    dialog.selectFile(QString(caption).replace(notInNames, QStringLiteral("_")));
    // A cancelled dialog, or one accepted with no file, returns before the table is read.
    if (ModalService::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().constFirst();
    QStringList lines;
    {
        WaitCursor wait;
        TableScript(scratch, tableName, lines);
    }
    // The file written is the chosen name with ".txt" appended; only a write failure is reported
    // here.
    if (!SaveToFile(lines, chosen + QStringLiteral(".txt"))) {
        MessageService::instance().error(GridExport::writeFailedMessage());
        return false;
    }
    return true;
}

} // namespace SqlScriptExport
