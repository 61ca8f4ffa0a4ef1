#pragma once

#include "client/ui/FieldDataLink.h"

#include <QDateEdit>
#include <QStringList>

// A date box with a drop-down calendar bound to one field, shown and written
// as "yyyy-mm-dd" (a time the field holds is kept). A Null date shows an
// empty box; Delete empties it, and the first key or the calendar of an empty
// box starts from today. The first change puts the dataset into edit state;
// the date is written when the box is left, on Enter, or at once when picked
// in the calendar. A refused date is reported and the box keeps the focus.
// Works on date fields and on text fields that hold dates.
//
// Digits and separators are typed as free text ("2024-2-3", "2024/12/31"),
// not section by section: a typed text that is no date ("2099-13-45") is
// refused with a message and stays to be corrected, instead of the box
// turning it into some other date.
class DBDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    ::DataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(::DataSource *source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString &fieldName) { m_link->SetFieldName(fieldName); }
    ::Field *Field() const { return m_link->Field(); }
    FieldDataLink *DataLink() const { return m_link; }

    bool ReadOnly() const { return m_link->ControlReadOnly(); }
    void SetReadOnly(bool readOnly) { m_link->SetControlReadOnly(readOnly); }

    // The date shown; invalid when the box is empty.
    QDate Date() const;
    // Sets the date as the user would (edit state, written on exit).
    void SetDate(const QDate &date);
    bool Modified() const { return m_link->Modified(); }
    bool UpdateRecord() { return m_link->UpdateRecord(); }
    void Reset();

    // The date a typed text stands for: "yyyy-m-d" with "-", "/" or "."
    // between the parts; invalid when it is no date.
    static QDate ParseDate(const QString &text);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

protected:
    QDateTime dateTimeFromText(const QString &text) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showField();
    void updateEditable();
    void onDateChanged();
    void onTextEdited();
    void startTyping();
    bool typedTextPending() const;
    bool refuseTypedText();
    void show(const QDate &date);
    bool writeDate();
    bool editable() const;

    FieldDataLink *m_link;
    bool m_showing = false;
};

// A date picker of a date panel (bill lists, reports): not bound to a field,
// named name, "yyyy-MM-dd" with a drop-down calendar.
QDateEdit *MakeDatePicker(const QString &name, QWidget *parent);
// The entries of a date panel's 时段 chooser, in order: the periods that
// DateRangeByName knows.
QStringList DateRangePeriods();
