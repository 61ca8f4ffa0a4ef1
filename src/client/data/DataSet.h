#pragma once

#include "client/data/DataConnection.h"
#include "client/data/Field.h"
#include "client/data/ReconcileAction.h"

#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DataSource;

// Thrown by a handler to cancel the operation it was called for, silently:
// the user has already been told why. Callers let it pass; the application
// ignores it.
class AbortError : public std::exception
{
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

[[noreturn]] inline void Abort()
{
    throw AbortError();
}

enum class DataSetState {
    Inactive,
    Browse,
    Edit,
    Insert,
    CalcFields, // OnCalcFields runs: fields read and write the record being calculated
    Filter,     // OnFilterRecord runs: fields read the record being tested
};

// Where a record stands in the change log.
enum class RecordStatus { Unmodified, Modified, Inserted, Deleted };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// What to do when a post fails.
enum class DataAction { Fail, Abort, Retry };

// A record the server refused, as OnReconcileError sees it. Values run
// parallel to the dataset's Fields(). A handler that answers Correct leaves
// the corrected values in newValues.
struct ReconcileError
{
    RecordStatus kind = RecordStatus::Modified; // Inserted, Modified or Deleted
    QString message;                            // the server's
    QVector<QVariant> oldValues;                // original values; empty for an insert
    QVector<QVariant> newValues;                // current values; empty for a delete
};

class DataSet;
using DataSetNotifyEvent = std::function<void(DataSet &)>;

// The dataset's events. A window that installs its own handlers saves the
// whole struct first and assigns it back when it closes (DataSetEventsGuard),
// so no handler outlives its window. A Before handler cancels the operation by
// throwing AbortError (Abort()).
struct DataSetEvents
{
    DataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    DataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    DataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetNotifyEvent OnNewRecord;  // a new record's defaults; they do not count as a change
    DataSetNotifyEvent OnCalcFields; // sets the Calculated fields of the record being calculated
    DataSetNotifyEvent BeforeApplyUpdates, AfterApplyUpdates;
    std::function<ReconcileAction(DataSet &, ReconcileError &)> OnReconcileError;
    std::function<DataAction(DataSet &, const DataError &)> OnPostError;
};

// The client dataset: an in-memory table of typed fields with a cursor, edit
// states, a change log with original values, filters, index orders,
// aggregates and a local file. Rows come from the server through a provider
// (Open) or are made on the client (CreateDataSet). Every failure is a
// DataError with a message for the user; operations run on the user-interface
// thread only.
class DataSet : public QObject
{
    Q_OBJECT
public:
    struct Bookmark
    {
        int record = -1;
        quint64 generation = 0;
    };

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // Fields. Fields added while the dataset is closed are its persistent
    // fields; without any, Open creates one per server column (and Close drops them).
    Field *addField(const QString &name,
                    FieldDataType type,
                    int size = 0,
                    FieldKind kind = FieldKind::Data);
    void clearFields();
    const QVector<Field *> &Fields() const { return m_fields; }
    Field *FindField(const QString &name) const;
    Field *FieldByName(const QString &name) const; // DataError when there is none

    // Server
    void SetConnection(DataConnection *connection) { m_connection = connection; }
    DataConnection *Connection() const { return m_connection; }
    QString ProviderName() const { return m_providerName; }
    void SetProviderName(const QString &name) { m_providerName = name; }
    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString &text) { m_commandText = text; }
    int PacketRecords() const { return m_packetRecords; }
    void SetPacketRecords(int count)
    {
        m_packetRecords = count <= 0 ? -1 : count;
    }                 // -1: all at once
    qint64 Execute(); // runs the command text through the provider; rows affected

    void Open();
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    void CreateDataSet(); // an empty in-memory table of the defined fields
    void EmptyDataSet();  // drops every row and the change log
    DataSetState State() const { return m_state; }

    // Cursor
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const; // 1-based; 0 when there is no record; in Insert state where the new one goes
    void SetRecNo(int recNo);
    int RecordCount(); // of the visible rows; fetches the rest first
    bool IsEmpty();
    // Reads a visible row without moving to it: while read runs, the fields
    // show row `row` (0-based, in the current order; fetched when needed).
    // The cursor stays, no event fires and no control hears of it; read must
    // not write. False when there is no such row. For grids drawing their rows.
    bool PeekRow(int row, const std::function<void()> &read);
    Bookmark GetBookmark() const;
    void GotoBookmark(const Bookmark &bookmark);
    bool BookmarkValid(const Bookmark &bookmark) const;
    // keyFields ";"-separated; keyValues one value, or a QVariantList for several fields.
    bool Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    // The resultFields (";"-separated: a QVariantList) of the first matching
    // record, Null when none matches; the cursor stays.
    QVariant Lookup(const QString &keyFields,
                    const QVariant &keyValues,
                    const QString &resultFields);

    // Editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }
    void AppendRecord(const QVariantList &values);

