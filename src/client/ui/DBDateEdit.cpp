#include "client/ui/DBDateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The lowest date of the box stands for "no date" and shows as a blank.
const QDate emptyDate(1899, 12, 30);

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool startsValue(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return !event->text().isEmpty() && event->text().at(0).isDigit();
    }
}

} // namespace

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateEdit(parent)
    , m_link(new FieldDataLink(this, [this] { return writeDate(); }))
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(emptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    setDate(emptyDate);
    connect(m_link, &FieldDataLink::fieldChanged, this, &DBDateEdit::showField);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBDateEdit::updateEditable);
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::onDateChanged);
    QCalendarWidget *calendar = calendarWidget();
    auto picked = [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_link->Modified())
                m_link->UpdateRecord();
        });
    };
    connect(calendar, &QCalendarWidget::clicked, this, picked);
    connect(calendar, &QCalendarWidget::activated, this, picked);
}

QDate DBDateEdit::Date() const
{
    return date() == emptyDate ? QDate() : date();
}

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
    if (!m_link->Bound())
        return;
    QDate value;
    const ::Field *field = m_link->Field();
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

void DBDateEdit::onDateChanged()
{
    if (m_showing || !m_link->Bound() || m_link->Modified())
        return;
    const QDate typed = date();
    if (!m_link->Edit()) {
        showField();
        QApplication::beep();
        return;
    }
    m_link->SetModified(true);
    if (date() != typed)
        show(typed);
}

bool DBDateEdit::writeDate()
{
    const QDate value = Date();
    QString text;
    if (value.isValid()) {
        text = value.toString(QStringLiteral("yyyy-MM-dd"));
        const ::Field *field = m_link->Field();
        if (field && field->DataType() == FieldDataType::DateTime && !field->IsNull()) {
            const QTime time = field->AsDateTime().time();
            if (time != QTime(0, 0))
                text += QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
        }
    }
    return m_link->WriteText(text);
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    QDateEdit::focusOutEvent(event);
    if (!m_link->Bound() || event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (m_link->Modified() && !m_link->UpdateRecord()) {
        setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isEnabled())
                setFocus(Qt::OtherFocusReason);
        });
    }
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_link->Bound()) {
        if (isEnter(event->key()) && m_link->Modified()) {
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
            setDate(emptyDate);
            event->accept();
            return;
        }
        if (!Date().isValid() && startsValue(event)) {
            setDate(QDate::currentDate());
            setSelectedSection(QDateTimeEdit::YearSection);
            if (event->text().isEmpty() || !event->text().at(0).isDigit()) {
                event->accept(); // a step key only brings today
                return;
            }
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DBDateEdit::mousePressEvent(QMouseEvent *event)
{
    QDateEdit::mousePressEvent(event);
    if (!Date().isValid())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}
