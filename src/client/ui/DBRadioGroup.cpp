/*
 * Shows one field as a set of radio buttons. Each added item pairs a button, whose group id is its
 * position, with a value in m_values, so ids and value indexes stay aligned. The link's field and
 * editing signals call showField, which finds the first item matching the field and checks only
 * that button. A click writes the item's value through the link and then redraws, which puts the
 * check back when the write did not happen.
 */
#include "client/ui/DBRadioGroup.h"

#include "client/data/Field.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

DBRadioGroup::DBRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
    , m_link(new FieldDataLink(this, {}))
    , m_group(new QButtonGroup(this))
    , m_grid(new QGridLayout(this))
{
    connect(m_link, &FieldDataLink::fieldChanged, this, &DBRadioGroup::showField);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBRadioGroup::showField);
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::clicked);
}

QRadioButton *DBRadioGroup::AddItem(const QString &caption,
                                    const QVariant &value,
                                    const QString &name)
{
    auto *button = new QRadioButton(caption, this);
    button->setObjectName(name);
    // The id equals the item's position in m_values, so the third item gets id 2.
    m_group->addButton(button, int(m_values.size()));
    m_values.append(value);
    arrange();
    showField();
    return button;
}

void DBRadioGroup::SetColumns(int columns)
{
    m_columns = qMax(1, columns);
    arrange();
}

void DBRadioGroup::arrange()
{
    const auto buttons = m_group->buttons();
    for (QAbstractButton *button : buttons)
        m_grid->removeWidget(button);
    for (int index = 0; index < m_values.size(); ++index)
        m_grid->addWidget(m_group->button(index), index / m_columns, index % m_columns);
}

int DBRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

QRadioButton *DBRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

void DBRadioGroup::showField()
{
    if (!m_link->Bound())
        return;
    const ::Field *field = m_link->Field();
    int wanted = -1;
    if (field && m_link->Active() && !field->IsNull()) {
        const bool boolean = field->DataType() == FieldDataType::Boolean;
        // When two items hold equal values, the first one wins.
        for (int index = 0; index < m_values.size() && wanted < 0; ++index) {
            const QVariant &value = m_values.at(index);
            if (boolean ? field->Value().toBool() == value.toBool()
                        : field->AsString() == value.toString())
                wanted = index;
        }
    }
    // checkedId is -1 when nothing is checked, so a field with no value and no checked button
    // returns here.
    if (wanted == m_group->checkedId())
        return;
    // An exclusive group keeps one button checked; none is shown for no value.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(m_group->id(button) == wanted);
    m_group->setExclusive(true);
}

void DBRadioGroup::clicked(int index)
{
    if (m_link->Bound() && m_link->CanModify())
        m_link->WriteValue(m_values.at(index));
    // The redraw runs even after a refused or read-only click, so the checked button again matches
    // the field.
    showField();
}
