/*
 * Holds one table view in memory as rows of stored values, with a current position, an edit state
 * and start/end flags, and writes changes back through separate read and write steps. Navigation
 * and most edits first call CheckBrowseMode(), which posts a modified edit or cancels an
 * unmodified or refused one, so moving away does not drop typed values unannounced. Post() writes
 * through writeInsert() or updateUnlessChanged(), then rereads the row with refetch() and moves it
 * to its sorted place with reorder(), falling back to a full reload(). In this class those read
 * and write steps refuse or return nothing. Locate() uses key maps built per field on first use,
 * which Post() extends or drops.
 */
#include "platform/db/dataset.h"

#include "platform/db/database.h"
#include "platform/db/ordering.h"
#include "platform/db/transaction.h"

namespace db {

namespace {

// One question shared by every dataset in the program; while it is empty, Post() reports a row
// changed elsewhere as an error instead of asking.
Dataset::ChangedRowQuestion& changedRowQuestion() {
    static Dataset::ChangedRowQuestion question;
    return question;
}

} // namespace

void Dataset::setChangedRowQuestion(ChangedRowQuestion question) { changedRowQuestion() = std::move(question); }

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset() = default;

void Dataset::setDatabase(Database* database) {
    if (database == m_database)
        return;
    // Rows and fields came from the old database, so the view is closed before switching; setting
    // the same database again keeps it open.
    Close();
    m_database = database;
}

bool Dataset::fail(const QString& message) {
    // Taking the kind also resets the database's pending kind, so a later failure cannot be
    // reported with this one's kind.
    return fail(message, m_database ? m_database->takeFailureKind() : ErrorKind::None);
}

bool Dataset::fail(const QString& message, ErrorKind kind) {
    m_lastError = message;
    m_lastErrorKind = kind;
    emit errorOccurred(message);
    return false;
}

void Dataset::clearError() {
    m_lastError.clear();
    m_lastErrorKind = ErrorKind::None;
    // Drains a kind the database left pending from an earlier statement, so the next fail() sees
    // only what fails from now on.
    if (m_database)
        m_database->takeFailureKind();
}

// The filter text counts only while filtering is on, with surrounding spaces dropped.
QString Dataset::activeFilter() const { return m_filtered ? m_filter.trimmed() : QString(); }

void Dataset::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    // Leaving an editing state clears the refused mark, so a mark applies to one edit only.
    if (!isEditing())
        m_refused = false;
    emit stateChanged(state);
}

bool Dataset::Open() {
    if (Active())
        return true;
    clearError();
    if (!m_database || !m_database->Connected())
        return fail(tr("Veritabanı açık değil."));
    QList<FieldDef> defs;
    QList<Row> rows;
    QString error;
    ++m_viewRead;
    if (!fetch(true, &defs, &rows, &error))
        return fail(error);
    // Field objects live on across Close and Open while the columns stay the
    // same, so controls holding them (and headings changed at run time) keep working.
    bool same = int(m_fields.size()) == defs.size();
    // Fields are compared by position, name and type; any difference rebuilds them all and
    // destroys the old Field objects.
    for (int i = 0; same && i < defs.size(); ++i)
        same = m_fields[i]->FieldName() == defs[i].name && m_fields[i]->DataType() == defs[i].type;
    if (!same) {
        m_fields.clear();
        for (int i = 0; i < defs.size(); ++i)
            m_fields.push_back(std::make_unique<Field>(this, i, defs[i]));
    }
    m_rows = rows;
    rowsMoved();
    // An empty view has no current row (-1) and is both at its start and at its end.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_modified = false;
    setState(State::Browse);
    emit rowsReset();
    emit currentRowChanged();
    emit afterOpen();
    return true;
}

void Dataset::Close() {
    if (!Active())
        return;
    // An edit in progress is cancelled, never posted, when the view closes.
    if (isEditing())
        Cancel();
    // Only the rows go; m_fields stay for the next Open() to reuse.
    m_rows.clear();
    rowsMoved();
    m_current = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    emit rowsReset();
    emit currentRowChanged();
    emit afterClose();
}

bool Dataset::setActive(bool active) {
    if (active)
        return Open();
    Close();
    return true;
}

