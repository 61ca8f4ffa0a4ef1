/*
 * Builds the frameless About dialog: the given or built-in picture on top, then a grid of captions
 * and selectable values, and a closing hint. Every child created here forwards mouse presses to
 * the dialog, so a click anywhere accepts it.
 */
#include "client/app/AboutBox.h"

#include "client/app/SplashWindow.h"
#include "client/ui/ProductDisplay.h"
#include "common/ProductInfo.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent, QWidget *picture, const Facts &facts)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    setStyleSheet(QStringLiteral("TAboutBox { background: white; border: 1px solid #2f6e46; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    // A null picture is replaced by a label with the built-in picture, so the layout always has a
    // widget to place.
    if (!picture) {
        auto *label = new QLabel;
        label->setPixmap(TfrmStart::builtInPicture());
        picture = label;
    }
    picture->setParent(this, Qt::Widget); // a window made child is hidden until shown
    picture->show();
    layout->addWidget(picture, 0, Qt::AlignHCenter);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Facts"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(24, 12, 24, 8);
    grid->setHorizontalSpacing(12);
    int row = 0;
    // Adds one caption/value row at the current row, then advances the row; the value label gets
    // the given object name and is returned so the caller can keep it in a field.
    auto line = [&](const QString &caption, const QString &text, const char *name) {
        auto *title = new QLabel(caption, panel);
        title->setStyleSheet(QStringLiteral("color: #5a6a60;"));
        auto *value = new QLabel(text, panel);
        value->setObjectName(QLatin1String(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(title, row, 0, Qt::AlignRight);
        grid->addWidget(value, row, 1);
        ++row;
        return value;
    };
    lblProduct = line(QStringLiteral("产品："),
                      QString::fromUtf8(ProductInfo::DisplayName),
                      "lblProduct");
    QFont bold = ProductDisplay::Font(11);
    bold.setBold(true);
    lblProduct->setFont(bold);
    lblVersion = line(QStringLiteral("版本："),
                      QString::fromLatin1(ProductInfo::Version),
                      "lblVersion");
    // With no server the no-connection text is shown; otherwise the server text is shown, with the
    // disconnected note appended when facts.connected is false, e.g. "db:5000" becomes
    // "db:5000（连接已断开）".
    const QString server = facts.server.isEmpty()
                               ? QStringLiteral("没有连接")
                               : facts.server
                                     + (facts.connected ? QString()
                                                        : QStringLiteral("（连接已断开）"));
    lblServer = line(QStringLiteral("服务器："), server, "lblServer");
    lblAccountSet = line(QStringLiteral("帐套："),
                         facts.accountSet.isEmpty() ? QStringLiteral("没有选择") : facts.accountSet,
                         "lblAccountSet");
    grid->setColumnStretch(1, 1);
    auto *hint = new QLabel(QStringLiteral("单击任意处关闭"), panel);
    hint->setStyleSheet(QStringLiteral("color: #9aa8a0;"));
    grid->addWidget(hint, row, 0, 1, 2, Qt::AlignRight);
    layout->addWidget(panel);

    // Selectable labels take mouse presses themselves, so the dialog filters every child existing
    // at this point; widgets added later are not covered.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    setFixedSize(sizeHint());
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::mousePressEvent(QMouseEvent *)
{
    // Handles presses on the dialog's own area outside its children, such as the 1-pixel margin.
    accept();
}