    // Change log
    int ChangeCount() const { return int(m_log.size()); }
    RecordStatus UpdateStatus() const;
    QString updateErrorMessage() const; // the server's refusal of the current record, if any
    void CancelUpdates();
    void RevertRecord(); // undoes the unapplied change of the current record
    void MergeChangeLog();
    // Sends the change log to the provider; returns the number of records the
    // server refused. Accepted records leave the log; refused ones stay with
    // the server's message. With maxErrors 0 (or more refusals than
    // maxErrors) the server keeps nothing and the whole log stays. Each
    // refused record then goes to OnReconcileError, and the action it answers
    // is carried out (Refresh and Merge read the record again from the table
    // the rows came from, by its key).
    //
    // With ApplyLog::Keep accepted records stay in the log as well: the apply
    // is part of a server transaction that may still be rolled back, so the
    // caller merges the log (MergeChangeLog) only after the commit, and after
    // a rollback the same changes can be sent again.
    enum class ApplyLog { Merge, Keep };
    int ApplyUpdates(int maxErrors, ApplyLog log = ApplyLog::Merge);
    // The rows as the server held them when they were read or last applied:
    // unchanged rows, and changed or deleted rows with their original values;
    // rows inserted since are left out. Values in field order.
    QVector<QVector<QVariant>> OriginalRows();

    // The rows with their change log and the current row, as they stand (an
    // edit in progress is posted first). Work that applies and merges its
    // changes inside a server transaction the caller holds takes one before
    // it starts: when the transaction is rolled back, Restore puts the
    // dataset back with its changes pending, so they can be sent again.
    struct RestorePoint
    {
        quint64 generation = 0; // of the rows it was taken from
        int record = -1;
        QVector<QVector<QVariant>> records;
        QVector<quint8> status;
        QHash<int, QVector<QVariant>> originals;
        QHash<int, QString> errors;
        QVector<int> log;
        QVector<int> order;
    };
    RestorePoint TakeRestorePoint();
    // Cancels an edit in progress and goes back to the point; a point taken
    // before the dataset was opened again throws DataError.
    void Restore(const RestorePoint &point);

    DataSetEvents &Events() { return m_events; }

    // Data sources hear nothing while disabled (the calls nest) and one
    // refresh when enabled again.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Filtering: the Filter text ("MC = 'x'", "ZT <> 0", "bh like 'A%' or pm
    // like 'A%'", and/or/not, is [not] null; text compared without case) and
    // OnFilterRecord both apply while Filtered.
    using FilterRecordHandler = std::function<bool(DataSet &)>;
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString &filter);
    const FilterRecordHandler &OnFilterRecord() const { return m_onFilterRecord; }
    void SetOnFilterRecord(FilterRecordHandler handler);

    // Order: IndexFieldNames ascending (";"-separated), or a named index with
    // descending fields. Setting one clears the other. Text sorts in Chinese
    // order without regard to case (TextCollation.h); Null first.
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &fieldNames);
    void AddIndex(const QString &name, const QString &fields, const QString &descFields = QString());
    void DeleteIndex(const QString &name);
    QStringList GetIndexNames() const;
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString &name);

    // Aggregates over the visible rows (Null skipped), for grid footers.
    QVariant Sum(const QString &fieldName);          // 0 without values
    int Count(const QString &fieldName = QString()); // non-Null values; all rows without a field
    QVariant Avg(const QString &fieldName);          // Null without values
    QVariant Min(const QString &fieldName);
    QVariant Max(const QString &fieldName);

    // The rows with their change log (status and original values) in a local
    // file of our own format. Loading replaces rows and change log, keeping the
    // provider so that the changes can still be applied; a file that cannot be
    // read leaves the dataset as it was.
    void SaveToFile(const QString &fileName);
    void LoadFromFile(const QString &fileName);

