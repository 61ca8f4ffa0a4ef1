#pragma once

#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/SocketConnection.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

// The shared data module: the connection cn, the scratch datasets and their
// pool, and one dataset (with its data source) for every table that more than
// one window works with. Windows open, filter, edit and apply these datasets,
// so two windows showing one table share its rows.
class TData : public QObject
{
    Q_OBJECT
public:
    // programFolder holds SysConfig.ini.
    explicit TData(const QString &programFolder, QObject *parent = nullptr);
    ~TData() override;

    SocketConnection cn;

    DataSet *Tmp = nullptr;
    DataSet *Tmpf = nullptr;
    DataSet *Tmpl = nullptr;
    DataSet *AccountTemp = nullptr;

    // A dataset or data source of the module by its name (Kh, Cgshzb, sKh…);
    // null when there is none.
    DataSet *dataSet(const QString &name) const;
    DataSource *dataSource(const QString &name) const;
    QStringList dataSetNames() const;

    QString programFolder() const { return m_programFolder; }
    QString configPath() const;

    // --- the data-access operations every window uses
    // Connects cn to the host that SysConfig.ini names; shows its own messages.
    bool ConnectServer(SocketConnection *connection);
    // The first closed dataset of the pool TMP0, TMP1, …; a new one when all are open.
    DataSet *GetTmpDataSet();
    int poolSize() const { return int(m_pool.size()); }
    // Close, set the text, open (or execute); false on any error, which is
    // swallowed: the user sees nothing, the client's log (lcClient) gets it.
    bool OpenSQL(DataSet *dataSet, const QString &sql, bool open);
    bool ExecSQL(const QString &sql);
    void ExecSQLQuiet(const QString &sql, DataSet *dataSet);
    // Copies the first row's columns, in order, into the ";"-separated fields
    // of target; false without a row (the fields are emptied when clear is
    // set). A field target lacks, or a result with fewer columns than fields,
    // is a DataError, and nothing is assigned.
    bool AssignFieldsFromSQL(const QString &sql,
                             DataSet *target,
                             const QString &fieldList,
                             bool clear);
    int NextKeyValue(const QString &table);
    // An unowned dataset on cn with provider pTmp; the caller deletes it.
    DataSet *NewTmpDataSet(DataSet *like);
    QDateTime GetServerDate();
    QDateTime GetServerDateTime();
    bool ConnectAct(QString &accountNo);

    // A numeric field without a format of its own shows this.
    static constexpr char DefaultNumberFormat[] = "#,0.##";
    static constexpr int PacketSize = 2000;

private:
    void createDataSets();
    DataSet *newRemoteDataSet(const QString &name, const QString &provider);
    void installUpdateErrorHandler(DataSet *dataSet);
    void installPreparations();

    QString m_programFolder;
    QHash<QString, DataSet *> m_dataSets;       // by lower-case name
    QHash<QString, DataSource *> m_dataSources; // by lower-case name
    QStringList m_names;
    QVector<DataSet *> m_pool;
};
