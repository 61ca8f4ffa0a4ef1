/*
 * Builds a frameless server-address dialog with hand-placed widgets at a fixed size. Each time it
 * is shown, it reloads the host name through AppConfig for the program folder, centres itself and
 * focuses OK. OK saves the trimmed text and accepts; Cancel rejects. Any mouse press other than a
 * right click starts a drag that later moves follow until release, so the whole painted surface,
 * caption included, acts as a title bar.
 */
#include "client/app/ServerAddressDialog.h"

#include "client/app/Global.h"
#include "client/data/AppConfig.h"
#include "client/ui/ProductDisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

// The folder is kept rather than an AppConfig object, because both showing and OK build a fresh
// AppConfig from it.
TFrmSeverAdress::TFrmSeverAdress(const QString &programFolder, QWidget *parent)
    : TFrmRoot(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FrmSeverAdress"));
    setWindowTitle(QStringLiteral("服务器名称或IP地址"));
    setFont(ProductDisplay::Font(10));
    setFixedSize(380, 190);

    auto *caption = new QLabel(QStringLiteral("服务器名称或IP地址"), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    QFont captionFont = ProductDisplay::Font(12);
    captionFont.setBold(true);
    caption->setFont(captionFont);
    caption->setStyleSheet(QStringLiteral("color: #f2f7f0;"));
    caption->setGeometry(24, 18, 332, 28);
    // The caption passes mouse events through to the dialog, so pressing on it also starts a drag.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    // This text is only the fallback. When no system configuration exists yet, showEvent saves it
    // as the host name, then replaces it with what the configuration holds.
    EditSeverAddress = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    EditSeverAddress->setObjectName(QStringLiteral("EditSeverAddress"));
    EditSeverAddress->setGeometry(24, 70, 332, 30);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(176, 132, 86, 30);
    // As the default button, OK is triggered by Enter inside the edit.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(270, 132, 86, 30);

    connect(btnOK, &QPushButton::clicked, this, &TFrmSeverAdress::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSeverAdress::showEvent(QShowEvent *event)
{
    // The stored value is read on every show, so reopening the dialog discards any unsaved edit.
    AppConfig config(m_programFolder);
    if (!config.sysConfigExists())
        config.setHostName(EditSeverAddress->text().trimmed());
    EditSeverAddress->setText(config.hostName());
    // For the 380×190 dialog, rect().center() is (189, 94). On an available area centred at (960,
    // 520), the top-left lands at (771, 426).
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    TFrmRoot::showEvent(event);
    btnOK->setFocus();
}

void TFrmSeverAdress::btnOKClick()
{
    // A temporary AppConfig saves the value at once. No check is made, so text that is empty after
    // trimming is saved as it is.
    AppConfig(m_programFolder).setHostName(EditSeverAddress->text().trimmed());
    accept();
}

// The background picture: pine green with a light band under the caption.
void TFrmSeverAdress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The top 56 pixels form the caption band, with a vertical gradient over that height. The rest
    // gets a flat fill, and a line marks the boundary.
    QLinearGradient band(0, 0, 0, 56);
    band.setColorAt(0, QColor(0x2a, 0x6e, 0x47));
    band.setColorAt(1, QColor(0x1f, 0x5c, 0x3a));
    p.fillRect(QRect(0, 0, width(), 56), band);
    p.fillRect(QRect(0, 56, width(), height() - 56), QColor(0xee, 0xf5, 0xec));
    p.setPen(QColor(0xc8, 0xe0, 0x7a));
    p.drawLine(0, 56, width(), 56);
    p.setPen(QColor(0x1f, 0x5c, 0x3a));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel so the right and bottom border lines fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmSeverAdress::mousePressEvent(QMouseEvent *event)
{
    // The offset from the frame's top-left keeps the grabbed point under the cursor while the
    // window moves.
    if (event->button() != Qt::RightButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    TFrmRoot::mousePressEvent(event);
}

void TFrmSeverAdress::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    TFrmRoot::mouseMoveEvent(event);
}

void TFrmSeverAdress::mouseReleaseEvent(QMouseEvent *event)
{
    // Any button's release ends the drag, even a button that did not start one.
    m_dragging = false;
    TFrmRoot::mouseReleaseEvent(event);
}
