#pragma once

#include "client/ui/FieldDataLink.h"

#include <QCheckBox>

// A check box bound to one field. A Boolean field is ticked when true; any
// other field when its text equals ValueChecked (a number field: when it is
// not 0). A click puts the dataset into edit state and writes at once:
// true/false into a Boolean field, otherwise ValueChecked or ValueUnchecked
// through Field::SetText ("-1" and "0" by default, as the database keeps
// truth). Read-only while the field, the source or the control is.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(::DataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &fieldName) { m_link->SetFieldName(fieldName); }
    ::Field *Field() const { return m_link->Field(); }
    FieldDataLink *DataLink() const { return m_link; }

    bool ReadOnly() const { return m_link->ControlReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link->SetControlReadOnly(readOnly); }

    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &value);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &value);

protected:
    void nextCheckState() override;

private:
    void showField();
    bool fieldIsChecked(const ::Field &field) const;

    FieldDataLink *m_link;
    QString m_valueChecked = QStringLiteral("-1");
    QString m_valueUnchecked = QStringLiteral("0");
};
