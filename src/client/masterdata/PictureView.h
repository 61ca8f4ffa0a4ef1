#pragma once

#include <QByteArray>
#include <QDialog>

class DBImage;

// "放大": a record's picture large, in a window of the program's own (no
// file is written for another program to show). As large as the picture
// itself, within most of the screen, in the picture's own proportions;
// Esc or "关闭" closes it.
class TFrmPictureView : public QDialog
{
    Q_OBJECT
public:
    // The picture file's bytes and extension, as the picture store keeps them.
    TFrmPictureView(const QByteArray &bytes, const QString &ext, QWidget *parent = nullptr);

    DBImage *Image = nullptr;

    // Shows the picture of image modally; false when it has none.
    static bool Show(const DBImage *image, QWidget *parent);
};