// An unsaved new row is not counted: five stored rows plus one being inserted give 5.
int Dataset::RecordCount() const { return int(m_rows.size()) - (m_state == State::Insert ? 1 : 0); }

void Dataset::moveTo(int index, bool scrolled, bool force) {
    // force emits currentRowChanged even when the index stays, for when a different row now sits
    // at the same index.
    const bool changed = force || index != m_current;
    m_current = index;
    if (changed)
        emit currentRowChanged();
    if (scrolled)
        emit afterScroll();
}

bool Dataset::CheckBrowseMode() {
    if (!Active())
        return fail(tr("Veri kümesi açık değil."));
    if (!isEditing())
        return true;
    // A modified edit is posted unless MarkRefused() was called during it; a refused or untouched
    // edit is cancelled. A failed Post() stops the navigation that asked for it.
    if (m_modified && !m_refused)
        return Post();
    Cancel();
    return true;
}

void Dataset::MarkRefused() {
    if (isEditing())
        m_refused = true;
}

bool Dataset::First() {
    if (!CheckBrowseMode())
        return false;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    moveTo(m_rows.isEmpty() ? -1 : 0, true);
    return true;
}

bool Dataset::Last() {
    if (!CheckBrowseMode())
        return false;
    // On an empty view Last() moves to -1 and marks both ends.
    m_eof = true;
    m_bof = m_rows.isEmpty();
    moveTo(int(m_rows.size()) - 1, true);
    return true;
}

int Dataset::MoveBy(int distance) {
    // Nothing moves on an empty view, and the start and end flags are left as they were.
    if (!CheckBrowseMode() || m_rows.isEmpty())
        return 0;
    const int last = int(m_rows.size()) - 1;
    // Worked example: with 5 rows, current 3 and distance 4, target 7 is clamped to 4 with eof
    // set, and MoveBy returns 1. Both flags are cleared first, so moving away from an end drops
    // its flag.
    int target = m_current + distance;
    m_bof = m_eof = false;
    if (target > last) {
        target = last;
        m_eof = true;
    }
    if (target < 0) {
        target = 0;
        m_bof = true;
    }
    const int moved = target - m_current;
    if (moved != 0)
        moveTo(target, true);
    return moved;
}

// Next() is false at the last row, since the move is clamped to zero rows; eof stays true.
bool Dataset::Next() { return MoveBy(1) != 0; }

bool Dataset::Prior() { return MoveBy(-1) != 0; }

// Record numbers count from 1: record 1 is index 0.
bool Dataset::setRecNo(int recNo) { return setCurrentIndex(recNo - 1); }

bool Dataset::setCurrentIndex(int row) {
    if (!CheckBrowseMode())
        return false;
    if (row < 0 || row >= m_rows.size())
        return fail(tr("Kayıt numarası geçersiz: %1").arg(row + 1));
    m_bof = m_eof = false;
    if (row != m_current)
        moveTo(row, true);
    return true;
}

bool Dataset::Edit() {
    clearError();
    if (!Active())
        return fail(tr("Veri kümesi açık değil."));
    if (isEditing())
        return true;
    if (!canModify())
        return fail(tr("Bu veri kümesi yalnızca okunabilir."));
    // Editing an empty view starts a new row instead, so there is always a row to write into.
    if (m_rows.isEmpty())
        return Insert();
    // The row as it was serves both Cancel() and Post(), which compares it with the stored row to
    // find changes made by another program.
    m_editOriginal = m_rows[m_current];
    m_modified = false;
    setState(State::Edit);
    emit afterEdit();
    return true;
}

bool Dataset::Append() { return startNewRow(true); }

bool Dataset::Insert() { return startNewRow(false); }

bool Dataset::startNewRow(bool atEnd) {
    clearError();
    // Read-only is checked before CheckBrowseMode(), so a refused insert leaves any pending edit
    // untouched.
    if (!canModify())
        return fail(tr("Bu veri kümesi yalnızca okunabilir."));
    if (!CheckBrowseMode())
        return false;
    Row row;
    for (size_t i = 0; i < m_fields.size(); ++i)
        row.values << QVariant();
    // Append adds after the last row; Insert goes at the current row, or at 0 when there is none.
    // Example: with 4 rows and current 2, Append places the new row at 4 and Insert at 2.
    const int at = atEnd ? int(m_rows.size()) : qMax(m_current, 0);
    // Cancel() returns to this index when the new row is discarded.
    m_indexBeforeInsert = m_current;
    // A row added at the end moves no other row: the located keys hold.
    if (at < m_rows.size())
        rowsMoved();
    m_rows.insert(at, row);
    m_modified = false;
    m_bof = m_eof = false;
    setState(State::Insert);
    emit rowsReset();
    // Forced, because an Insert lands at the current index while the current row is now the new
    // one.
    moveTo(at, false, true);
    emit afterInsert();
    emit afterScroll();
    return true;
}

