/*
 * Keeps a plain-text editor in step with one field through a FieldDataLink. The link's signals
 * redraw the text and the read-only state. The first user change asks the link to put the dataset
 * into edit state. Leaving the box, or the source asking to post, writes the text through the
 * callback passed to the link. m_showing marks text set by code, so onContentsChanged does not
 * treat it as typing.
 */
#include "client/ui/DBMemo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldDataLink(this, [this] { return m_link->WriteText(toPlainText()); }))
{
    setTabChangesFocus(true);
    connect(m_link, &FieldDataLink::fieldChanged, this, &DBMemo::showField);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBMemo::updateEditable);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::onContentsChanged);
}

void DBMemo::Reset()
{
    m_link->SetModified(false);
    showField();
}

void DBMemo::showField()
{
    if (!m_link->Bound())
        return;
    ::Field *field = m_link->Field();
    // With an inactive source or a missing field, the box shows empty text.
    const QString text = field && m_link->Active() ? field->Text() : QString();
    m_link->SetModified(false);
    if (text != toPlainText()) {
        // setPlainText fires textChanged; the flag keeps onContentsChanged from starting an edit.
        m_showing = true;
        setPlainText(text);
        m_showing = false;
    }
    updateEditable();
}

void DBMemo::updateEditable()
{
    if (m_link->Bound())
        QPlainTextEdit::setReadOnly(!m_link->CanModify());
    else
        QPlainTextEdit::setReadOnly(m_link->ControlReadOnly());
}

void DBMemo::onContentsChanged()
{
    if (m_showing || !m_link->Bound() || m_link->Modified())
        return;
    const QString typed = toPlainText();
    // Edit can fire fieldChanged, which redraws the field's text through showField. The typed text
    // is saved first so it can be put back below.
    if (!m_link->Edit()) {
        showField();
        QApplication::beep();
        return;
    }
    m_link->SetModified(true);
    if (toPlainText() != typed) {
        m_showing = true;
        setPlainText(typed);
        moveCursor(QTextCursor::End);
        m_showing = false;
    }
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Losing focus to a popup or to another window keeps the input pending; only a real move away
    // writes it.
    if (!m_link->Bound() || event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (m_link->Modified() && !m_link->UpdateRecord()) {
        setFocus(Qt::OtherFocusReason);
        // Focus is asked for again once the event loop runs, if the box can still take it.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isEnabled())
                setFocus(Qt::OtherFocusReason);
        });
    }
}

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    // Esc cancels only when something was typed; otherwise the base class handles the key.
    if (m_link->Bound() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && m_link->Modified()) {
        Reset();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
