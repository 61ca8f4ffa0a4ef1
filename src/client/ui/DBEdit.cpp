/*
 * Binds line edits to one field through FieldDataLink, with writeText as the link's write
 * callback. showField fills the text from the field, and the first keystroke enters edit state.
 * Leaving the edit or pressing Enter calls UpdateRecord, which calls writeText back; a refusal
 * keeps the focus. DBNumberEdit checks each keystroke with NumericKeyFilter and AcceptsText, and a
 * NumberTextValidator catches pasted text. DBButtonEdit adds a trailing ellipsis action and opens
 * its dialog from F4 or Alt+Down.
 */
#include "client/ui/DBEdit.h"

#include "client/data/SharedUtilities.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

namespace {

// Paste and other insertions that bypass the key filter go through this.
class NumberTextValidator : public QValidator
{
public:
    explicit NumberTextValidator(DBNumberEdit *edit)
        : QValidator(edit)
        , m_edit(edit)
    {}
    State validate(QString &input, int &) const override
    {
        // AllowDecimals is asked each time, so the check follows whatever field is bound at that
        // moment.
        return DBNumberEdit::AcceptsText(input, m_edit->AllowDecimals()) ? Acceptable : Invalid;
    }

private:
    DBNumberEdit *m_edit;
};

QIcon ellipsisIcon(const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    // 16×16 logical pixels scaled by the device pixel ratio. Three dots at x 2.5, 7 and 11.5 near
    // the bottom edge, in the palette's ButtonText colour.
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widget->palette().color(QPalette::ButtonText));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(2.5 + i * 4.5, 10.0, 2.4, 2.4));
    return QIcon(pixmap);
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------------------
// DBEdit

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldDataLink(this, [this] { return writeText(); }))
{
    // fieldChanged refreshes the text, and editingChanged switches read-only as the dataset's
    // state changes.
    connect(m_link, &FieldDataLink::fieldChanged, this, &DBEdit::showField);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBEdit::updateEditable);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
}

void DBEdit::Reset()
{
    m_link->SetModified(false);
    showField();
}

void DBEdit::showField()
{
    if (!m_link->Bound())
        return;
    ::Field *field = m_link->Field();
    QString text;
    if (field && m_link->Active()) {
        // A focused, modifiable edit shows the text to edit. Otherwise it shows the display text,
        // which is why focus changes call showField.
        text = hasFocus() && m_link->CanModify() ? field->Text() : field->DisplayText();
        setAlignment((field->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        const bool sized = field->DataType() == FieldDataType::String && field->Size() > 0;
        // Sized string fields limit typing to their size; other fields get QLineEdit's default of
        // 32767.
        setMaxLength(sized ? field->Size() : 32767);
    }
    m_link->SetModified(false);
    // Leaves an unchanged text alone, so its cursor and selection are kept.
    if (text != this->text())
        setText(text);
    updateEditable();
}

void DBEdit::updateEditable()
{
    if (m_link->Bound())
        QLineEdit::setReadOnly(!m_link->CanModify());
    else
        QLineEdit::setReadOnly(m_link->ControlReadOnly());
}

void DBEdit::onTextEdited()
{
    // Only the first keystroke after a refresh needs edit state.
    if (!m_link->Bound() || m_link->Modified())
        return;
    const QString typed = text();
    const int position = cursorPosition();
    if (!m_link->Edit()) {
        showField();
        refuseKey();
        return;
    }
    m_link->SetModified(true);
    // Entering edit state can refresh the field and replace the typed text; it and the cursor are
    // restored.
    if (text() != typed) {
        setText(typed);
        setCursorPosition(position);
    }
}

bool DBEdit::writeText()
{
    return m_link->WriteText(text());
}

void DBEdit::refuseKey()
{
    QApplication::beep();
}

void DBEdit::keepFocus()
{
    setFocus(Qt::OtherFocusReason);
    selectAll();
    // A message box shown meanwhile gives the focus back to where it went.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && isEnabled()) {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        }
    });
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    // On entry a text not yet typed over switches from display text to edit text.
    if (m_link->Bound() && !m_link->Modified())
        showField();
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    // The base handler runs first, so hasFocus is already false when showField picks the display
    // text.
    QLineEdit::focusOutEvent(event);
    if (!m_link->Bound())
        return;
    // A context menu or another application taking the focus is no exit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A refused write keeps the focus. A successful or unneeded one shows the field again in
    // display form.
    if (m_link->Modified() && !m_link->UpdateRecord()) {
        keepFocus();
        return;
    }
    if (!m_link->Modified())
        showField();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_link->Bound()) {
        if (isEnter(event->key()) && m_link->Modified()) {
            // A successful write passes Enter on to QLineEdit, so returnPressed still fires.
            if (!m_link->UpdateRecord()) {
                selectAll();
                event->accept();
                return;
            }
        } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
                   && m_link->Modified()) {
            Reset();
            selectAll();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// DBNumberEdit

DBNumberEdit::DBNumberEdit(QWidget *parent)
    : DBEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberTextValidator(this));
}

