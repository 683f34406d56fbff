/*
 * Adapts a database-layer dataset to the report Dataset interface. Row navigation is forwarded to
 * the source, and field names are translated through alias tables built in the constructor. The
 * source is held through a QPointer, so once it is deleted every method returns empty, zero, -1 or
 * "at end".
 */
#include "platform/report/db_dataset.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace report {

// Both tables are keyed in lower case so that lookups ignore case. When two aliases name one
// source field, whichever the hash yields last wins in m_exposedNames.
DbDataset::DbDataset(db::Dataset* source, const QHash<QString, QString>& aliases) : m_source(source) {
    for (auto it = aliases.constBegin(); it != aliases.constEnd(); ++it) {
        m_aliases.insert(it.key().toLower(), it.value());
        m_exposedNames.insert(it.value().toLower(), it.key());
    }
}

QString DbDataset::sourceName(const QString& field) const { return m_aliases.value(field.toLower(), field); }

QStringList DbDataset::fieldNames() const {
    QStringList names;
    if (!m_source)
        return names;
    for (const QString& name : m_source->fieldNames())
        names << m_exposedNames.value(name.toLower(), name);
    return names;
}

QVariant DbDataset::value(const QString& field) const {
    if (!m_source || m_source->RecordCount() == 0)
        return {};
    db::Field* f = m_source->field(sourceName(field));
    return f ? f->Value() : QVariant();
}

void DbDataset::first() {
    if (m_source)
        m_source->First();
}

void DbDataset::next() {
    if (m_source)
        m_source->Next();
}

bool DbDataset::atEnd() const {
    // An inactive or empty source counts as at end, so report loops never read a row from it.
    return !m_source || !m_source->Active() || m_source->RecordCount() == 0 || m_source->Eof();
}

int DbDataset::rowCount() const { return m_source ? m_source->RecordCount() : 0; }

int DbDataset::position() const { return m_source ? m_source->currentIndex() : -1; }

void DbDataset::setPosition(int position) {
    if (m_source && position >= 0 && position < m_source->RecordCount() && position != m_source->currentIndex())
        m_source->setCurrentIndex(position);
}

} // namespace report
