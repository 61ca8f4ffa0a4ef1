#pragma once

#include "client/ui/FieldDataLink.h"

#include <QByteArray>
#include <QFrame>
#include <QImage>

// A picture box: shows a JPEG, BMP or PNG picture as large as its area
// allows, in the picture's own proportions. Bound
// to a blob field (and optionally to a field holding the file extension, such
// as ".jpg") it shows the current record's picture, and LoadFromFile puts a
// file's bytes into that field (after AutoEdit). Unbound, its owner hands it
// the bytes (SetPicture), as the picture store does. The extension decides
// the decoding: ".bmp" a bitmap, ".jpg" and ".jpeg" JPEG, ".png" PNG,
// anything else shows nothing; without one the bytes are recognised by their
// content.
class DBImage : public QFrame
{
    Q_OBJECT
public:
    explicit DBImage(QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(::DataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &fieldName) { m_link->SetFieldName(fieldName); }
    QString ExtField() const { return m_extField; }
    void SetExtField(const QString &fieldName);
    ::Field *Field() const { return m_link->Field(); }
    FieldDataLink *DataLink() const { return m_link; }

    bool ReadOnly() const { return m_link->ControlReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link->SetControlReadOnly(readOnly); }

    // Shows bytes decoded by ext; false (and an empty box) when they are not
    // a picture of that kind.
    bool SetPicture(const QByteArray &bytes, const QString &ext = QString());
    void ClearPicture();
    bool HasPicture() const { return !m_image.isNull(); }
    QImage Image() const { return m_image; }
    QByteArray PictureData() const { return m_bytes; }
    QString PictureExt() const { return m_ext; }

    // Reads a ".jpg", ".jpeg", ".bmp" or ".png" file: shown, and written into the
    // field when bound. A file that is no such picture: "不支持图片格式！",
    // nothing changes, false.
    bool LoadFromFile(const QString &fileName);
    // Writes the picture's bytes unchanged (an existing file is replaced).
    bool SaveToFile(const QString &fileName) const;
    // Clears the field (bound) or the box (unbound).
    bool Clear();

    static bool Decode(const QByteArray &bytes, const QString &ext, QImage *image);

    QSize sizeHint() const override { return QSize(160, 120); }

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showField();
    ::Field *extField() const;

    FieldDataLink *m_link;
    QString m_extField;
    QByteArray m_bytes;
    QString m_ext;
    QImage m_image;
};
