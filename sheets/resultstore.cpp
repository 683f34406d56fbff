#include "sheets/resultstore.h"

#include "platform/db/database.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"

namespace resultstore {

namespace {

// A key value in the field's stored form, as the filter must match it.
QVariant storedForm(db::Table& results, const QString& field, const QVariant& value) {
    const db::Field* f = results.field(field);
    if (!f)
        return value;
    bool ok = false;
    const QVariant normal = f->normalized(value, &ok);
    return ok ? normal : value;
}

QString condition(db::Table& results, const QString& field, const QVariant& value) {
    const QVariant v = storedForm(results, field, value);
    const bool text = v.typeId() == QMetaType::QString;
    return db::quoteIdentifier(field) + QStringLiteral(" = ") + (text ? db::quoteString(v.toString()) : v.toString());
}

QString keyFilter(db::Table& results, const Key& key) {
    return condition(results, key.scopeField, key.scope) + QStringLiteral(" AND ") +
           condition(results, QStringLiteral("SinavKd"), key.examCode) + QStringLiteral(" AND ") +
           condition(results, QStringLiteral("OgrNo"), key.number);
}

// The row id: the table's auto-increment field, which SQLite keeps as the
// row's id.
qint64 rowIdOf(db::Dataset& row) {
    for (int i = 0; i < row.fieldCount(); ++i)
        if (row.field(i)->DataType() == db::FieldType::AutoInc)
            return row.field(i)->AsLargeInt();
    return -1;
}

Stored failed(Stored stored, const QString& error, db::ErrorKind kind) {
    stored.stored = false;
    stored.error = error;
    stored.errorKind = kind;
    stored.busy = db::isBusy(kind);
    return stored;
}

} // namespace

bool openFiltered(db::Table& row, db::Table& results, const QString& filter) {
    row.setDatabase(results.database());
    row.setTableName(results.TableName());
    row.setDefinitions(results.definitions(), results.indexDefinitions());
    return row.setFilter(filter) && row.setFiltered(true) && row.Open();
}

qint64 findRow(db::Table& results, const Key& key) {
    db::Table row;
    if (!openFiltered(row, results, keyFilter(results, key)) || row.IsEmpty())
        return 0;
    return rowIdOf(row);
}

QVariantMap valuesOf(db::Dataset& row) {
    QVariantMap values;
    for (int i = 0; i < row.fieldCount(); ++i) {
        const db::Field* f = row.field(i);
        if (f->DataType() != db::FieldType::Blob)
            values.insert(f->FieldName(), f->Value());
    }
    return values;
}

Stored store(db::Table& results, const Key& key, const Compose& compose, const Hooks& hooks) {
    Stored stored;
    db::Database* database = results.database();
    // A pending edit in the view is settled first, as moving to the row
    // would have settled it.
    if (!results.CheckBrowseMode())
        return failed(stored, results.lastError(), results.lastErrorKind());
    db::Transaction work(database, db::Transaction::Mode::Immediate);
    if (!work.begun())
        return failed(stored, work.error(), work.errorKind());

    db::Table row;
    if (!openFiltered(row, results, keyFilter(results, key)))
        return failed(stored, row.lastError(), row.lastErrorKind());
    stored.replaced = !row.IsEmpty();
    if (stored.replaced) {
        stored.previous = valuesOf(row);
        stored.rowId = rowIdOf(row);
    }
    if (!(stored.replaced ? row.Edit() : row.Append()))
        return failed(stored, row.lastError(), row.lastErrorKind());
    // The key is written last, so the row stays the one the key names.
    const bool written = compose(row) && (!hooks.moreFields || hooks.moreFields(row)) &&
                         row.FieldByName(key.scopeField)->setValue(key.scope) &&
                         row.FieldByName(QStringLiteral("SinavKd"))->setAsString(key.examCode) &&
                         row.FieldByName(QStringLiteral("OgrNo"))->setAsInteger(key.number);
    if (!written)
        return failed(stored, row.lastError(), row.lastErrorKind());
    if (!row.Post())
        return failed(stored, row.lastError(), row.lastErrorKind());
    stored.rowId = rowIdOf(row);
    stored.changed = !stored.replaced || valuesOf(row) != stored.previous;
    QString error;
    if (hooks.within && !hooks.within(stored, &error))
        return failed(stored, error, database->takeFailureKind());
    if (!work.commit())
        return failed(stored, work.error(), work.errorKind());
    stored.stored = true;
    // The row is stored whatever the view makes of it; a view that cannot
    // read it now shows it at its next refresh.
    results.RefreshRow(stored.rowId);
    return stored;
}

} // namespace resultstore
