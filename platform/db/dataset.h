#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include "platform/db/field.h"
#include "platform/db/fielddef.h"
#include "platform/db/sqlerror.h"

namespace db {

class Database;

// A row the teacher is saving that another program changed since it was
// read: the fields the other program changed, with the value typed here and
// the value stored there, as a grid shows them.
struct ChangedRow {
    struct Change {
        QString label;  // the field's heading
        QString mine;   // in this window
        QString theirs; // stored by the other program
    };
    QList<Change> changes;
};

// The teacher's answer to a ChangedRow: write this window's changes over the
// other program's, or drop them and show the row as stored.
enum class ChangedRowChoice { Overwrite, Reload };

// Stands in a row's values for a non-null blob left in the database; the
// dataset reads its bytes when they are asked for. `read` counts the
// dataset's reads of its whole view: a blob of the same row and read is the
// same picture.
struct StoredBlob {
    quint64 read = 0;
    bool operator==(const StoredBlob&) const = default;
};

// Which stored picture a view row holds: its database row and the view read
// it came with; row -1 when the blob is empty or changed since it was read.
struct BlobIdentity {
    qint64 row = -1;
    quint64 read = 0;
    bool valid() const { return row >= 0; }
    bool operator==(const BlobIdentity&) const = default;
};

// A cursor over rows of the database, kept in memory while open and written
// through on Post and Delete. The view is read at Open, Refresh and on filter
// and order changes; a Post reads back the written row only and, when the
// view's order puts it elsewhere now, moves it there. A row that no longer
// passes the filter after its Post leaves the view. A dataset may leave large
// values (pictures) in the database until a control asks for them.
//
// Navigation follows the usual dataset rules: First/Last always report a
// scroll; Next/Prior past the end set Eof/Bof and stay; moving, locating,
// filtering or starting a new row while a row is being edited posts it first
// (an unchanged new row is dropped instead). Append/Insert report afterInsert
// and then afterScroll; Delete reports afterDelete and then afterScroll;
// cancelling a new row reports afterCancel and afterScroll; Open reports no
// scroll. Failures return false and leave the reason in lastError() (also
// sent as errorOccurred); a failed Post keeps the row in its edit state.
//
// A row that its window's check refused (MarkRefused) is never posted by
// anything but an explicit Post: a move, a filter, a new row or another
// window's use of the dataset cancels it instead, since the teacher has seen
// the refusal.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    enum LocateOption { NoLocateOptions = 0, CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    Database* database() const { return m_database; }
    void setDatabase(Database* database);

    bool Open();
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    bool setActive(bool active);
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool Modified() const { return m_modified; }

    // Rows in the current view, not counting a new row that is not posted yet.
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const { return m_current + 1; } // 1-based, 0 when there is no row
    bool setRecNo(int recNo);
    bool First();
    bool Last();
    bool Next();
    bool Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    bool Edit(); // on an empty view this starts a new row, as Insert does
    bool Append();
    bool Insert();
    bool Post();
    void Cancel();
    bool Delete();
    bool Refresh();
    // Reads one stored row again, as a write beside the cursor left it: it
    // joins the view, takes its new values and place, or leaves the view
    // when it no longer passes the filter or is gone. A row still in the view
    // becomes the current row. A pending edit is posted first, as a move does.
    bool RefreshRow(qint64 id);

    // fields: one name or several separated by ';'; values: one value or a
    // QVariantList with one value per field.
    bool Locate(const QString& fields, const QVariant& values, LocateOptions options = NoLocateOptions);

    QString Filter() const { return m_filter; }
    bool setFilter(const QString& filter); // reapplied at once while filtering is on
    bool Filtered() const { return m_filtered; }
    bool setFiltered(bool filtered); // false when the filter text is not valid

    // Field objects stay valid while the dataset is reopened over the same
    // columns; a query opened on other columns gets new ones (look them up
    // again after afterOpen).
    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const;
    Field* field(const QString& name) const; // nullptr when missing
    // Never null: an unknown name gives a stand-in field whose reads are empty
    // and whose writes fail, with the reason in lastError().
    Field* FieldByName(const QString& name);
    QList<FieldDef> fieldDefs() const;
    QStringList fieldNames() const;

    // Row access for grids: rows of the view including a new row being
    // inserted, 0-based.
    int rowCount() const { return int(m_rows.size()); }
    int currentIndex() const { return m_current; }
    bool setCurrentIndex(int row);
    QVariant rowValue(int row, int fieldIndex) const;
    // Whether a value is empty, without reading a picture left in the database.
    bool rowValueIsNull(int row, int fieldIndex) const;
    // The identity of a view row's blob as stored: the same identity means
    // the same picture, so a control showing it need not read it again.
    BlobIdentity storedBlob(int row, int fieldIndex) const;
    QString rowText(int row, int fieldIndex) const; // as Field::DisplayText
    bool isNewRow(int row) const { return m_state == State::Insert && row == m_current; }

    // Values of the current row, used by Field.
    QVariant currentValue(int fieldIndex) const;
    bool setCurrentValue(int fieldIndex, const QVariant& value);

    // Who answers when a row being saved was changed by another program since
    // it was read (the program asks the teacher). Without one the save fails
    // with ErrorKind::Changed; so does a save inside an outer transaction,
    // which must not wait for a question while it holds the database.
    using ChangedRowQuestion = std::function<ChangedRowChoice(const ChangedRow& row)>;
    static void setChangedRowQuestion(ChangedRowQuestion question);

    // Checks run before a row is written or deleted; returning false stops it.
    void setBeforePost(std::function<bool()> check) { m_beforePost = std::move(check); }
    void setBeforeDelete(std::function<bool()> check) { m_beforeDelete = std::move(check); }