bool Dataset::Post() {
    clearError();
    if (!isEditing())
        return true;
    if (m_beforePost && !m_beforePost())
        return m_lastError.isEmpty() ? fail(tr("Kayıt kaydedilmedi.")) : false;
    Row& row = m_rows[m_current];
    // Values are already in stored form; strings were cut when they were set.
    QString error;
    const bool inserting = m_state == State::Insert;
    if (inserting) {
        if (!writeInsert(row, &error))
            return fail(error);
    } else {
        Row stored;
        const Update update = updateUnlessChanged(row, &stored, &error);
        if (update == Update::Failed)
            return fail(error);
        if (update == Update::Changed) {
            // The user is asked only when a question is installed and no outer transaction is
            // open; otherwise the change is reported as an ErrorKind::Changed failure.
            const bool ask = changedRowQuestion() && !m_database->inTransaction();
            if (!ask)
                return fail(errorMessage(ErrorKind::Changed), ErrorKind::Changed);
            // Reload discards this window's edit and shows the stored row; the post still reports
            // failure, so callers know nothing was written.
            if (changedRowQuestion()(describeChange(stored, row)) == ChangedRowChoice::Reload) {
                const qint64 id = row.id;
                Cancel();
                RefreshRow(id);
                return fail(tr("Kayıt, diğer programda kaydedildiği haliyle yeniden yüklendi; bu pencerede "
                               "yapılan değişiklikler kaydedilmedi."),
                            ErrorKind::Changed);
            }
            // This window's changes go over the other program's; the fields
            // changed only there keep their new values.
            if (!writeUpdate(m_editOriginal, row, &error))
                return fail(error);
        }
    }
    const int place = m_current;
    // The original values, or an empty row for an insert, tell which fields changed when the key
    // maps are updated below.
    const Row before = inserting ? Row() : m_editOriginal;
    m_modified = false;
    setState(State::Browse);
    // A cached picture of this row may be outdated after the write, so it will be read again.
    if (row.id == m_blobId)
        m_blobId = -1;
    Row fresh;
    bool inView = false;
    // refetch() rereads the one row and says whether it still belongs to the view; when it cannot
    // (this class's version never can), the whole view is read again with this row kept current.
    if (refetch(row.id, &fresh, &inView, &error)) {
        if (inView) {
            m_rows[place] = fresh;
            const int now = reorder(place);
            if (now != place) {
                rowsMoved();
                emit rowsReset();
                moveTo(now, false, true);
            } else {
                // A new last row joins the maps of located keys (an earlier
                // row with the same key stays the one found); a changed row
                // leaves the maps of the fields whose value changed.
                const bool last = place == m_rows.size() - 1;
                for (auto it = m_keyMaps.begin(); it != m_keyMaps.end();) {
                    const int f = it.key();
                    if (inserting && last) {
                        if (const std::optional<QString> key = locateKey(m_fields[f].get(), fresh.values.value(f)))
                            it->insert(*key, it->value(*key, place));
                        ++it;
                    } else if (before.values.value(f) != fresh.values.value(f)) {
                        // A dropped map is rebuilt by locateByKey() on the next lookup of that
                        // field.
                        it = m_keyMaps.erase(it);
                    } else {
                        ++it;
                    }
                }
                emit rowChanged(place);
            }
        } else {
            // The row left the view (the filter no longer holds for it).
            m_rows.removeAt(place);
            rowsMoved();
            m_bof = m_eof = m_rows.isEmpty();
            emit rowsReset();
            // The current row becomes the one that took its place, or the new last row when the
            // removed row was last.
            moveTo(m_rows.isEmpty() ? -1 : qMin(place, int(m_rows.size()) - 1), false, true);
        }
    } else if (!reload(row.id, place)) {
        return false;
    }
    emit afterPost();
    return true;
}

