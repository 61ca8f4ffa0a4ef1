#pragma once

#include "client/ui/FieldDataLink.h"

#include <QLineEdit>

class QAction;

// A line edit bound to one field. Unfocused it shows the field's DisplayText,
// focused its Text (the text to edit). The first keystroke puts the dataset
// into edit state (AutoEdit); the typed text is written through
// Field::SetText when the edit is left or Enter is pressed. A text the field
// refuses is reported with the field's message and the edit keeps the focus;
// Esc drops what was typed. Read-only while the field, the source or the
// control is. Without a data source it is a plain line edit.
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(::DataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &fieldName) { m_link->SetFieldName(fieldName); }
    ::Field *Field() const { return m_link->Field(); }
    FieldDataLink *DataLink() const { return m_link; }

    // The control's own read-only switch (the field's comes on top).
    bool ReadOnly() const { return m_link->ControlReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link->SetControlReadOnly(readOnly); }

    // Typed text not yet written to the field.
    bool Modified() const { return m_link->Modified(); }
    // Writes the typed text now; false when the field refused it (told).
    bool UpdateRecord() { return m_link->UpdateRecord(); }
    // Shows the field again, dropping what was typed.
    void Reset();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Writes the text; false when refused (message shown).
    virtual bool writeText();
    // Refuses a keystroke: the beep, and the edit stays as it was.
    static void refuseKey();

private:
    void showField();
    void updateEditable();
    void onTextEdited();
    void keepFocus();

    FieldDataLink *m_link;
};

// A DBEdit for numbers: only the digits, one decimal point (none for an
// integer field) and a leading minus can be typed or pasted; any other key is
// swallowed with the beep (the numeric key filter of the bill headers). The
// text is right-aligned.
class DBNumberEdit : public DBEdit
{
    Q_OBJECT
public:
    explicit DBNumberEdit(QWidget *parent = nullptr);

    // Whether text (thousands separators aside) can still become a number.
    static bool AcceptsText(const QString &text, bool allowDecimals);
    bool AllowDecimals() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A read-only box with an ellipsis button: keys are ignored (the box is filled
// by the dialog the button opens, through the field). The button, F4 and
// Alt+Down raise buttonClicked. SetReadOnly(false) lets the box be typed into.
class DBButtonEdit : public DBEdit
{
    Q_OBJECT
public:
    explicit DBButtonEdit(QWidget *parent = nullptr);
    QAction *ButtonAction() const { return m_button; }

    // What a picker chose besides the shown text: the ids of a multi-choice as
    // "(3,7)", or one bare id. Report conditions are built from it.
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint) { m_hint = hint; }

Q_SIGNALS:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *m_button;
    QString m_hint;
};
