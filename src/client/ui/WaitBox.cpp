/*
 * Keeps the wait box in a guarded static pointer that ShowWaitBox fills and HideWaitBox clears.
 * The box deletes itself on close, so closing it any other way also leaves the pointer null, and
 * the next ShowWaitBox builds a fresh box. A new box is centred once, over the main window, the
 * active window or the screen. Each show sets the text, paints at once and runs one pass of the
 * event loop, so the box is on screen before the caller blocks.
 */
#include "client/ui/WaitBox.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A function-local static, created on first use; being a QPointer, it turns null by itself once
// the box is deleted.
QPointer<TFrmMsgdlg> &instance()
{
    static QPointer<TFrmMsgdlg> box;
    return box;
}

// The window the box is centred on: the main window when there is one, else
// the active window, else the screen.
QRect centreArea()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget->frameGeometry();
    }
    if (QWidget *active = QApplication::activeWindow())
        return active->frameGeometry();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    // Used only when there is neither a visible main window, an active window nor a primary
    // screen.
    return QRect(0, 0, 800, 600);
}

} // namespace

TFrmMsgdlg::TFrmMsgdlg(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmMsgdlg"));
    setWindowTitle(QStringLiteral("数据正在处理，请稍等 "));
    // Closing deletes the box, which is what clears the guarded pointer in instance().
    setAttribute(Qt::WA_DeleteOnClose);
    // Showing the box leaves keyboard focus with the window the user was working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(BoxWidth, BoxHeight);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = lblInfo->font();
    font.setPointSize(11);
    lblInfo->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(lblInfo);
}

TFrmMsgdlg *TFrmMsgdlg::Instance()
{
    return instance().data();
}

void TFrmMsgdlg::paintEvent(QPaintEvent *)
{
    // Drawn instead of a picture: a grey panel with a light edge.
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(236, 236, 236));
    gradient.setColorAt(1, QColor(200, 200, 200));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void ShowWaitBox(const QString &text)
{
    TFrmMsgdlg *box = instance().data();
    if (!box) {
        box = new TFrmMsgdlg;
        instance() = box;
        // Position is set only when the box is created; later calls with new text leave it where
        // it is.
        box->move(centreArea().center() - QPoint(box->width() / 2, box->height() / 2));
    }
    box->lblInfo->setText(text);
    box->show();
    box->raise();
    // repaint() paints now, where update() would only schedule a paint that a busy event loop
    // never gets to.
    box->repaint();
    // Lets the window system put the box on the screen before the long step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HideWaitBox()
{
    if (TFrmMsgdlg *box = instance().data()) {
        // Cleared before close, so a ShowWaitBox right after this builds a new box rather than
        // reusing the one being deleted.
        instance() = nullptr;
        box->close();
    }
}