Dataset::Update Dataset::updateUnlessChanged(const Row& row, Row* stored, QString* error) {
    // Nothing typed: nothing to write, and nothing to compare.
    if (row.values == m_editOriginal.values)
        return Update::Written;
    // The comparison and the write hold the write lock together, so no other
    // program's write can come between them.
    Transaction work(m_database, Transaction::Mode::Immediate);
    // Every return before work.commit() leaves the guard uncommitted.
    if (!work.begun()) {
        *error = work.error();
        return Update::Failed;
    }
    bool exists = false;
    // readStored() false with an empty error means the row cannot be compared (this class's
    // version always answers so), and the write goes ahead; a row that no longer exists is not
    // reported as changed either.
    if (readStored(row.id, stored, &exists, error)) {
        if (exists && !sameStored(*stored, m_editOriginal))
            return Update::Changed;
    } else if (!error->isEmpty()) {
        return Update::Failed;
    }
    if (!writeUpdate(m_editOriginal, row, error))
        return Update::Failed;
    if (!work.commit()) {
        *error = work.error();
        return Update::Failed;
    }
    return Update::Written;
}

// Pictures are compared by whether they are there: their bytes stay in the
// database until shown.
bool Dataset::sameStored(const Row& a, const Row& b) const {
    for (int i = 0; i < fieldCount(); ++i) {
        const QVariant& x = a.values.value(i);
        const QVariant& y = b.values.value(i);
        const bool same =
            m_fields[i]->DataType() == FieldType::Blob ? x.isNull() == y.isNull() : x.isNull() == y.isNull() && x == y;
        if (!same)
            return false;
    }
    return true;
}

ChangedRow Dataset::describeChange(const Row& stored, const Row& mine) const {
    ChangedRow changed;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field& f = *m_fields[i];
        // Pictures and AutoInc keys are left out of what is shown to the user.
        if (f.DataType() == FieldType::Blob || f.DataType() == FieldType::AutoInc)
            continue;
        const QVariant& was = m_editOriginal.values.value(i);
        const QVariant& now = stored.values.value(i);
        // A field is listed when another program changed it since this edit began; the entry pairs
        // this window's value with the stored one.
        if (was.isNull() == now.isNull() && was == now)
            continue;
        changed.changes << ChangedRow::Change{f.DisplayLabel(), f.displayTextOf(mine.values.value(i)),
                                              f.displayTextOf(now)};
    }
    return changed;
}

// This class cannot read a stored row: false with no error, which updateUnlessChanged() takes as
// nothing to compare.
bool Dataset::readStored(qint64, Row*, bool*, QString*) { return false; }

int Dataset::compareRows(const Row& a, const Row& b, const QList<int>& fields) {
    for (int field : fields) {
        const int c = compareValues(a.values.value(field), b.values.value(field));
        if (c != 0)
            return c;
    }
    // Equal keys fall back to the row id, so two distinct rows never compare equal and the order
    // is total.
    return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
}