private:
    friend class Field;
    friend class DataSource;
    struct IndexDef
    {
        QString name;
        QString fields;
        QString descFields;
    };
    struct SortKey
    {
        int field;
        bool descending;
    };
    struct FilterNode;
    class PeekScope;
    enum class Notice { State, Rows, Scroll, FieldData };
    enum Status : quint8 { StUnmodified, StModified, StInserted, StDeleted, StRemoved };
    enum class Aggregate { Sum, Count, Avg, Min, Max };

    QString name() const;
    void checkActive() const;
    void checkBrowseMode();
    void checkRequired() const;
    // Asks the controls to write the input they still hold; false when a
    // field refused it (the user has been told).
    bool collectPendingInput();
    void beginInsert(bool append);
    void fire(const DataSetNotifyEvent &event);

    // Field access for Field
    const QVariant &fieldValue(int index) const;
    QVariant oldFieldValue(int index) const;
    void checkWritable(const Field &field) const;
    void setFieldValue(Field &field, const QVariant &value);
    QVector<QVariant> *activeRecord() const;

    // Fields and rows
    Field *createField(const QString &name, FieldDataType type, int size, FieldKind kind);
    void fieldsChanged();
    void bindColumns(const QVector<RemoteColumn> &columns);
    void dropDynamicFields();
    void resetRows();
    void appendRows(QVector<QVector<QVariant>> &&rows);
    int addRecord(QVector<QVariant> &&values, Status status);
    bool fetchMore();
    void fetchAll();
    void ensureRow(int viewIndex);
    void closeServerCursor();
    void calculate(QVector<QVariant> &values, const DataSetNotifyEvent &onCalc);
    void calculateRange(int firstRecord);

    // View: filter and order
    bool filterActive() const { return m_filtered && (m_filterNode || m_onFilterRecord); }
    bool viewIsPlain() const { return !filterActive() && m_sortKeys.isEmpty(); }
    bool accepts(int record);
    bool lessThan(int a, int b) const;
    void sortView(); // m_view in the order of m_sortKeys
    QVector<SortKey> sortKeysFor(const QString &fields, const QString &descFields) const;
    const IndexDef *findIndex(const QString &name) const;
    void prepareView(); // filter and order bound to the fields, after they change
    // Every way of opening (the server's rows, a file, an empty table) ends
    // here: fill makes the fields and rows, then the view is built and the
    // dataset browses its first row. When fill throws, the dataset stays
    // closed, without the fields it made for the rows.
    void openRows(const std::function<void()> &fill);
    void rebuildView(int keepRecord);
    void placeRecord(int record, int oldViewIndex, int hint);
    void refreshView(); // after the filter or the order changed
    int currentRecord() const;
    void moveTo(int viewIndex);

    // Change log
    void logRecord(int record);
    void mergeRecord(int record);
    void revertRecord(int record);
    void compact();
    // The refused records, one by one, through OnReconcileError.
    void reconcile(const QVector<int> &records, const QHash<int, QString> &refused);
    // The record as the server now holds it, by its key: its values in field
    // order (fields the table lacks keep the record's), or nothing when the
    // table has no such row. A DataError when it cannot be asked for.
    std::optional<QVector<QVariant>> serverRecord(int record);
    QVector<int> findRecords(const QString &keyFields,
                             const QVariant &keyValues,
                             LocateOptions options,
                             bool firstOnly);

    QVariant aggregate(Aggregate kind, const QString &fieldName);

    void notify(Notice notice, Field *field = nullptr);
    void rowsChanged();
    void attachSource(DataSource *source);
    void detachSource(DataSource *source);

    // Fields
    std::vector<std::unique_ptr<Field>> m_ownedFields;
    QVector<Field *> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name
    QVector<int> m_storageTypes;      // QMetaType id per field
    bool m_dynamicFields = false;
    bool m_hasCalcFields = false;

    // Server
    DataConnection *m_connection = nullptr;
    QString m_providerName;
    QString m_commandText;
    int m_packetRecords = -1;
    qint64 m_serverCursor = 0;
    bool m_allFetched = true;
    QVector<int> m_columnOfField; // server column per field, -1 for client fields
    QString m_updateTable;        // the table the server writes the changes to
    QStringList m_tableKeys;      // its key columns among the result's
    bool m_directRows = false;    // server rows are already in field order

    // Rows: records by id, their status, the original values of changed
    // records, the server's messages; m_order holds live and deleted records
    // in their physical order, m_view the visible ones in index order.
    QVector<QVector<QVariant>> m_records;
    QVector<quint8> m_status;
    QHash<int, QVector<QVariant>> m_originals;
    QHash<int, QString> m_errors;
    QVector<int> m_log;
    QVector<int> m_order;
    QVector<int> m_view;
    quint64 m_generation = 1;

    // Cursor and editing
    DataSetState m_state = DataSetState::Inactive;
    int m_cursor = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVector<QVariant> m_buffer; // the record in Edit or Insert state
    int m_insertBefore = -1;    // record the new one goes before; -1 appends
    int m_insertViewIndex = -1;
    bool m_modified = false;
    QVector<QVariant> *m_peek = nullptr; // the record being calculated or filtered

    DataSetEvents m_events;
    FilterRecordHandler m_onFilterRecord;
    bool m_filtered = false;
    QString m_filterText;
    std::shared_ptr<const FilterNode> m_filterNode;

    QString m_indexFieldNames;
    QString m_indexName;
    QVector<IndexDef> m_indexes;
    QVector<SortKey> m_sortKeys;

    quint64 m_version = 0;
    quint64 m_aggregateVersion = ~quint64(0);
    QHash<QString, QVariant> m_aggregateCache;

    int m_disableCount = 0;
    DataSetState m_disabledState = DataSetState::Inactive;
    QList<QPointer<DataSource>> m_sources;
};

// Saves a dataset's events when made and puts them back when destroyed: a
// window holds one for each shared dataset it installs handlers on.
class DataSetEventsGuard
{
public:
    explicit DataSetEventsGuard(DataSet *dataSet)
        : m_dataSet(dataSet)
        , m_saved(dataSet ? dataSet->Events() : DataSetEvents())
    {}
    ~DataSetEventsGuard() { restore(); }
    DataSetEventsGuard(const DataSetEventsGuard &) = delete;
    DataSetEventsGuard &operator=(const DataSetEventsGuard &) = delete;
    const DataSetEvents &saved() const { return m_saved; }
    void restore()
    {
        if (m_dataSet)
            m_dataSet->Events() = m_saved;
        m_dataSet = nullptr;
    }

private:
    QPointer<DataSet> m_dataSet;
    DataSetEvents m_saved;
};
