/*
 * Shows a picture kept as raw bytes, its extension and the decoded image. These three are always
 * set together by SetPicture, or all emptied when decoding fails. When bound, each field change
 * from the link runs showField, which reads the blob and the optional extension field and decodes
 * them. LoadFromFile and Clear check the input first, then put the link into edit, write the
 * extension field before the blob, and report the result of writing the blob. Unbound, they change
 * only the box.
 */
#include "client/ui/DBImage.h"

#include "client/data/MessageService.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>

DBImage::DBImage(QWidget *parent)
    : QFrame(parent)
    , m_link(new FieldDataLink(this, {}))
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Each change of the bound field reshows the picture.
    connect(m_link, &FieldDataLink::fieldChanged, this, &DBImage::showField);
}

void DBImage::SetExtField(const QString &fieldName)
{
    m_extField = fieldName;
    showField();
}

::Field *DBImage::extField() const
{
    ::DataSet *dataSet = m_link->DataSet();
    // Gives null when there is no dataset or no extension field name is set; otherwise gives
    // FindField's result.
    return dataSet && !m_extField.isEmpty() ? dataSet->FindField(m_extField) : nullptr;
}

bool DBImage::Decode(const QByteArray &bytes, const QString &ext, QImage *image)
{
    QByteArray format;
    const QString suffix = ext.trimmed().toLower();
    // Extensions match with or without the dot, ignoring case and surrounding spaces, so " .JPG "
    // means JPEG. Any other non-empty extension is refused before the bytes are looked at.
    if (suffix == QLatin1String(".bmp") || suffix == QLatin1String("bmp"))
        format = "bmp";
    else if (suffix == QLatin1String(".jpg") || suffix == QLatin1String(".jpeg")
             || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "jpeg";
    else if (suffix == QLatin1String(".png") || suffix == QLatin1String("png"))
        format = "png";
    else if (!suffix.isEmpty())
        return false;
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (format.isEmpty()) {
        // With no extension the format is read from the content, and only JPEG, BMP and PNG are
        // accepted; GIF bytes, for example, are refused.
        format = QImageReader::imageFormat(&buffer);
        if (format != "jpeg" && format != "bmp" && format != "png")
            return false;
    }
    QImageReader reader(&buffer, format);
    // The format stays fixed, so JPEG bytes given ".png" fail rather than decode as JPEG.
    reader.setDecideFormatFromContent(false);
    QImage decoded = reader.read();
    if (decoded.isNull())
        return false;
    // A null image pointer only checks that the bytes decode.
    if (image)
        *image = std::move(decoded);
    return true;
}

bool DBImage::SetPicture(const QByteArray &bytes, const QString &ext)
{
    QImage image;
    const bool decoded = Decode(bytes, ext, &image);
    // On failure all three are emptied, so the previous picture does not stay shown.
    m_bytes = decoded ? bytes : QByteArray();
    m_ext = decoded ? ext.trimmed().toLower() : QString();
    m_image = decoded ? image : QImage();
    update();
    return decoded;
}

void DBImage::ClearPicture()
{
    SetPicture(QByteArray());
}

void DBImage::showField()
{
    // When unbound, whatever the owner set stays shown.
    if (!m_link->Bound())
        return;
    const ::Field *field = m_link->Field();
    if (!field || !m_link->Active() || field->IsNull()) {
        ClearPicture();
        return;
    }
    const ::Field *ext = extField();
    SetPicture(field->Value().toByteArray(), ext ? ext->AsString() : QString());
}

bool DBImage::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // The suffix gets a dot added and is lowercased: "Photo.PNG" gives ".png", and a name without
    // a suffix gives ".", which is unknown.
    const QString suffix = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
    const bool known = suffix == QLatin1String(".jpg") || suffix == QLatin1String(".jpeg")
                       || suffix == QLatin1String(".bmp") || suffix == QLatin1String(".png");
    QByteArray bytes;
    if (known && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Everything is checked before anything changes. A known suffix whose file cannot be read
    // leaves the bytes empty, which Decode refuses, so the same message shows.
    if (!known || !Decode(bytes, suffix, nullptr)) {
        MessageService::instance().information(QStringLiteral("不支持图片格式！"));
        return false;
    }
    if (!m_link->Bound())
        return SetPicture(bytes, suffix);
    // Edit must succeed before any field is written. An exception while setting the extension is
    // shown and returns false, leaving the blob unwritten.
    if (!m_link->Edit())
        return false;
    if (::Field *ext = extField()) {
        try {
            ext->SetValue(suffix);
        } catch (...) {
            FieldDataLink::ShowError(std::current_exception());
            return false;
        }
    }
    return m_link->WriteValue(bytes);
}

bool DBImage::SaveToFile(const QString &fileName) const
{
    // With no bytes held there is no picture to write.
    if (m_bytes.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_bytes);
    // QSaveFile replaces the target only on a successful commit, so a failed write leaves any
    // existing file as it was.
    return file.commit();
}

bool DBImage::Clear()
{
    if (!m_link->Bound()) {
        ClearPicture();
        return true;
    }
    if (!m_link->Edit())
        return false;
    if (::Field *ext = extField()) {
        try {
            // The extension is set to null before the blob.
            ext->SetValue(QVariant());
        } catch (...) {
            FieldDataLink::ShowError(std::current_exception());
            return false;
        }
    }
    return m_link->WriteValue(QVariant());
}

void DBImage::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // As large as the box allows, in its own proportions, centred.
    const QRect area = contentsRect();
    // A 400×200 picture in a 160×120 area scales to 160×80, and centring leaves 20 px bands above
    // and below it.
    QRect target(QPoint(0, 0), m_image.size().scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    painter.drawImage(target, m_image);
}

void DBImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the left button emits the signal; every double click still goes on to QFrame.
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QFrame::mouseDoubleClickEvent(event);
}
