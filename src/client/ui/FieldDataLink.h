#pragma once

#include "client/data/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// Ties one data-aware control to one field of a DataSource's dataset. The link
// listens to the source, tells the control when to show the field anew and
// when its editability changed, puts the dataset into edit state before the
// control writes (AutoEdit), and keeps the control's input that is not
// written yet ("modified") so that UpdateRecord can write it before a post.
//
// A control without a data source is unbound and works as a plain widget.
// The field is looked up by name every time: a dataset that is closed and
// opened again makes new fields.
class FieldDataLink : public QObject
{
    Q_OBJECT
public:
    // write: puts the control's pending input into the field; false when the
    // field refused it (the user has been told).
    FieldDataLink(QWidget *control, std::function<bool()> write);
    ~FieldDataLink() override;

    ::DataSource *DataSource() const { return m_source.data(); }
    void SetDataSource(::DataSource *source);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &fieldName);

    bool Bound() const { return !m_source.isNull(); }
    ::DataSet *DataSet() const;
    ::Field *Field() const; // null when unbound, closed or no such field
    bool Active() const;    // the source is enabled and its dataset open
    bool Editing() const;   // the dataset is in edit or insert state

    // The control's own read-only switch, on top of the field's.
    bool ControlReadOnly() const { return m_readOnly; }
    void SetControlReadOnly(bool readOnly);
    // The field may be written through this control at all: bound, active,
    // the field found, a data field that is not read-only, the control not
    // read-only. (With AutoEdit off in browse state it still can be, after the
    // program puts the dataset into edit state.)
    bool CanModify() const;

    // Puts the dataset into edit state (DataSource::Edit) unless it is there;
    // true when it is now in edit or insert state. A refusal by the dataset's
    // handlers is shown to the user (an Abort stays silent). Notices the
    // dataset sends meanwhile do not reload the control.
    bool Edit();

    // The control holds input that is not written to the field yet.
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // Writes the pending input, if any; false when the field refused it.
    bool UpdateRecord();
    // Writes the pending input of every control bound to dataSet; false at
    // the first refusal (that control keeps the focus). The dataset asks for
    // this itself before it posts (DataSource::updateRecord), so text still
    // being typed is never lost.
    static bool UpdateRecord(const ::DataSet *dataSet);

    // Writes value (SetValue) or text (SetText) into the field after Edit();
    // a refusal is shown to the user and returns false.
    bool WriteValue(const QVariant &value);
    bool WriteText(const QString &text);

private:
    bool write(const std::function<void(::Field &)> &set, bool keepInputOnRefusal);

public:
    // Shows a refusal (DataError or other exception) to the user; an
    // AbortError shows nothing.
    static void ShowError(std::exception_ptr error);

Q_SIGNALS:
    // The control shows its field anew (the record moved, the value changed,
    // the dataset opened or closed); pending input is dropped.
    void fieldChanged();
    // The dataset's state or the field's editability changed.
    void editingChanged();

private:
    void onDataChanged(::Field *field);
    void onStateChanged();
    void reload();

    QWidget *m_control;
    std::function<bool()> m_write;
    QPointer<::DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_quiet = false; // notices are ours (Edit, WriteValue): no reload
};

// Visits every visible record of dataSet in order, the cursor standing on
// it, and puts the cursor back where it was. Refuses (false) when the dataset
// is closed or a record is being edited, since moving would post it. The
// dataset's scroll events run as the cursor moves; other controls bound to it
// hear only scroll notices, never a change of rows.
bool VisitRecords(::DataSet *dataSet, const std::function<void()> &visit);

// Plain-text order of field values: Null first, numbers and dates by value,
// text in Chinese order without regard to case (as the dataset sorts) and
// then by code point.
int CompareFieldValues(const QVariant &a, const QVariant &b);
