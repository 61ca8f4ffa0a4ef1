#include "client/ui/ModalForm.h"

#include "client/ui/FrmRoot.h"
#include "client/ui/ModalService.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The dialog a window that is no dialog runs in: it takes the window's
// caption, also when the window changes it on show, and ends when the window
// closes itself.
class ModalFormHost : public QDialog
{
public:
    ModalFormHost(QWidget *window, QWidget *owner)
        : QDialog(owner)
        , m_window(window)
    {
        setObjectName(window->objectName());
        setWindowTitle(window->windowTitle());
        connect(window, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        window->setParent(this);
        layout->addWidget(window);
        window->installEventFilter(this);
        const QSize wanted = window->size();
        resize(wanted.width() >= 400 ? wanted : QSize(900, 560));
        window->show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close && isVisible())
            reject();
        return QDialog::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

WindowHostDialog::WindowHostDialog(QWidget *window, QSize size)
    : QDialog(window->parentWidget())
    , m_window(window)
    , m_oldParent(window->parentWidget())
{
    setObjectName(window->objectName());
    setWindowTitle(window->windowTitle());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    window->setParent(this);
    layout->addWidget(window);
    resize(size);
}

WindowHostDialog::~WindowHostDialog()
{
    layout()->removeWidget(m_window);
    m_window->setParent(m_oldParent);
}

bool ShowModalForm(const std::function<QWidget *()> &create, QWidget *owner)
{
    QPointer<QWidget> window;
    {
        WaitCursor wait;
        window = create ? create() : nullptr;
    }
    if (!window)
        return false;
    bool accepted = false;
    if (auto *dialog = qobject_cast<QDialog *>(window.data())) {
        if (owner && !dialog->parentWidget())
            dialog->setParent(owner, dialog->windowFlags());
        accepted = ModalService::showModal(dialog) == QDialog::Accepted;
    } else {
        ModalFormHost host(window, owner);
        ModalService::showModal(&host);
        accepted = window && window->property("Selected").toBool();
        // Ended from outside (the dialog's own close box): the window has not
        // closed itself yet, and it lets go of what it holds when it does.
        if (window && !window->isHidden())
            window->close();
    }
    delete window.data();
    return accepted;
}
