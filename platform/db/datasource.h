#pragma once

#include <QObject>
#include <QPointer>

#include "platform/db/dataset.h"

namespace db {

// Links a dataset to data-aware controls. While disabled (or while the
// dataset's controls are disabled) it passes nothing on.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(Dataset* dataset, QObject* parent = nullptr);

    Dataset* DataSet() const { return m_dataset; }
    void setDataSet(Dataset* dataset);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    Dataset::State state() const;

signals:
    void dataSetChanged();
    void stateChanged(db::Dataset::State state);
    void currentRowChanged();
    void fieldChanged(int fieldIndex);
    void rowsReset();
    void rowChanged(int row);
    void scrolled(); // the dataset's afterScroll

private:
    bool passing() const;

    QPointer<Dataset> m_dataset;
    bool m_enabled = true;
};

} // namespace db