bool DBNumberEdit::AllowDecimals() const
{
    const ::Field *field = Field();
    // Unbound edits allow decimals; only Integer and SmallInt fields refuse them.
    return !field
           || (field->DataType() != FieldDataType::Integer
               && field->DataType() != FieldDataType::SmallInt);
}

bool DBNumberEdit::AcceptsText(const QString &text, bool allowDecimals)
{
    static const QRegularExpression withDecimals(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]*$"));
    QString plain = text;
    // Commas are dropped before the check, so "1,234.5" is read as "1234.5". Partial forms such as
    // "", "-" or "." still pass, while "1.2.3" fails.
    plain.remove(QLatin1Char(','));
    return (allowDecimals ? withDecimals : whole).match(plain).hasMatch();
}

void DBNumberEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool shortcut = event->modifiers()
                          & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shortcuts and read-only edits skip the filter and reach QLineEdit unchanged.
    if (!typed.isEmpty() && !shortcut && !isReadOnly()) {
        for (QChar c : typed) {
            if (!c.isPrint())
                continue; // Backspace, Delete, Enter, Esc, Tab: no text
            QChar key = c;
            // NumericKeyFilter gets a copy of the character, so only its yes or no is used.
            if (!NumericKeyFilter(key)) {
                refuseKey();
                event->accept();
                return;
            }
        }
        if (typed.at(0).isPrint()) {
            QString result = text();
            int start = cursorPosition();
            int length = 0;
            if (hasSelectedText()) {
                start = selectionStart();
                length = int(selectedText().size());
            }
            // Builds the text as the key would leave it, replacing a selection or inserting at the
            // cursor. For example, "12.5" with the cursor at the end plus "." gives "12.5.", which
            // is refused.
            result.replace(start, length, typed);
            if (!AcceptsText(result, AllowDecimals())) {
                refuseKey();
                event->accept();
                return;
            }
        }
    }
    DBEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// DBButtonEdit

DBButtonEdit::DBButtonEdit(QWidget *parent)
    : DBEdit(parent)
    , m_button(new QAction(this))
{
    m_button->setIcon(ellipsisIcon(this));
    m_button->setObjectName(QStringLiteral("ButtonAction"));
    addAction(m_button, QLineEdit::TrailingPosition);
    connect(m_button, &QAction::triggered, this, &DBButtonEdit::buttonClicked);
    // Starts with the control's read-only switch on, so the box cannot be typed into until
    // SetReadOnly(false).
    SetReadOnly(true);
}

void DBButtonEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if ((event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) || altDown) {
        // A disabled box still swallows the key but raises no signal.
        if (isEnabled())
            Q_EMIT buttonClicked();
        event->accept();
        return;
    }
    DBEdit::keyPressEvent(event);
}
