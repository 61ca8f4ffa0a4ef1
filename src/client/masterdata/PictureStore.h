#pragma once

#include <QString>
#include <QStringList>

class DataSet;
class DBImage;
class TData;

// The pictures of one kind of record, one row per owner in a table with the
// columns ID, YGID (the owner's ID), Ext (".jpg", ".jpeg", ".bmp", ".png") and pict
// (the file's bytes): items keep theirs in hp_pict, employees in a table of
// their own. Queries run through the scratch dataset given, inserts through
// the insert dataset.
class TPictureStore
{
public:
    TPictureStore(TData &data, const QString &tableName, DataSet *scratch, DataSet *insert);
    // Queries through the module's scratch dataset Tmp.
    TPictureStore(TData &data, const QString &tableName, DataSet *insert);

    QString Table() const { return m_table; }

    // Removes the owner's picture (nothing for an empty owner); false when
    // the server refused.
    bool Delete(const QString &owner);
    // Replaces the owner's picture by the file's bytes. On a refusal of the
    // server "保存图片失败！" and false.
    bool Store(const QString &owner, const QString &fileName);
    // Shows the owner's picture in image (cleared first); false when there
    // is none or it cannot be shown.
    bool Load(const QString &owner, DBImage *image);

    // The kinds of file "上传" offers, all of them first.
    static QStringList FileFilters();

private:
    TData &m_data;
    QString m_table;
    DataSet *m_scratch;
    DataSet *m_insert;
};
