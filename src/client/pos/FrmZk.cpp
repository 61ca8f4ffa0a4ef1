/*
 * Builds the whole-bill discount dialog: one large box prefilled with 1.0, a hint and the shared
 * button row. An event filter on the box checks each typed printable character with
 * Checkout::DiscountKeyAccepted; any refused character beeps and emits keyRefused. CheckOK then
 * refuses an empty box with a message, and otherwise requires the text to parse as a number. The
 * caller reads Factor after OK.
 */
#include "client/pos/FrmZk.h"

#include "client/data/MessageService.h"
#include "client/pos/CheckoutMath.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmZk::TFrmZk(QWidget *parent)
    : TCheckoutDialog(parent)
{
    setObjectName(QStringLiteral("FrmZk"));
    setWindowTitle(QStringLiteral("整单折扣"));

    edtZK = new QLineEdit(QStringLiteral("1.0"), this);
    edtZK->setObjectName(QStringLiteral("edtZK"));
    edtZK->setMaxLength(20);
    edtZK->setAttribute(Qt::WA_InputMethodEnabled, false);
    QFont large = font();
    large.setPixelSize(20);
    edtZK->setFont(large);
    // The dialog filters the box's own key presses in eventFilter.
    edtZK->installEventFilter(this);
    lblHint = new QLabel(QStringLiteral("请输入折扣：0-1之间"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));

    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("折扣："), this);
    label->setBuddy(edtZK);
    row->addWidget(label);
    row->addWidget(edtZK, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(lblHint);
    layout->addLayout(ButtonRow());
    setTabOrder(edtZK, btnOK);
    setTabOrder(btnOK, btnCancel);
    resize(300, 140);
}

QString TFrmZk::FactorText() const
{
    return edtZK->text();
}

double TFrmZk::Factor() const
{
    return Checkout::ReadNumber(edtZK->text());
}

void TFrmZk::showEvent(QShowEvent *event)
{
    TCheckoutDialog::showEvent(event);
    edtZK->setFocus(Qt::OtherFocusReason);
    // With all of the text selected, the first key typed replaces the 1.0.
    edtZK->selectAll();
}

bool TFrmZk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtZK && event->type() == QEvent::KeyPress) {
        // Characters only: Enter, Esc, the arrows and shortcuts go their way.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Only a single printable character is tested; multi-character texts and non-printing keys
        // pass through unchecked.
        if (text.size() == 1 && text.at(0).isPrint() && !Checkout::DiscountKeyAccepted(text.at(0))) {
            QApplication::beep();
            Q_EMIT keyRefused(text.at(0));
            // Returning true swallows the key, so it never reaches the box.
            return true;
        }
    }
    return TCheckoutDialog::eventFilter(watched, event);
}

bool TFrmZk::CheckOK()
{
    // A box holding only whitespace counts as empty; focus goes back to the box so the cashier can
    // type again.
    if (edtZK->text().trimmed().isEmpty()) {
        MessageService::instance().information(QStringLiteral("折扣不能为空!"));
        edtZK->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // "1.2.3" gets past the key filter, and a paste past both.
    return CheckNumber(edtZK);
}
