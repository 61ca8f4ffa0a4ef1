/*
 * Stores, removes and shows one picture per owner. Queries run through the scratch dataset and
 * appends through the insert dataset. Store reads the file first, removes the owner's old row with
 * Delete, takes the next free ID and appends a new row. Load reads the row back and passes its
 * bytes and extension to a DBImage.
 */
#include "client/masterdata/PictureStore.h"

#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/ui/DBImage.h"

#include <QFile>
#include <QFileInfo>

QStringList TPictureStore::FileFilters()
{
    // The first entry combines the three single kinds, so the file dialog starts by offering all
    // of them.
    return {QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png)"),
            QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"),
            QStringLiteral("BMP 图片 (*.bmp)"),
            QStringLiteral("PNG 图片 (*.png)")};
}

TPictureStore::TPictureStore(TData &data,
                             const QString &tableName,
                             DataSet *scratch,
                             DataSet *insert)
    : m_data(data)
    , m_table(tableName)
    , m_scratch(scratch)
    , m_insert(insert)
{}

// Delegates to the full constructor with data.Tmp as the scratch dataset.
TPictureStore::TPictureStore(TData &data, const QString &tableName, DataSet *insert)
    : TPictureStore(data, tableName, data.Tmp, insert)
{}

bool TPictureStore::Delete(const QString &owner)
{
    // An empty or blank owner counts as success, and nothing is deleted. The owner text is put
    // into the statement as it is.
    if (owner.trimmed().isEmpty())
        return true;
    return m_data.OpenSQL(m_scratch,
                          QStringLiteral("delete from ") + m_table + QStringLiteral(" where  ygid=")
                              + owner,
                          false);
}

bool TPictureStore::Store(const QString &owner, const QString &fileName)
{
    QFile file(fileName);
    if (owner.trimmed().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        MessageService::instance().error(QStringLiteral("保存图片失败！"));
        return false;
    }
    // The file is read before the old picture is deleted, so an unreadable file leaves the stored
    // picture in place.
    const QByteArray bytes = file.readAll();
    Delete(owner);
    bool stored = false;
    try {
        int id = 1;
        // The next ID is max(ID)+1, or 1 for an empty table: with max 41 the new row gets 42. If
        // the query fails, the ID stays 1.
        if (m_data.OpenSQL(m_scratch,
                           QStringLiteral(
                               "select iif(isnull(max(ID)), 1, max(ID)+1) as picid from ")
                               + m_table,
                           true)) {
            if (!m_scratch->IsEmpty())
                id = m_scratch->FieldByName(QStringLiteral("picid"))->AsInteger();
            m_scratch->Close();
        }
        m_insert->Close();
        // A condition that no row meets opens the table's columns with no rows, ready for Append.
        m_insert->SetCommandText(QStringLiteral("select * from ") + m_table
                                 + QStringLiteral(" where id = -1"));
        m_insert->Open();
        m_insert->Append();
        m_insert->FieldByName(QStringLiteral("id"))->SetValue(id);
        m_insert->FieldByName(QStringLiteral("pict"))->SetValue(bytes);
        // The extension is kept in lower case with its dot: "Photo.JPG" gives ".jpg", which Load
        // accepts.
        m_insert->FieldByName(QStringLiteral("Ext"))
            ->SetValue(QLatin1Char('.') + QFileInfo(fileName).suffix().toLower());
        m_insert->FieldByName(QStringLiteral("ygid"))->SetValue(owner.toInt());
        m_insert->Post();
        // The row counts as stored only when ApplyUpdates returns 0. Otherwise the pending change
        // is cancelled so no unsent row remains. An exception also counts as failure.
        stored = m_insert->ApplyUpdates(0) == 0;
        if (!stored)
            m_insert->CancelUpdates();
    } catch (const std::exception &) {
        stored = false;
    }
    if (m_insert->Active())
        m_insert->Close();
    if (!stored)
        MessageService::instance().error(QStringLiteral("保存图片失败！"));
    return stored;
}

bool TPictureStore::Load(const QString &owner, DBImage *image)
{
    if (!image)
        return false;
    // The image is cleared first, so any failure leaves it empty.
    image->ClearPicture();
    if (owner.trimmed().isEmpty())
        return false;
    if (!m_data.OpenSQL(m_scratch,
                        QStringLiteral("select * from ") + m_table + QStringLiteral(" where ygid =")
                            + owner,
                        true))
        return false;
    bool shown = false;
    // Only the row that is current after opening is read.
    if (!m_scratch->IsEmpty()) {
        const QString ext
            = m_scratch->FieldByName(QStringLiteral("Ext"))->AsString().trimmed().toLower();
        // Only the kinds the store writes are shown.
        if (ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg")
            || ext == QLatin1String(".jpeg") || ext == QLatin1String(".png"))
            shown = image->SetPicture(m_scratch->FieldByName(QStringLiteral("pict"))
                                          ->Value()
                                          .toByteArray(),
                                      ext);
        // The image is raised and made visible only when it accepted the picture.
        if (shown) {
            image->raise();
            image->setVisible(true);
        }
    }
    m_scratch->Close();
    return shown;
}
