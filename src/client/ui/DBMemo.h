#pragma once

#include "client/ui/FieldDataLink.h"

#include <QPlainTextEdit>

// A multi-line text box bound to one field (a memo such as a CV or a remark).
// The first change puts the dataset into edit state; the text is written
// through Field::SetText when the box is left. A refused text is reported and
// the box keeps the focus; Esc drops what was typed. Read-only while the
// field, the source or the control is.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(::DataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &fieldName) { m_link->SetFieldName(fieldName); }
    ::Field *Field() const { return m_link->Field(); }
    FieldDataLink *DataLink() const { return m_link; }

    bool ReadOnly() const { return m_link->ControlReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link->SetControlReadOnly(readOnly); }
    bool Modified() const { return m_link->Modified(); }
    bool UpdateRecord() { return m_link->UpdateRecord(); }
    void Reset();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showField();
    void updateEditable();
    void onContentsChanged();

    FieldDataLink *m_link;
    bool m_showing = false;
};
