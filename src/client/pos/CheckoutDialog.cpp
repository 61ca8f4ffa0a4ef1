/*
 * Base of the till's small dialogs. It builds the 确定/取消 row for a subclass to place and sends 确定
 * through CheckOK before accepting. It also watches the line edits registered with OnLeave for
 * focus-out. When the cashier really leaves a box, its work runs; a DataError it throws goes to
 * Refuse, which shows the message and pulls the focus back on the next turn of the event loop. The
 * flags m_refusing and m_closing keep the filter quiet while the focus goes to the message box
 * itself or while the dialog is closing.
 */
#include "client/pos/CheckoutDialog.h"

#include "client/data/DataConnection.h"
#include "client/data/MessageService.h"
#include "client/pos/CheckoutMath.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

TCheckoutDialog::TCheckoutDialog(QWidget *parent)
    : TFrmRoot(parent,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter reaches the buttons only through the focus, never as a default.
    for (QPushButton *button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(btnOK);
    m_buttonRow->addWidget(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TCheckoutDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCheckoutDialog::btnOKClick()
{
    if (CheckOK())
        accept();
}

// m_closing is set before the base closes the dialog, so the focus-outs the boxes get as it hides
// run no leave work and raise no error on a closing dialog.
void TCheckoutDialog::done(int result)
{
    m_closing = true;
    TFrmRoot::done(result);
}

void TCheckoutDialog::OnLeave(QLineEdit *edit, std::function<void()> work)
{
    // A second call for the same edit replaces its earlier work, since the hash keeps one entry
    // per box.
    m_onLeave.insert(edit, std::move(work));
    edit->installEventFilter(this);
}

void TCheckoutDialog::Refuse(QLineEdit *edit, const QString &message)
{
    // While the message is up the box loses the focus once more: that is
    // not the cashier leaving it.
    m_refusing = true;
    MessageService::instance().error(message);
    m_refusing = false;
    // Back once the focus change under way has ended.
    QPointer<QLineEdit> box(edit);
    // Setting the focus at once would be undone by the focus change still under way, such as Tab
    // moving on. The QPointer skips a box deleted in the meantime.
    QTimer::singleShot(0, this, [box] {
        if (box) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
    });
}

bool TCheckoutDialog::CheckNumber(QLineEdit *edit)
{
    try {
        // The value is dropped; only whether ReadNumber throws decides the result.
        Checkout::ReadNumber(edit->text());
        return true;
    } catch (const DataError &error) {
        Refuse(edit, error.message());
        return false;
    }
}

bool TCheckoutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_refusing && !m_closing) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Another window coming up (a message, a menu) is not leaving the box.
        const auto found = m_onLeave.constFind(watched);
        // A box with no registered work, or a focus lost to a popup or another window, passes
        // through untouched.
        if (found != m_onLeave.constEnd() && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason) {
            try {
                found.value()();
            } catch (const DataError &error) {
                Refuse(static_cast<QLineEdit *>(watched), error.message());
            }
        }
    }
    // The event is always passed on, so the box does lose the focus; Refuse brings it back
    // afterwards.
    return TFrmRoot::eventFilter(watched, event);
}
