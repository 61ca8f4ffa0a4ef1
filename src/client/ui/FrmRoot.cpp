#include "client/ui/FrmRoot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

const char EnterAsTabProperty[] = "qingsongEnterAsTab";
const char EnterSkipsProperty[] = "qingsongEnterSkips";

bool skippedByEnter(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(EnterSkipsProperty).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// One application-wide filter serves every form: it sees a key before the
// focused control does, as the forms' key preview requires.
class EnterAsTabFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        // Only the focused control's own key: when a grid ignores Enter and
        // it travels on to the form, it is not turned into Tab there.
        if (control->window()->focusWidget() != control)
            return false;
        if (!governed(control))
            return false;
        if (qobject_cast<QPushButton *>(control) || qobject_cast<QToolButton *>(control)) {
            static_cast<QAbstractButton *>(control)->click();
            return true;
        }
        // The form moves the focus on, not the control: a date box would
        // take Tab to its next part. Tab as often as it takes to pass the
        // widgets Enter skips; once round the chain at most.
        QWidget *form = control;
        while (!form->isWindow() && form->windowType() != Qt::SubWindow && form->parentWidget())
            form = form->parentWidget();
        QWidget *window = control->window();
        QWidget *before = control;
        for (int steps = 0; steps < 256; ++steps) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(form, &tab);
            QWidget *now = window->focusWidget();
            if (!now || now == before || now == control || !skippedByEnter(now))
                break;
            before = now;
        }
        return true;
    }

private:
    static bool governed(QWidget *control)
    {
        for (QWidget *w = control; w; w = w->parentWidget()) {
            if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTextEdit *>(w)
                || qobject_cast<QPlainTextEdit *>(w))
                return false;
            const QVariant on = w->property(EnterAsTabProperty);
            if (on.isValid())
                return on.toBool();
            if (w->isWindow())
                return false;
        }
        return false;
    }
};

void ensureFilter()
{
    static QPointer<EnterAsTabFilter> filter;
    if (!filter && qApp) {
        filter = new EnterAsTabFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

void switchEnterAsTab(QWidget *form, bool on)
{
    ensureFilter();
    form->setProperty(EnterAsTabProperty, on);
}

bool isEnterAsTab(const QWidget *form)
{
    return form->property(EnterAsTabProperty).toBool();
}

void setEnterSkips(QWidget *widget, bool skip)
{
    widget->setProperty(EnterSkipsProperty, skip);
}

bool enterSkips(const QWidget *widget)
{
    return skippedByEnter(widget);
}

TFrmRoot::TFrmRoot(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    switchEnterAsTab(this, true);
}

bool TFrmRoot::enterAsTab() const
{
    return isEnterAsTab(this);
}

void TFrmRoot::setEnterAsTab(bool on)
{
    switchEnterAsTab(this, on);
}

TFrmVxBase::TFrmVxBase(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    switchEnterAsTab(this, true);
}

bool TFrmVxBase::enterAsTab() const
{
    return isEnterAsTab(this);
}

void TFrmVxBase::setEnterAsTab(bool on)
{
    switchEnterAsTab(this, on);
}

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}