int Dataset::reorder(int place) {
    // Without order fields the row stays where it is.
    const QList<int> keys = orderFields();
    if (keys.isEmpty())
        return place;
    const Row& row = m_rows[place];
    // A row still in order with both neighbours keeps its place; equal keys count as in order.
    const bool afterPrevious = place == 0 || compareRows(m_rows[place - 1], row, keys) <= 0;
    const bool beforeNext = place + 1 >= m_rows.size() || compareRows(row, m_rows[place + 1], keys) <= 0;
    if (afterPrevious && beforeNext)
        return place;
    const Row moving = m_rows.takeAt(place);
    // The other rows are in order: the first row that sorts after the moving
    // one is its place.
    int low = 0;
    // Binary search for the first row that sorts after the moving one. Example: with keys 1,3,5,7
    // and the row at 0 changed to 6, the rest is 3,5,7, the search ends at 2, the rows become
    // 3,5,6,7, and 2 is returned.
    int high = int(m_rows.size());
    while (low < high) {
        const int mid = (low + high) / 2;
        if (compareRows(m_rows[mid], moving, keys) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    m_rows.insert(low, moving);
    return low;
}

void Dataset::Cancel() {
    if (!isEditing())
        return;
    // An edit is undone by putting the original row back; nothing was written, so the position
    // stays.
    if (m_state == State::Edit) {
        m_rows[m_current] = m_editOriginal;
        m_blobId = -1;
        m_modified = false;
        setState(State::Browse);
        emit rowsReset();
        emit afterCancel();
        return;
    }
    // The new row never joined the maps of located keys; only a row taken
    // from the middle moves the others.
    if (m_current < m_rows.size() - 1)
        rowsMoved();
    m_rows.removeAt(m_current);
    m_modified = false;
    setState(State::Browse);
    // The position before the insert is clamped to the rows left, and an emptied view gets -1.
    // Example: 4 rows, current 2, Append at 4, then Cancel returns to 2.
    int back = m_indexBeforeInsert;
    if (back >= m_rows.size())
        back = int(m_rows.size()) - 1;
    if (m_rows.isEmpty())
        back = -1;
    m_bof = m_eof = m_rows.isEmpty();
    emit rowsReset();
    moveTo(back, false, true);
    emit afterCancel();
    emit afterScroll();
}

bool Dataset::Delete() {
    clearError();
    if (!Active())
        return fail(tr("Veri kümesi açık değil."));
    // Deleting a row that is still being inserted only discards it; nothing is written.
    if (m_state == State::Insert) {
        Cancel();
        return true;
    }
    if (!canModify())
        return fail(tr("Bu veri kümesi yalnızca okunabilir."));
    if (m_rows.isEmpty())
        return fail(tr("Silinecek kayıt yok."));
    // An edit is cancelled first, so the row passed to writeDelete() holds its stored values.
    if (m_state == State::Edit)
        Cancel();
    if (m_beforeDelete && !m_beforeDelete())
        return m_lastError.isEmpty() ? fail(tr("Kayıt silinmedi.")) : false;
    QString error;
    if (!writeDelete(m_rows[m_current], &error))
        return fail(error);
    const int place = m_current;
    m_rows.removeAt(place);
    rowsMoved();
    // The next row takes the deleted one's index; deleting the last row moves to the new last one,
    // and an emptied view gets -1.
    int next = place < m_rows.size() ? place : int(m_rows.size()) - 1;
    m_bof = m_rows.isEmpty();
    m_eof = m_rows.isEmpty();
    emit rowsReset();
    moveTo(next, false, true);
    emit afterDelete();
    emit afterScroll();
    return true;
}

bool Dataset::reload(qint64 keepId, int fallbackIndex) {
    QList<FieldDef> defs;
    QList<Row> rows;
    QString error;
    ++m_viewRead;
    if (!fetch(false, &defs, &rows, &error))
        return fail(error);
    m_rows = rows;
    rowsMoved();
    m_blobId = -1;
    int index = -1;
    // The kept row is found by id; when it is gone, or keepId is negative, the fallback index is
    // clamped to the rows now present. Example: fallback 7 on 5 rows gives 4.
    if (keepId >= 0) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].id == keepId) {
                index = i;
                break;
            }
    }
    if (index < 0 && !m_rows.isEmpty())
        index = qBound(0, fallbackIndex, int(m_rows.size()) - 1);
    // The start and end flags are set only for an empty view; otherwise they keep their earlier
    // values.
    if (m_rows.isEmpty())
        m_bof = m_eof = true;
    emit rowsReset();
    moveTo(index, false, true);
    return true;
}

qint64 Dataset::currentId() const { return m_current >= 0 ? m_rows[m_current].id : -1; }

bool Dataset::Refresh() {
    clearError();
    if (!CheckBrowseMode())
        return false;
    // The current row's id is passed so the same record stays current after the reread.
    if (!reload(currentId(), m_current))
        return false;
    emit afterRefresh();
    return true;
}

