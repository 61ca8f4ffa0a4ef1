/*
 * Binds a QDateEdit to one field through FieldDataLink and shows the lowest allowed date,
 * emptyDate, as a blank, so a Null field and an empty box are the same value. Digits and
 * separators bypass the section editing of QDateEdit and go in as plain text; validate holds a
 * partial text until the box is left, and ParseDate turns it into a date. The first change, typed
 * or stepped, calls Edit and sets Modified. UpdateRecord then calls writeDate on exit, on Enter,
 * or after a calendar pick. m_showing marks changes made by the code so that onDateChanged does
 * not count them as the user's. MakeDatePicker and DateRangePeriods are unbound helpers for date
 * panels.
 */
#include "client/ui/DBDateEdit.h"

#include "client/data/MessageService.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The lowest date of the box stands for "no date" and shows as a blank.
const QDate emptyDate(1899, 12, 30);

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A step key in an empty box starts from today.
bool isStepKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// A key that goes into the typed text: a digit or a separator.
bool isDateCharacter(const QKeyEvent *event)
{
    // Any modifier besides Shift or the keypad makes the key a shortcut, not typed text.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    const QString text = event->text();
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return c.isDigit() || c == u'-' || c == u'/' || c == u'.';
}

} // namespace

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateEdit(parent)
    , m_link(new FieldDataLink(this, [this] { return writeDate(); }))
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // QDateTimeEdit shows the special value text whenever the date equals the minimum, so
    // emptyDate appears as the single blank set below.
    setMinimumDate(emptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    setDate(emptyDate);
    connect(m_link, &FieldDataLink::fieldChanged, this, &DBDateEdit::showField);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBDateEdit::updateEditable);
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::onDateChanged);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBDateEdit::onTextEdited);
    QCalendarWidget *calendar = calendarWidget();
    // Deferred to the event loop, so the write runs after the click has been handled and the box
    // holds the picked date.
    auto picked = [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_link->Modified())
                m_link->UpdateRecord();
        });
    };
    connect(calendar, &QCalendarWidget::clicked, this, picked);
    connect(calendar, &QCalendarWidget::activated, this, picked);
}

QDate DBDateEdit::ParseDate(const QString &text)
{
    // A four-digit year, then a month and a day of one or two digits, with any of "-", "/" or "."
    // between them. For example, "2024/2/3" gives 2024-02-03, while "2024-2-30" matches but builds
    // an invalid QDate.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return QDate();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Dates at or before emptyDate are refused, because that value means "no date".
    return date.isValid() && date > emptyDate ? date : QDate();
}

