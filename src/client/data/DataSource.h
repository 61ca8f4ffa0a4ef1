#pragma once

#include "client/data/DataSet.h"

#include <QObject>
#include <QPointer>

// Links a DataSet to the controls that show and edit it. A control listens to
// the signals and, before it writes a field, calls Edit().
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(::DataSet *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    ::DataSet *DataSet() const { return m_dataSet.data(); }
    void SetDataSet(::DataSet *dataSet);
    // The dataset's state; Inactive without a dataset or while not Enabled.
    DataSetState State() const;
    // A disabled source passes nothing on; enabling it again refreshes the controls.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // With AutoEdit a control's edit puts the dataset into edit state.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // Called by a control about to write a field: true when the dataset is
    // (now) in edit or insert state.
    bool Edit();

Q_SIGNALS:
    void stateChanged();
    // field: one field of the current record has a new value; null: the
    // current record as a whole is to be shown anew.
    void dataChanged(Field *field);
    // Rows were added, removed, reordered or replaced: a grid reads them again.
    void recordChanged();
    // The cursor moved to another record.
    void scrolled();
    // The dataset is about to post: a control holding input not yet written
    // writes it now, and clears *accepted when its field refuses it.
    void updateRecord(bool *accepted);

private:
    friend class ::DataSet;
    void notify(::DataSet::Notice notice, Field *field);
    bool collectPendingInput();
    void refresh();

    QPointer<::DataSet> m_dataSet;
    bool m_enabled = true;
    bool m_autoEdit = true;
};
