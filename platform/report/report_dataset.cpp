/*
 * Provides case-insensitive field lookup for every dataset, an in-memory dataset whose rows are
 * value lists addressed through a lower-case column index, and the application-wide registry that
 * maps folded user names to dataset pointers. MemoryDataset keeps one cursor; first, next and
 * setPosition move it, and value reads the row under it. The registry is a function-local static
 * map that stores pointers and never deletes them. DatasetRegistration adds its dataset when
 * constructed and removes it by the same name when destroyed.
 */
#include "platform/report/report_dataset.h"

#include <QMap>

namespace report {

Dataset::~Dataset() = default;

// Scans fieldNames() one by one, so it works for any subclass; the first case-insensitive match
// wins and comes back spelled as the dataset spells it.
QString Dataset::fieldName(const QString& field) const {
    for (const QString& name : fieldNames())
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

// An empty result from fieldName() means no field matched.
bool Dataset::hasField(const QString& field) const { return !fieldName(field).isEmpty(); }

MemoryDataset::MemoryDataset(const QStringList& fields) { setFields(fields); }

// Replacing the fields also drops every row and rewinds the cursor, since old rows follow the old
// column order.
void MemoryDataset::setFields(const QStringList& fields) {
    m_fields = fields;
    m_index.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toLower(), i);
    m_rows.clear();
    m_current = 0;
}

// Short rows are padded with invalid values, so there is at least one entry per field: two values
// for three fields gain an invalid third.
void MemoryDataset::appendRow(const QVariantList& values) {
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.append(row);
}

void MemoryDataset::clear() {
    m_rows.clear();
    m_current = 0;
}

QStringList MemoryDataset::fieldNames() const { return m_fields; }

QVariant MemoryDataset::value(const QString& field) const {
    // Past the last row, as after next() on the final row, every field reads as an invalid value.
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    const auto it = m_index.constFind(field.toLower());
    if (it == m_index.constEnd())
        return {};
    return m_rows[m_current].value(*it);
}

void MemoryDataset::first() { m_current = 0; }
void MemoryDataset::next() {
    if (m_current < m_rows.size())
        ++m_current;
}
bool MemoryDataset::atEnd() const { return m_current >= m_rows.size(); }
int MemoryDataset::rowCount() const { return m_rows.size(); }
int MemoryDataset::position() const { return m_current; }
// Clamped to 0..rowCount: on five rows, 9 lands at 5, which atEnd() then reports.
void MemoryDataset::setPosition(int position) { m_current = qBound(0, position, int(m_rows.size())); }

namespace {
// User names match without regard to case, Turkish letters included: the
// dotted and dotless I in either case fold to one letter first, so
// "SBS SINAV TANIMLARI" finds "SBS Sınav Tanımları" and "AYAR" finds "ayar".
QString nameKey(const QString& userName) {
    QString key = userName;
    for (QChar& c : key)
        if (c == QChar(0x130) || c == QChar(0x131) || c == QLatin1Char('I'))
            c = QLatin1Char('i');
    return key.toLower();
}

struct Entry {
    QString name;
    Dataset* dataset;
};
// Keyed by the folded name, so a second add under a name that folds the same replaces the first;
// names() follows key order.
QMap<QString, Entry>& registry() {
    static QMap<QString, Entry> list;
    return list;
}
} // namespace

void Datasets::add(const QString& userName, Dataset* dataset) {
    registry().insert(nameKey(userName), {userName, dataset});
}

void Datasets::remove(const QString& userName) { registry().remove(nameKey(userName)); }

Dataset* Datasets::find(const QString& userName) {
    const auto it = registry().constFind(nameKey(userName));
    return it == registry().constEnd() ? nullptr : it->dataset;
}

QStringList Datasets::names() {
    QStringList out;
    for (const Entry& e : registry())
        out << e.name;
    return out;
}

DatasetRegistration::DatasetRegistration(const QString& userName, Dataset* dataset) : m_name(userName) {
    Datasets::add(userName, dataset);
}

DatasetRegistration::~DatasetRegistration() { Datasets::remove(m_name); }

} // namespace report