bool Dataset::RefreshRow(qint64 id) {
    clearError();
    if (!CheckBrowseMode())
        return false;
    Row fresh;
    bool inView = false;
    QString error;
    // A failure with no text means the row cannot be reread alone, so the whole view is reread
    // instead.
    if (!refetch(id, &fresh, &inView, &error))
        return error.isEmpty() ? reload(id, m_current) : fail(error);
    if (id == m_blobId)
        m_blobId = -1;
    int place = -1;
    for (int i = 0; i < m_rows.size() && place < 0; ++i)
        if (m_rows[i].id == id)
            place = i;
    if (!inView) {
        // A row neither in the view nor meant for it leaves nothing to do.
        if (place < 0)
            return true;
        m_rows.removeAt(place);
        rowsMoved();
        m_bof = m_eof = m_rows.isEmpty();
        emit rowsReset();
        moveTo(m_rows.isEmpty() ? -1 : qMin(place, int(m_rows.size()) - 1), true, true);
        return true;
    }
    const bool added = place < 0;
    // A row new to the view is appended and then sorted into place by reorder().
    if (added) {
        m_rows.append(fresh);
        place = int(m_rows.size()) - 1;
    } else {
        m_rows[place] = fresh;
    }
    const int now = reorder(place);
    rowsMoved();
    m_bof = m_eof = false;
    // A full reset only when a row was added or moved; otherwise controls refresh just the one
    // row.
    if (added || now != place)
        emit rowsReset();
    else
        emit rowChanged(place);
    moveTo(now, true, true);
    return true;
}

bool Dataset::setFilter(const QString& filter) {
    if (filter == m_filter)
        return true;
    const QString before = m_filter;
    m_filter = filter;
    // The new text is stored even while closed or unfiltered, and takes effect once filtering is
    // on and the view is read.
    if (!Active() || !m_filtered)
        return true;
    if (!CheckBrowseMode())
        return false;
    // On a failed read the old filter is put back and read again, so the view keeps rows it can
    // read; the call still fails.
    if (!reload(-1, 0)) {
        m_filter = before;
        reload(-1, 0);
        return false;
    }
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit afterScroll();
    return true;
}

bool Dataset::setFiltered(bool filtered) {
    clearError();
    if (filtered == m_filtered)
        return true;
    m_filtered = filtered;
    if (!Active())
        return true;
    // A pending edit that cannot be posted keeps the old filtering state.
    if (!CheckBrowseMode()) {
        m_filtered = !filtered;
        return false;
    }
    if (!reload(-1, 0)) {
        // The first failure's text is kept, since the second read may overwrite it.
        const QString error = m_lastError;
        m_filtered = !filtered;
        reload(-1, 0);
        m_lastError = error;
        return false;
    }
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit afterScroll();
    return true;
}

Field* Dataset::field(int index) const {
    return index >= 0 && index < int(m_fields.size()) ? m_fields[index].get() : nullptr;
}

