#pragma once

#include "client/ui/FieldDataLink.h"

#include <QGroupBox>
#include <QVariant>
#include <QVector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A captioned group of radio buttons bound to one field: each item stands
// for a value, and the button of the value the field holds is the one
// checked (none for Null or a value no item has; a Boolean field compares as
// true or false). A click puts the dataset into edit state and writes the
// item's value. The items flow row by row into Columns columns. Read-only
// while the field, the source or the control is: a click then changes
// nothing.
class DBRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DBRadioGroup(const QString &title, QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(::DataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &fieldName) { m_link->SetFieldName(fieldName); }
    ::Field *Field() const { return m_link->Field(); }
    FieldDataLink *DataLink() const { return m_link; }

    bool ReadOnly() const { return m_link->ControlReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link->SetControlReadOnly(readOnly); }

    // Adds an item; its button is named name.
    QRadioButton *AddItem(const QString &caption, const QVariant &value, const QString &name);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);

    // The checked item, -1 for none.
    int ItemIndex() const;
    QRadioButton *Button(int index) const;

private:
    void showField();
    void clicked(int index);
    void arrange();

    FieldDataLink *m_link;
    QButtonGroup *m_group;
    QGridLayout *m_grid;
    QVector<QVariant> m_values;
    int m_columns = 1;
};
