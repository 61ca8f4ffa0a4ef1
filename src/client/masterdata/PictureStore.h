#pragma once

#include <QString>

#include <functional>

class DataSet;
class DBImage;
class TData;

// The pictures of one kind of record, one row per owner in a table with the
// columns ID, YGID (the owner's ID), Ext (".jpg", ".jpeg", ".bmp") and pict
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

    // Writes the picture of image to temp.jpg in the program's folder (an
    // older file is deleted first) and opens it with the desktop's program
    // for it; returns the file written, empty when there was no picture.
    static QString Enlarge(DBImage *image, const QString &programFolder);
    // How a written file is opened; the desktop's default program unless
    // replaced (tests record the file instead).
    using Opener = std::function<void(const QString &fileName)>;
    static void SetOpener(Opener opener);

private:
    TData &m_data;
    QString m_table;
    DataSet *m_scratch;
    DataSet *m_insert;
};
