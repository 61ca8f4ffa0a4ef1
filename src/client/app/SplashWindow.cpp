/*
 * Builds a frameless window that displays one pixmap. The pixmap is the picture file named by
 * AppConfig in the program folder when that file loads, or else a picture painted in code. The
 * window takes the picture's device-independent size and centres itself on each show. Built with
 * closeOnClick, it closes and deletes itself on any mouse press. Otherwise it carries the
 * splash-screen flag and passes presses on to QWidget.
 */
#include "client/app/SplashWindow.h"

#include "client/app/Global.h"
#include "client/data/AppConfig.h"
#include "client/ui/ProductDisplay.h"
#include "common/ProductInfo.h"

#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

TfrmStart::TfrmStart(bool closeOnClick, const QString &programFolder, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint
                  | (closeOnClick ? Qt::WindowFlags() : Qt::SplashScreen))
    , m_closeOnClick(closeOnClick)
{
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(ProductDisplay::Title());
    // Only the click-to-close variant frees itself on close. The startup splash is owned and
    // deleted by its creator.
    setAttribute(Qt::WA_DeleteOnClose, closeOnClick);
    // An empty programFolder falls back to the global program folder.
    const QString file = AppConfig(programFolder.isEmpty() ? TGlobal::instance().ProgramFolder()
                                                           : programFolder)
                             .splashPicturePath();
    if (QFile::exists(file))
        m_picture.load(file);
    // A missing file or one that fails to load leaves the pixmap null, and the built-in picture is
    // used instead.
    if (m_picture.isNull())
        m_picture = builtInPicture();
    // deviceIndependentSize divides by the pixmap's device pixel ratio, so a high-density picture
    // is not shown at double size.
    setFixedSize(m_picture.deviceIndependentSize().toSize());
}

QPixmap TfrmStart::builtInPicture()
{
    const int w = 480;
    const int h = 300;
    QPixmap pixmap(w, h);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x1f, 0x5c, 0x3a));
    sky.setColorAt(1, QColor(0x0c, 0x2e, 0x1c));
    p.fillRect(pixmap.rect(), sky);

    // Three pines on a ridge at the left.
    auto pine = [&p](qreal x, qreal baseY, qreal height, const QColor &colour) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5a, 0x3a, 0x22));
        p.drawRect(QRectF(x - height * 0.04, baseY - height * 0.12, height * 0.08, height * 0.12));
        p.setBrush(colour);
        for (int tier = 0; tier < 3; ++tier) {
            const qreal top = baseY - height + tier * height * 0.22;
            const qreal bottom = baseY - height * 0.12 - (2 - tier) * height * 0.18;
            const qreal half = height * (0.18 + tier * 0.08);
            QPainterPath path;
            path.moveTo(x, top);
            path.lineTo(x + half, bottom);
            path.lineTo(x - half, bottom);
            path.closeSubpath();
            p.drawPath(path);
        }
    };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0a, 0x24, 0x16));
    // The ellipse starts left of the picture and extends below it, so only its top shows as a
    // ridge.
    p.drawEllipse(QRectF(-80, h - 70, 360, 160));
    pine(70, h - 40, 170, QColor(0x3f, 0x8f, 0x5a));
    pine(135, h - 30, 130, QColor(0x4f, 0xa8, 0x6b));
    pine(30, h - 25, 110, QColor(0x35, 0x7a, 0x4d));

    // Name, version and a thin rule.
    p.setPen(QColor(0xf2, 0xf7, 0xf0));
    QFont title = ProductDisplay::Font(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(200, 80, w - 220, 60),
               Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(ProductInfo::DisplayName));
    p.setPen(QPen(QColor(0xc8, 0xe0, 0x7a), 2));
    p.drawLine(202, 146, w - 30, 146);
    p.setPen(QColor(0xd6, 0xe8, 0xd0));
    p.setFont(ProductDisplay::Font(12));
    p.drawText(QRect(202, 154, w - 230, 28),
               Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("版本 ") + QString::fromLatin1(ProductInfo::Version));
    p.setFont(ProductDisplay::Font(9));
    p.setPen(QColor(0x9c, 0xc0, 0xa6));
    p.drawText(QRect(202, h - 44, w - 222, 24),
               Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("采购 · 库存 · 零售 · 报表"));
    p.setPen(QColor(0x2f, 0x6e, 0x46));
    p.setBrush(Qt::NoBrush);
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

void TfrmStart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The target rect equals the picture's size, so the pixmap is drawn unscaled.
    p.drawPixmap(rect(), m_picture);
}

void TfrmStart::mousePressEvent(QMouseEvent *event)
{
    // With WA_DeleteOnClose set only for this variant, close also frees the window.
    if (m_closeOnClick)
        close();
    else
        QWidget::mousePressEvent(event);
}

void TfrmStart::showEvent(QShowEvent *event)
{
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}
