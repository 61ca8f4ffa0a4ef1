#pragma once

#include "client/data/DataSet.h"
#include "client/ui/FrmRoot.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class DataSource;
class DBComboBox;
class DBEdit;
class Field;
class QPushButton;
class QTabWidget;
class TData;

// The modal editor of one record of a shared dataset. It edits the dataset in
// place: in mode "M" the record the calling list points at, in "A" a record
// it appends and in "I" one it inserts at the current position. It fills a
// new record's defaults (next ID, BH, RQ, ZT), refuses to post while a
// required field is empty, refuses to save a duplicate, applies every change
// to the server at once (no error allowed), saves and starts the next record
// (新增), and moves to the previous or next record with a save prompt.
//
// A kind of record is a subclass: its constructor builds the input controls
// on TabSheet_JBXX (and pages of its own) bound to EditSource(), binds
// RzDBEdit_ID to a field; its FormShow sets TableName and RequiredFields,
// opens the lookup datasets and then calls the base FormShow; it overrides
// dsOnNewRecord, sDataChange, SetDuplicateValue and MyAfterApplyUpdates as it
// needs.
class TfrmComEdit : public TFrmRoot
{
    Q_OBJECT
public:
    TfrmComEdit(TData &data,
                DataSet *dataSet,
                const QString &mode /* "A", "I", "M" */,
                QWidget *parent = nullptr);
    ~TfrmComEdit() override;

    // --- properties
    QString EditMode;       // "A", "I", anything else modifies
    QString TableName;      // whose largest ID gives a new record's ID; empty: no automatic ID
    QString RequiredFields; // "BH;MC;DQID"; upper-cased and closed with ";" on show
    QString DuplicateCheck; // label + "|" + a query returning a row for a duplicate
    // Further rules of the same form, checked in order after DuplicateCheck.
    QStringList DuplicateChecks;
    QString EditCaption; // when set, the window caption
    DataSet *EditDataSet() const { return m_editDataSet; }
    QVector<QVariant> OldValues; // the record as it entered insert or edit state
    const DataSetEvents &SavedEvents() const;
    bool Applied = false; // the last save reached the server without errors
    QString SavedID, SavedBH, SavedName;

    // The data source every control of the editor binds to (RzDBEdit_ID's).
    ::DataSource *EditSource() const { return m_source; }
    // A field's value as the record entered insert or edit state.
    QVariant OldValue(const QString &fieldName) const;

    // Fills a data-aware combo box's list as it drops down (the dictionary
    // lists and the "EMPLOYEE" box); installed once by whoever provides the
    // lists. Editors that fill their combo boxes themselves say so with
    // FillsOwnComboBoxes.
    using ComboBoxFiller = std::function<void(DBComboBox *comboBox)>;
    static void SetComboBoxFiller(ComboBoxFiller filler);

    // --- components
    QWidget *RzPanelClient = nullptr;
    QTabWidget *RzPageClient = nullptr;
    QWidget *TabSheet_JBXX = nullptr;
    DBEdit *RzDBEdit_ID = nullptr;
    QWidget *RzPanelLeft = nullptr;
    QPushButton *btnPrior_New = nullptr;
    QPushButton *btnNext_New = nullptr;
    QPushButton *btnInsert_New = nullptr;
    QPushButton *btnOk_New = nullptr;
    QPushButton *btnCancel_New = nullptr;

    void done(int result) override;

public Q_SLOTS:
    virtual void btnInsert_NewClick();
    virtual void btnOk_NewClick();
    virtual void btnCancel_NewClick();
    virtual void btnPrior_NewClick();
    virtual void btnNext_NewClick();

protected:
    // --- the handlers, in slot order
    virtual void FormShow();
    virtual void FormClose();
    virtual void dsOnNewRecord(DataSet &dataSet);
    virtual void dsAfterInsert(DataSet &dataSet);
    virtual void dsBeforeEdit(DataSet &dataSet);
    virtual void dsBeforePost(DataSet &dataSet);
    virtual void dsAfterPost(DataSet &) {}
    virtual void dsBeforeScroll(DataSet &) {}
    virtual void dsAfterScroll(DataSet &) {}
    virtual void dsAfterApplyUpdates(DataSet &) {}
    // A field of the record changed (null: the record as a whole) while the
    // record is being edited or inserted.
    virtual void sDataChange(Field *) {}
    virtual void dsOnCalcFields(DataSet &) {}
    virtual void MyAfterApplyUpdates() {}
    virtual void SetDuplicateValue() {}
    // Changes of the record kept outside the dataset (a chosen picture):
    // they count as unsaved for 前一/后一, are written by the kind's
    // MyAfterApplyUpdates and dropped by DiscardPendingChanges.
    virtual bool HasPendingChanges() const { return false; }
    virtual void DiscardPendingChanges() {}

    // The item editor fills its own combo boxes.
    virtual bool FillsOwnComboBoxes() const { return false; }
    // Sets the component name, which is also the caption until show.
    void SetComponentName(const QString &name);

    TData &Data() const { return m_data; }
    void showEvent(QShowEvent *event) override;

private:
    bool editing() const;
    void save(bool close, bool newRecord);
    bool duplicateFound();
    // The current record is being edited or holds an unapplied change.
    bool recordChanged() const;
    // Posts the record being edited; false when a check stopped it.
    bool post();
    // Applies the change log allowing no error; false when anything was refused.
    bool apply();
    void moveRecord(bool forward);
    void discardEdits();
    void restyleControls();
    void arrangeEnterOrder();

    TData &m_data;
    DataSet *m_editDataSet = nullptr;
    ::DataSource *m_source = nullptr;
    std::unique_ptr<DataSetEventsGuard> m_savedEvents;
    bool m_shown = false;
    bool m_closed = false;
};
