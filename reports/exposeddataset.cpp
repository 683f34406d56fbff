/*
 * Wraps a db::Dataset as a report dataset that exposes only listed fields, mapping each exposed
 * name to the table's own field name.
 */
#include "reports/exposeddataset.h"

ExposedDataset::ExposedDataset(db::Dataset* source, const QList<QPair<QString, QString>>& fields) : m_rows(source) {
    for (const auto& [exposed, name] : fields)
        m_fields.append({exposed, name.isEmpty() ? exposed : name});
}

QString ExposedDataset::sourceName(const QString& exposed) const {
    for (const auto& [shown, name] : m_fields) {
        // Matching ignores case, and the first listed entry wins; an entry whose field the table
        // lacks gives an empty name, so value() returns an invalid QVariant.
        if (shown.compare(exposed, Qt::CaseInsensitive) == 0)
            return m_rows.hasField(name) ? name : QString();
    }
    return {};
}

QStringList ExposedDataset::fieldNames() const {
    QStringList names;
    for (const auto& [shown, name] : m_fields) {
        if (m_rows.hasField(name))
            names << shown;
    }
    return names;
}

QVariant ExposedDataset::value(const QString& field) const {
    const QString name = sourceName(field);
    return name.isEmpty() ? QVariant() : m_rows.value(name);
}
