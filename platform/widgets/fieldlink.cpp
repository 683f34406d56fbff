/*
 * Ties one named field of a data source's dataset to a control. Every data source signal that may
 * change what the field shows on the current row becomes one changed signal, and write puts the
 * row into edit state and sets the field. The field is looked up by name on each call, so the link
 * keeps working when a dataset is reopened with its fields in a new order. m_writing mutes changed
 * during a write, so the control is not reloaded from a row it is changing itself.
 */
#include "platform/widgets/fieldlink.h"

namespace widgets {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(db::DataSource* source) {
    // Setting the same source again does nothing; a new source is reattached and announced with
    // changed.
    if (m_source == source)
        return;
    m_source = source;
    attach();
}

void FieldLink::setFieldName(const QString& name) {
    // Every call emits changed, even with the same name.
    m_fieldName = name;
    emit changed();
}

void FieldLink::attach() {
    // Only the stored handles are disconnected, so a change of source removes exactly the links
    // this method made.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_source) {
        auto reload = [this] {
            if (!m_writing)
                emit changed();
        };
        m_connections << connect(m_source, &db::DataSource::dataSetChanged, this, reload)
                      << connect(m_source, &db::DataSource::currentRowChanged, this, reload)
                      << connect(m_source, &db::DataSource::rowsReset, this, reload)
                      << connect(m_source, &db::DataSource::stateChanged, this, reload)
                      << connect(m_source, &db::DataSource::fieldChanged, this, &FieldLink::onFieldChanged)
                      // The current row read back as stored (another
                      // program's change kept by a save).
                      << connect(m_source, &db::DataSource::rowChanged, this,
                                 [this, reload](int row) {
                                     // Only a stored change to the current row concerns the
                                     // control.
                                     if (dataset() && row == dataset()->currentIndex())
                                         reload();
                                 })
                      << connect(m_source, &QObject::destroyed, this, reload);
    }
    emit changed();
}

void FieldLink::onFieldChanged(int fieldIndex) {
    const db::Field* f = field();
    // Only a change to the bound field, matched by index, reloads the control.
    if (!m_writing && f && f->Index() == fieldIndex)
        emit changed();
}

db::Dataset* FieldLink::dataset() const { return m_source ? m_source->DataSet() : nullptr; }

db::Field* FieldLink::field() const {
    db::Dataset* ds = dataset();
    if (!ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->field(m_fieldName);
}

bool FieldLink::hasRow() const {
    const db::Dataset* ds = dataset();
    return field() && ds->currentIndex() >= 0;
}

QVariant FieldLink::value() const { return hasRow() ? field()->Value() : QVariant(); }

bool FieldLink::write(const QVariant& value) {
    m_lastError.clear();
    db::Dataset* ds = dataset();
    db::Field* f = field();
    if (!f) {
        m_lastError = tr("Alan bağlı değil: %1").arg(m_fieldName);
        return false;
    }
    // The control keeps what it shows while the row changes state under it.
    m_writing = true;
    // A row already in edit state is written as it is; otherwise Edit starts editing it.
    bool ok = ds->isEditing() || ds->Edit();
    if (ok) {
        // Edit may have started a new row; look the field up again.
        f = field();
        ok = f && f->setValue(value);
    }
    m_writing = false;
    if (!ok)
        m_lastError = ds->lastError();
    return ok;
}

} // namespace widgets