QValidator::State DBDateEdit::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // Only the box's own form is a value while typing; anything on the way
    // to a date is held as it stands until the box is left.
    if (input.trimmed().isEmpty())
        return QValidator::Acceptable;
    // "2024-2-3" fails this form and "2024-13-01" fails ParseDate, yet both match the partial form
    // and stay Intermediate until exit. A letter matches neither and is Invalid, so the box
    // rejects it.
    static const QRegularExpression shown(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (shown.match(input).hasMatch() && ParseDate(input).isValid())
        return QValidator::Acceptable;
    static const QRegularExpression partial(
        QStringLiteral("^\\s*\\d{0,4}(?:[-/.]\\d{0,2}){0,2}\\s*$"));
    return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void DBDateEdit::fixup(QString &input) const
{
    // What was typed is never made into some other date.
    Q_UNUSED(input);
}

// An empty text maps to the blank date. A text that ParseDate cannot read keeps the current value,
// so a half-typed date never moves it.
QDateTime DBDateEdit::dateTimeFromText(const QString &text) const
{
    if (text.trimmed().isEmpty())
        return QDateTime(emptyDate, QTime(0, 0));
    const QDate date = ParseDate(text);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : dateTime();
}

QDate DBDateEdit::Date() const
{
    return date() == emptyDate ? QDate() : date();
}

// Goes through setDate with m_showing clear, so a bound box reacts as to a user change and enters
// edit state.
void DBDateEdit::SetDate(const QDate &value)
{
    setDate(value.isValid() ? value : emptyDate);
}

void DBDateEdit::Reset()
{
    m_link->SetModified(false);
    showField();
}

bool DBDateEdit::editable() const
{
    // Bound, the link decides. Unbound, only the control's own switch counts.
    return m_link->Bound() ? m_link->CanModify() : !m_link->ControlReadOnly();
}

void DBDateEdit::show(const QDate &value)
{
    m_showing = true;
    setDate(value.isValid() && value > emptyDate ? value : emptyDate);
    m_showing = false;
}

void DBDateEdit::showField()
{
    // Unbound boxes keep whatever the code or the user set; only a bound box is refreshed from the
    // field.
    if (!m_link->Bound())
        return;
    QDate value;
    const ::Field *field = m_link->Field();
    // A Null field, an inactive link or a value that does not convert to a date all show the
    // blank.
    if (field && m_link->Active() && !field->IsNull()) {
        const auto converted = ::Field::convertValue(FieldDataType::Date, field->Value());
        if (converted && converted->isValid())
            value = converted->toDateTime().date();
    }
    m_link->SetModified(false);
    show(value);
    updateEditable();
}

void DBDateEdit::updateEditable()
{
    QDateEdit::setReadOnly(!editable());
}

void DBDateEdit::onTextEdited()
{
    // Only the first edit matters: once Modified is set, the text is written on exit.
    if (!m_link->Bound() || m_link->Modified())
        return;
    const QString typed = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    if (!m_link->Edit()) {
        showField();
        QApplication::beep();
        return;
    }
    m_link->SetModified(true);
    // Edit can refresh the field and overwrite the text just typed, so the typed text and cursor
    // are put back under m_showing.
    if (lineEdit()->text() != typed) { // going into edit state showed the field again
        m_showing = true;
        lineEdit()->setText(typed);
        lineEdit()->setCursorPosition(cursor);
        m_showing = false;
    }
}

void DBDateEdit::startTyping()
{
    // Typing into an empty or wholly selected box starts a new text.
    QLineEdit *edit = lineEdit();
    if (edit->text() != specialValueText()
        && !(edit->hasSelectedText() && edit->selectedText() == edit->text()))
        return;
    m_showing = true;
    edit->clear();
    m_showing = false;
}

bool DBDateEdit::typedTextPending() const
{
    // True while the text is neither empty nor a complete, valid "yyyy-MM-dd", so it may not yet
    // be the box's date.
    QString text = lineEdit()->text();
    int pos = 0;
    return validate(text, pos) != QValidator::Acceptable;
}

bool DBDateEdit::refuseTypedText()
{
    const QString typed = lineEdit()->text().trimmed();
    // Returns false for an empty text or a readable date. Otherwise it shows an error naming the
    // field's label, or a fixed label when unbound, and the text, and returns true.
    if (typed.isEmpty() || ParseDate(typed).isValid())
        return false;
    const ::Field *field = m_link->Field();
    const QString label = field ? field->DisplayLabel() : QStringLiteral("日期");
    MessageService::instance().error(
        QStringLiteral("“%1”的内容必须是日期，“%2”不是有效的日期，请按“年-月-日”输入，"
                       "例如 2024-03-05。")
            .arg(label, typed));
    return true;
}

void DBDateEdit::onDateChanged()
{
    // Covers changes from step keys, Delete and the calendar. Changes made while showing, or after
    // edit state is already entered, are ignored.
    if (m_showing || !m_link->Bound() || m_link->Modified())
        return;
    const QDate typed = date();
    if (!m_link->Edit()) {
        showField();
        QApplication::beep();
        return;
    }
    m_link->SetModified(true);
    // The same restore as in onTextEdited, done through show so that this handler is not entered
    // again.
    if (date() != typed)
        show(typed);
}

// The link's write callback, reached through UpdateRecord. It reads the text, not date(), because
// an Intermediate text such as "2024-2-3" has not yet become the box's date.
bool DBDateEdit::writeDate()
{
    if (refuseTypedText())
        return false;
    const QString typed = lineEdit()->text().trimmed();
    const QDate value = typed.isEmpty() ? QDate() : ParseDate(typed);
    QString text;
    if (value.isValid()) {
        text = value.toString(QStringLiteral("yyyy-MM-dd"));
        const ::Field *field = m_link->Field();
        // Keeps the stored time of a DateTime field. For example, a field at 2024-03-05 14:30:00
        // and a typed "2024-4-1" write "2024-04-01 14:30:00".
        if (field && field->DataType() == FieldDataType::DateTime && !field->IsNull()) {
            const QTime time = field->AsDateTime().time();
            if (time != QTime(0, 0))
                text += QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
        }
    }
    return m_link->WriteText(text);
}

void DBDateEdit::focusInEvent(QFocusEvent *event)
{
    // The date box would show its value again over a text still to be corrected.
    if (typedTextPending())
        QAbstractSpinBox::focusInEvent(event);
    else
        QDateEdit::focusInEvent(event);
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    // Only a real exit writes. Popup or window switches leave the typed text in place.
    const bool leaving = event->reason() != Qt::PopupFocusReason
                         && event->reason() != Qt::ActiveWindowFocusReason;
    if (!leaving) {
        // The calendar or another window took the focus for a while: what
        // was typed waits for the box's return (the spin box would undo it).
        if (typedTextPending())
            QWidget::focusOutEvent(event);
        else
            QDateEdit::focusOutEvent(event);
        return;
    }
    bool refused = false;
    if (m_link->Bound())
        refused = m_link->Modified() && !m_link->UpdateRecord();
    else if (typedTextPending())
        refused = refuseTypedText();
    if (!refused) {
        // Unbound, the typed text that passed refuseTypedText becomes the box's date.
        if (!m_link->Bound() && typedTextPending()) // unbound: the typed date becomes the value
            SetDate(ParseDate(lineEdit()->text()));
        QDateEdit::focusOutEvent(event);
        return;
    }
    // Skips the spin box's exit handling, which would replace the rejected text. Focus is taken
    // back now and again after the event loop, in case a message box moved it.
    QWidget::focusOutEvent(event);
    setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && isEnabled())
            setFocus(Qt::OtherFocusReason);
    });
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_link->Bound()) {
        if (isEnter(event->key()) && m_link->Modified()) {
            // A refused write swallows Enter, so the text stays to be corrected.
            if (!m_link->UpdateRecord()) {
                event->accept();
                return;
            }
        } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
                   && m_link->Modified()) {
            Reset();
            event->accept();
            return;
        }
    }
    if (editable()) {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            // Setting the blank date goes through onDateChanged, so Delete also enters edit state.
            setDate(emptyDate);
            event->accept();
            return;
        }
        if (isDateCharacter(event)) {
            startTyping();
            QAbstractSpinBox::keyPressEvent(event); // the text as typed, not section by section
            return;
        }
        // In an empty box, Up, Down, PageUp or PageDown only sets today, with the year selected
        // for the next step.
        if (!Date().isValid() && isStepKey(event)) {
            setDate(QDate::currentDate());
            setSelectedSection(QDateTimeEdit::YearSection);
            event->accept(); // a step key only brings today
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DBDateEdit::mousePressEvent(QMouseEvent *event)
{
    QDateEdit::mousePressEvent(event);
    // A calendar opened on an empty box turns to the current month instead of emptyDate's.
    if (!Date().isValid())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}

QDateEdit *MakeDatePicker(const QString &name, QWidget *parent)
{
    // A plain QDateEdit with no FieldDataLink, so none of the blank-date or write handling
    // applies.
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QStringList DateRangePeriods()
{
    // A fixed list of nine entries; callers rely on its order.
    return {QStringLiteral("今天"),
            QStringLiteral("昨天"),
            QStringLiteral("前天"),
            QStringLiteral("本周"),
            QStringLiteral("上周"),
            QStringLiteral("本月"),
            QStringLiteral("上月"),
            QStringLiteral("本年"),
            QStringLiteral("上年")};
}
