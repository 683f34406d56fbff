#pragma once

#include <functional>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "platform/db/sqlerror.h"

namespace db {
class Dataset;
class Table;
} // namespace db

// The one way a result row is stored: a read sheet, a hand correction and an
// undo alike. The database keeps one row per key (the lesson for KTT, the
// class for SBS-TEOG and LGS, with the exam code and the student number), and
// several programs may store into one database at once, so a row is never
// found in a window's view and appended there: it is looked up by its key in
// the database and written, inserted or updated, inside one write
// transaction taken before the look-up. Two programs storing the same sheet
// give one row; the second one's store sees and updates the first one's row.
//
// store() works on a one-row dataset of its own, so the window's view changes
// only after the commit: the stored row is read into it then and becomes its
// current row (when the view's filter holds it).
//
// A database held by another program is not waited for: store() gives up
// after the database's short busy wait and reports `busy`, having written
// nothing, so the caller keeps what it read and tries again later without
// freezing the window.
namespace resultstore {

// The unique key of a result row.
struct Key {
    QString scopeField; // "Ders" (KTT) or "Sinif" (SBS-TEOG, LGS)
    QVariant scope;     // cut to the field's width as the field stores it
    QString examCode;   // SinavKd
    qint64 number = 0;  // OgrNo
};

// What a store did. `replaced`, `rowId` and `previous` are what a caller needs
// to keep the replaced version (for an undo) beside the row.
struct Stored {
    bool stored = false; // written and committed
    // Another program held the database: nothing was written, the same store
    // may be tried again.
    bool busy = false;
    db::ErrorKind errorKind = db::ErrorKind::None;
    QString error;         // why nothing was stored (Turkish)
    bool replaced = false; // a row with this key was stored before
    qint64 rowId = -1;     // the row's id: its REF (KTT) or Ref (SBS-TEOG, LGS)
    // The replaced row's values by field name, as stored before this write;
    // blob fields are left out. Empty for a new row.
    QVariantMap previous;
    // The write changed a value of the row (blob fields left out): always
    // for a new row, not for the same sheet stored again.
    bool changed = false;
};

// Writes the row's fields into `row`: the stored row in edit state when one
// has the key (its stored values can be read first), a new row otherwise.
// False when a field could not be written. The key's fields are written by
// store() itself, after it.
using Compose = std::function<bool(db::Dataset& row)>;

// What a caller adds to a store, inside the same transaction.
struct Hooks {
    // Fields written after the composed ones (a "corrected by hand" mark).
    std::function<bool(db::Dataset& row)> moreFields;
    // Further writes once the row is written and before the commit, e.g. the
    // replaced version and the sheet's picture into a side table keyed by
    // `stored.rowId`. False, with the reason in *error, undoes the whole
    // store, the row included.
    std::function<bool(const Stored& stored, QString* error)> within;
};

// Opens `row` on the rows of `results`' table that `filter` holds, with the
// table's fields; false with the reason in row.lastError().
bool openFiltered(db::Table& row, db::Table& results, const QString& filter);

// The id of the row stored under `key`; 0 when there is none.
qint64 findRow(db::Table& results, const Key& key);

// The values of the current row by field name, blob fields left out.
QVariantMap valuesOf(db::Dataset& row);

// Stores one row of `results` (a table of the data module, open) under
// `key`. On success the window's view holds the row as stored, as its
// current row. On failure nothing is written and the view is as it was.
Stored store(db::Table& results, const Key& key, const Compose& compose, const Hooks& hooks = {});

} // namespace resultstore