Field* Dataset::field(const QString& name) const {
    // Names match without regard to case; the first field with a matching name wins.
    for (const auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Dataset::FieldByName(const QString& name) {
    if (Field* f = field(name))
        return f;
    fail(tr("Alan bulunamadı: %1").arg(name));
    // A missing name returns a placeholder field with index -1 instead of nullptr; each miss
    // replaces the previous placeholder, so its pointer holds only until the next miss.
    m_missingField = std::make_unique<Field>(nullptr, -1, FieldDef{name});
    return m_missingField.get();
}

QList<FieldDef> Dataset::fieldDefs() const {
    QList<FieldDef> out;
    for (const auto& f : m_fields)
        out << f->def();
    return out;
}

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (const auto& f : m_fields)
        out << f->FieldName();
    return out;
}

QVariant Dataset::rowValue(int row, int fieldIndex) const {
    if (row < 0 || row >= m_rows.size() || fieldIndex < 0 || fieldIndex >= m_rows[row].values.size())
        return QVariant();
    const QVariant& value = m_rows[row].values[fieldIndex];
    // Picture bytes stay in the database as StoredBlob markers until asked for; one picture is
    // cached by row id and field, and reading a different one replaces it.
    if (value.typeId() != qMetaTypeId<StoredBlob>())
        return value;
    const qint64 id = m_rows[row].id;
    if (id != m_blobId || fieldIndex != m_blobField) {
        m_blobValue = readBlob(id, fieldIndex);
        m_blobId = id;
        m_blobField = fieldIndex;
    }
    return m_blobValue;
}

bool Dataset::rowValueIsNull(int row, int fieldIndex) const {
    if (row < 0 || row >= m_rows.size() || fieldIndex < 0 || fieldIndex >= m_rows[row].values.size())
        return true;
    // Answers from the stored value, without reading a picture's bytes.
    const QVariant& value = m_rows[row].values[fieldIndex];
    return value.isNull() || !value.isValid();
}

BlobIdentity Dataset::storedBlob(int row, int fieldIndex) const {
    if (row < 0 || row >= m_rows.size() || fieldIndex < 0 || fieldIndex >= m_rows[row].values.size())
        return {};
    const QVariant& value = m_rows[row].values[fieldIndex];
    // Only a StoredBlob marker has an identity; any other value gives an empty one.
    if (value.typeId() != qMetaTypeId<StoredBlob>())
        return {};
    return {m_rows[row].id, value.value<StoredBlob>().read};
}

// This class reads no pictures: a null value.
QVariant Dataset::readBlob(qint64, int) const { return QVariant(); }

QString Dataset::rowText(int row, int fieldIndex) const {
    const Field* f = field(fieldIndex);
    if (!f)
        return QString();
    return f->displayTextOf(rowValue(row, fieldIndex));
}

QVariant Dataset::currentValue(int fieldIndex) const { return rowValue(m_current, fieldIndex); }

bool Dataset::setCurrentValue(int fieldIndex, const QVariant& value) {
    Field* f = field(fieldIndex);
    if (!f)
        return fail(tr("Alan bulunamadı."));
    if (!isEditing())
        return fail(tr("Kayıt düzenleme kipinde değil; %1 alanı yazılamadı.").arg(f->FieldName()));
    bool ok = false;
    // The value is converted to its stored form first; one that cannot be converted is refused and
    // the row keeps its old value.
    const QVariant stored = f->normalized(value, &ok);
    if (!ok)
        return fail(tr("'%1' değeri %2 alanı için geçerli değil.").arg(value.toString(), f->FieldName()));
    QVariant& slot = m_rows[m_current].values[fieldIndex];
    // The row counts as modified even when the value is unchanged, so the next navigation posts
    // it; fieldChanged is emitted only on a real change, with a null and an equal non-null value
    // told apart.
    m_modified = true;
    if (slot == stored && slot.isNull() == stored.isNull())
        return true;
    slot = stored;
    emit fieldChanged(fieldIndex);
    return true;
}

void Dataset::EnableControls() {
    // Disable and enable calls nest; only the call that brings the count back to zero refreshes
    // controls, and an extra enable is ignored.
    if (m_controlsDisabled == 0)
        return;
    if (--m_controlsDisabled == 0) {
        emit rowsReset();
        emit currentRowChanged();
    }
}

bool Dataset::matches(const Row& row, const QList<int>& fields, const QVariantList& values,
                      LocateOptions options) const {
    for (int k = 0; k < fields.size(); ++k) {
        const Field* f = m_fields[fields[k]].get();
        const QVariant have = row.values[fields[k]];
        const QVariant& want = values[k];
        const bool wantNull = !want.isValid() || want.isNull();
        const bool haveNull = !have.isValid() || have.isNull();
        // For strings, null and empty text match each other; for any other type a null matches
        // only a null.
        if (wantNull || haveNull) {
            // An empty text matches an empty string field too.
            if (f->DataType() == FieldType::String && (wantNull || want.toString().isEmpty()) &&
                (haveNull || have.toString().isEmpty()))
                continue;
            if (wantNull && haveNull)
                continue;
            return false;
        }
        switch (f->DataType()) {
        case FieldType::String:
        // Pictures are compared through their text form here, like strings.
        case FieldType::Blob: {
            const QString a = f->textOf(have);
            const QString b = want.toString();
            const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // PartialKey matches a prefix, so "Ank" finds "Ankara"; CaseInsensitive ignores case
            // in either mode.
            if (options.testFlag(PartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                return false;
            break;
        }
        default: {
            bool ok = false;
            // Other types are compared after converting the wanted value to the field's stored
            // form; a value that cannot be converted matches nothing.
            const QVariant w = f->normalized(want, &ok);
            if (!ok || w != have)
                return false;
        }
        }
    }
    return true;
}

bool Dataset::Locate(const QString& fields, const QVariant& values, LocateOptions options) {
    clearError();
    if (!CheckBrowseMode())
        return false;
    QList<int> indexes;
    // Field names are separated by ';' with surrounding spaces ignored; values come as a list in
    // the same order, or as a single value for one field.
    for (const QString& name : fields.split(';', Qt::SkipEmptyParts)) {
        const Field* f = field(name.trimmed());
        if (!f)
            return fail(tr("Alan bulunamadı: %1").arg(name.trimmed()));
        indexes << f->Index();
    }
    QVariantList wanted = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (wanted.size() != indexes.size())
        return fail(tr("Arama alanlarının ve değerlerinin sayısı tutmuyor."));
    // A single field searched with no options uses that field's key map; when locateKey() gives no
    // key, the search falls to the row scan below. A key absent from the map returns false at
    // once.
    if (indexes.size() == 1 && options == NoLocateOptions) {
        if (const std::optional<QString> key = locateKey(m_fields[indexes[0]].get(), wanted[0])) {
            const int i = locateByKey(indexes[0], *key);
            if (i < 0)
                return false;
            m_bof = m_eof = false;
            moveTo(i, true);
            return true;
        }
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (matches(m_rows[i], indexes, wanted, options)) {
            m_bof = m_eof = false;
            moveTo(i, true);
            return true;
        }
    }
    // Not found returns false without setting an error, and the current row stays.
    return false;
}

std::optional<QString> Dataset::locateKey(const Field* field, const QVariant& value) {
    const bool null = !value.isValid() || value.isNull();
    switch (field->DataType()) {
    case FieldType::String:
        // An empty text and an empty field find each other, as in matches().
        return null ? QString() : field->textOf(value);
    case FieldType::Blob:
        return std::nullopt;
    default: {
        if (null)
            return std::nullopt;
        bool ok = false;
        const QVariant normal = field->normalized(value, &ok);
        // A value that cannot be converted has no key, so it is searched row by row.
        if (!ok || normal.isNull())
            return std::nullopt;
        // Keys are the converted values' text, so a wanted value and a stored one find each other
        // when they convert to the same value.
        return normal.toString();
    }
    }
}

int Dataset::locateByKey(int fieldIndex, const QString& key) {
    auto map = m_keyMaps.find(fieldIndex);
    if (map == m_keyMaps.end()) {
        QHash<QString, int> keys;
        keys.reserve(m_rows.size());
        const Field* f = m_fields[fieldIndex].get();
        for (int i = 0; i < m_rows.size(); ++i) {
            const QVariant& v = m_rows[i].values[fieldIndex];
            const std::optional<QString> k = locateKey(f, v);
            // Only the first row with a given key enters the map, so duplicates are found at their
            // first position. Example: keys a,b,a at rows 0,1,2 map a to 0 and b to 1.
            if (k && !keys.contains(*k))
                keys.insert(*k, i);
        }
        map = m_keyMaps.insert(fieldIndex, keys);
    }
    return map->value(key, -1);
}

QVariant Dataset::fromStorage(const FieldDef& def, const QVariant& value) const {
    if (value.isNull() || !value.isValid())
        return QVariant();
    // Text passes through as a string; other types go through a temporary Field's conversion, and
    // a value it refuses is read as null.
    if (def.type == FieldType::String)
        return value.toString();
    bool ok = false;
    const QVariant v = Field(nullptr, -1, def).normalized(value, &ok);
    return ok ? v : QVariant();
}

QVariant Dataset::toStorage(const FieldDef& def, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    // Dates are stored as ISO 8601 text and booleans as 1 or 0; other values go to storage as they
    // are.
    switch (def.type) {
    case FieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldType::Boolean:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

// This class is read-only: each write step fails with the read-only message.
bool Dataset::writeInsert(Row&, QString* error) {
    *error = tr("Bu veri kümesi yalnızca okunabilir.");
    return false;
}

bool Dataset::writeUpdate(const Row&, const Row&, QString* error) {
    *error = tr("Bu veri kümesi yalnızca okunabilir.");
    return false;
}

// This class cannot reread one row: false with no error, which Post() and RefreshRow() answer with
// a full reload.
bool Dataset::refetch(qint64, Row*, bool*, QString*) { return false; }

bool Dataset::writeDelete(const Row&, QString* error) {
    *error = tr("Bu veri kümesi yalnızca okunabilir.");
    return false;
}

} // namespace db
