/*
 * Shows a picture's bytes in a modal dialog sized from the picture and the screen. Show copies the
 * bytes and extension out of an existing DBImage and runs the dialog on the stack.
 */
#include "client/masterdata/PictureView.h"

#include "client/ui/DBImage.h"
#include "client/ui/ModalService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFrmPictureView::TFrmPictureView(const QByteArray &bytes, const QString &ext, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPictureView"));
    setWindowTitle(QStringLiteral("图片"));
    Image = new DBImage(this);
    Image->setObjectName(QStringLiteral("Image1"));
    Image->setFrameShape(QFrame::NoFrame);
    Image->SetPicture(bytes, ext);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(Image, &DBImage::doubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Image, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Example: a 3000×2000 picture on a 1920×1080 available area is bounded to 1536×864, 80% per
    // side. The minimum size is at most 200×150. The window is at least 200×150, plus 24×64 around
    // the image.
    QSize size = Image->Image().size();
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 8 / 10);
    Image->setMinimumSize(size.boundedTo(QSize(200, 150)));
    resize(size.expandedTo(QSize(200, 150)) + QSize(24, 64));
}

bool TFrmPictureView::Show(const DBImage *image, QWidget *parent)
{
    // No dialog opens for a null image or one without a picture.
    if (!image || !image->HasPicture())
        return false;
    TFrmPictureView view(image->PictureData(), image->PictureExt(), parent);
    ModalService::showModal(&view);
    return true;
}
