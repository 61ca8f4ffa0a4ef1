/*
 * Keeps the tick in step with the field behind the box. showField reads the field again whenever
 * the field or the editing state changes. nextCheckState turns a click into a write to the field
 * rather than a plain toggle. An unbound box behaves like a plain check box unless it is set
 * read-only.
 */
#include "client/ui/DBCheckBox.h"

DBCheckBox::DBCheckBox(QWidget *parent)
    : DBCheckBox(QString(), parent)
{}

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
    , m_link(new FieldDataLink(this, {}))
{
    connect(m_link, &FieldDataLink::fieldChanged, this, &DBCheckBox::showField);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBCheckBox::showField);
}

void DBCheckBox::SetValueChecked(const QString &value)
{
    m_valueChecked = value;
    showField();
}

void DBCheckBox::SetValueUnchecked(const QString &value)
{
    m_valueUnchecked = value;
    showField();
}

bool DBCheckBox::fieldIsChecked(const ::Field &field) const
{
    if (field.IsNull())
        return false;
    if (field.DataType() == FieldDataType::Boolean)
        return field.Value().toBool();
    // Applies only when ValueChecked is itself a number. Then any non-zero value ticks the box,
    // for example 1 or the default -1.
    if (field.IsNumeric() && !m_valueChecked.isEmpty()) {
        bool numeric = false;
        m_valueChecked.toDouble(&numeric);
        if (numeric)
            return field.Value().toDouble() != 0;
    }
    // Other fields compare text without case, so "y" matches a ValueChecked of "Y".
    return field.AsString().compare(m_valueChecked, Qt::CaseInsensitive) == 0;
}

void DBCheckBox::showField()
{
    if (!m_link->Bound())
        return;
    const ::Field *field = m_link->Field();
    // A missing field or an inactive source shows the box unticked.
    const bool checked = field && m_link->Active() && fieldIsChecked(*field);
    if (isChecked() != checked)
        setChecked(checked);
}

void DBCheckBox::nextCheckState()
{
    if (!m_link->Bound()) {
        if (!m_link->ControlReadOnly())
            QCheckBox::nextCheckState();
        return;
    }
    if (!m_link->CanModify())
        return;
    const bool checked = !isChecked();
    if (m_link->Field()->DataType() == FieldDataType::Boolean)
        m_link->WriteValue(checked);
    else
        m_link->WriteText(checked ? m_valueChecked : m_valueUnchecked);
    // The box is redrawn from the field after the write, so a write that is refused leaves the box
    // showing the field's real value.
    showField();
}
