/*
 * Relays a dataset's notifications to data-aware controls under the source's own signal names,
 * with afterScroll becoming scrolled. Each relayed signal is dropped unless passing() holds: the
 * source is enabled, still has a dataset, and that dataset's controls are not disabled. setDataSet
 * cuts every connection to the previous dataset before connecting the new one, so controls never
 * hear two datasets at once.
 */
#include "platform/db/datasource.h"

namespace db {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent) { setDataSet(dataset); }

// m_dataset is a QPointer, so it reads null once the dataset is destroyed and forwarding stops.
bool DataSource::passing() const { return m_enabled && m_dataset && !m_dataset->ControlsDisabled(); }

void DataSource::setDataSet(Dataset* dataset) {
    if (dataset == m_dataset)
        return;
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::stateChanged, this, [this](Dataset::State s) {
            if (passing())
                emit stateChanged(s);
        });
        connect(dataset, &Dataset::currentRowChanged, this, [this] {
            if (passing())
                emit currentRowChanged();
        });
        connect(dataset, &Dataset::fieldChanged, this, [this](int i) {
            if (passing())
                emit fieldChanged(i);
        });
        connect(dataset, &Dataset::rowsReset, this, [this] {
            if (passing())
                emit rowsReset();
        });
        connect(dataset, &Dataset::rowChanged, this, [this](int row) {
            if (passing())
                emit rowChanged(row);
        });
        connect(dataset, &Dataset::afterScroll, this, [this] {
            if (passing())
                emit scrolled();
        });
    }
    // Emitted also when the dataset is set to null, so controls can drop what they showed.
    emit dataSetChanged();
}

void DataSource::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Signals dropped while disabled are not queued, so re-enabling sends a reset and a row change
    // to make controls reload everything at once.
    if (enabled && m_dataset && !m_dataset->ControlsDisabled()) {
        emit rowsReset();
        emit currentRowChanged();
    }
}

Dataset::State DataSource::state() const { return m_dataset ? m_dataset->state() : Dataset::State::Inactive; }

} // namespace db