    // While controls are disabled the data sources stay silent; enabling them
    // again tells the controls to reload. Dataset events still fire.
    void DisableControls() { ++m_controlsDisabled; }
    void EnableControls();
    bool ControlsDisabled() const { return m_controlsDisabled > 0; }

    // Posts or drops a pending row so the cursor can move; a refused row is
    // dropped.
    bool CheckBrowseMode();

    // The pending row was refused by its window's check: it is cancelled,
    // not posted, when the cursor moves away from it.
    void MarkRefused();
    bool Refused() const { return m_refused; }

    QString lastError() const { return m_lastError; }
    // Busy when the last failure was another program holding the database:
    // the same step may be tried again (a failed Post keeps its row).
    ErrorKind lastErrorKind() const { return m_lastErrorKind; }
    virtual bool canModify() const { return true; }

signals:
    void stateChanged(db::Dataset::State state);
    void afterOpen();
    void afterClose();
    void afterScroll();
    void afterInsert();
    void afterEdit();
    void afterPost();
    void afterCancel();
    void afterDelete();
    void afterRefresh();
    // The current row index changed for any reason (scroll, insert, reload).
    void currentRowChanged();
    // A field of the current row got a new value.
    void fieldChanged(int fieldIndex);
    // The rows of the view were replaced (open, close, filter, order, refresh,
    // delete, insert, cancel, or a post that moved or removed the row).
    void rowsReset();
    // One row was read back after a Post and stayed in its place; its values
    // may differ from what was typed (auto-increment, cut strings).
    void rowChanged(int row);
    void errorOccurred(const QString& message);

protected:
    struct Row {
        qint64 id = -1; // row id in the database; -1 for a new row
        QList<QVariant> values;
    };

    // Reads the view: the field list (when withDefs) and the rows in order,
    // honouring activeFilter(). Returns false with the reason in *error.
    virtual bool fetch(bool withDefs, QList<FieldDef>* defs, QList<Row>* rows, QString* error) = 0;
    virtual bool writeInsert(Row& row, QString* error);
    virtual bool writeUpdate(const Row& before, const Row& after, QString* error);
    virtual bool writeDelete(const Row& row, QString* error);
    // Reads one written row back in the view's terms: *inView false when it no
    // longer passes the filter. Returns false when the dataset cannot do it or
    // the row's place in the order may have changed; Post then reads the view.
    virtual bool refetch(qint64 id, Row* row, bool* inView, QString* error);
    // Reads one row as stored, whatever the filter: *exists false when it is
    // gone. False when the dataset cannot read rows one by one.
    virtual bool readStored(qint64 id, Row* row, bool* exists, QString* error);
    // The fields that order the view, after which the row id decides; empty
    // when rows stay where they were read or added.
    virtual QList<int> orderFields() const { return {}; }
    // The bytes of a blob that the view left in the database.
    virtual QVariant readBlob(qint64 id, int fieldIndex) const;

    QString activeFilter() const;
    // The number of the current read of the whole view, for StoredBlob.
    quint64 viewRead() const { return m_viewRead; }
    bool fail(const QString& message);
    bool fail(const QString& message, ErrorKind kind);
    // Also forgets a failure the database noted for an earlier step.
    void clearError();
    // Reads the rows again and moves to the row with the same id (or the same
    // place when it left the view). Emits rowsReset.
    bool reload(qint64 keepId, int fallbackIndex);
    qint64 currentId() const;
    // Value as read from the database, in the field's stored form.
    QVariant fromStorage(const FieldDef& def, const QVariant& value) const;
    static QVariant toStorage(const FieldDef& def, const QVariant& value);

private:
    enum class Update { Written, Failed, Changed };
    // Writes the edited row in one write transaction, unless the stored row
    // no longer holds the values it had when it was read (*stored then holds
    // them).
    Update updateUnlessChanged(const Row& row, Row* stored, QString* error);
    ChangedRow describeChange(const Row& stored, const Row& mine) const;
    bool sameStored(const Row& a, const Row& b) const;

    void setState(State state);
    void moveTo(int index, bool scrolled, bool force = false);
    bool startNewRow(bool atEnd);
    bool matches(const Row& row, const QList<int>& fields, const QVariantList& values, LocateOptions options) const;
    // The key under which a value of a field is found by an exact Locate;
    // none when such a value is found by scanning only.
    static std::optional<QString> locateKey(const Field* field, const QVariant& value);
    int locateByKey(int fieldIndex, const QString& key);
    // The rows changed place or number: the maps of located keys are stale.
    void rowsMoved() { m_keyMaps.clear(); }
    static int compareRows(const Row& a, const Row& b, const QList<int>& fields);
    // Puts the row at `place` where the view's order wants it; its new place.
    int reorder(int place);

    Database* m_database = nullptr;
    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::unique_ptr<Field> m_missingField;
    QList<Row> m_rows;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    Row m_editOriginal;
    int m_indexBeforeInsert = -1;
    QString m_filter;
    bool m_filtered = false;
    QString m_lastError;
    ErrorKind m_lastErrorKind = ErrorKind::None;
    int m_controlsDisabled = 0;
    std::function<bool()> m_beforePost;
    std::function<bool()> m_beforeDelete;
    bool m_refused = false;
    quint64 m_viewRead = 0;
    // Per field: located key -> first row of the view holding it.
    QHash<int, QHash<QString, int>> m_keyMaps;
    // The blob last read, so that a control and its neighbour showing one
    // picture read it once.
    mutable qint64 m_blobId = -1;
    mutable int m_blobField = -1;
    mutable QVariant m_blobValue;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

} // namespace db

Q_DECLARE_METATYPE(db::StoredBlob)
