/*
 * Relays a DataSet's notices to the controls bound to it as Qt signals, and lets a control ask for
 * edit state. SetDataSet moves the registration from the old dataset to the new one and then
 * refreshes, so controls repaint from whatever is attached. notify drops every notice while the
 * source is disabled.
 */
#include "client/data/DataSource.h"

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{}

DataSource::DataSource(::DataSet *dataSet, QObject *parent)
    : QObject(parent)
{
    SetDataSet(dataSet);
}

DataSource::~DataSource()
{
    // QPointer yields null if the dataset was destroyed first, so the detach is skipped.
    if (m_dataSet)
        m_dataSet->detachSource(this);
}

void DataSource::SetDataSet(::DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->attachSource(this);
    refresh();
}

DataSetState DataSource::State() const
{
    return m_dataSet && m_enabled ? m_dataSet->State() : DataSetState::Inactive;
}

void DataSource::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    refresh();
}

bool DataSource::Edit()
{
    if (!m_dataSet || !m_enabled)
        return false;
    // Only Browse is switched; without AutoEdit a browsing dataset stays put and this returns
    // false.
    if (m_autoEdit && m_dataSet->State() == DataSetState::Browse)
        m_dataSet->Edit();
    const DataSetState state = m_dataSet->State();
    return state == DataSetState::Edit || state == DataSetState::Insert;
}

void DataSource::refresh()
{
    Q_EMIT stateChanged();
    Q_EMIT recordChanged();
    Q_EMIT dataChanged(nullptr);
}

bool DataSource::collectPendingInput()
{
    bool accepted = true;
    // Any connected control may clear accepted; with no listener it stays true.
    Q_EMIT updateRecord(&accepted);
    return accepted;
}

void DataSource::notify(::DataSet::Notice notice, Field *field)
{
    if (!m_enabled)
        return;
    switch (notice) {
    case ::DataSet::Notice::State:
        Q_EMIT stateChanged();
        break;
    case ::DataSet::Notice::Rows:
        Q_EMIT recordChanged();
        Q_EMIT dataChanged(nullptr);
        break;
    case ::DataSet::Notice::Scroll:
        Q_EMIT scrolled();
        Q_EMIT dataChanged(nullptr);
        break;
    case ::DataSet::Notice::FieldData:
        Q_EMIT dataChanged(field);
        break;
    }
}
