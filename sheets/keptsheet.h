#pragma once

#include "sheets/reader/sheetread.h"
#include "sheets/resultstore.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace db {
class Database;
class Table;
} // namespace db

// The sheet kept beside a stored result, and the version of the result it
// replaced (the side table of schooldb/keptsheets.h). Every result is stored
// through resultstore::store with keeping() as its hooks: a read sheet, a
// hand correction and an undo alike.
namespace keptsheet {

// The kept picture is the straightened sheet cut to its frame, at most this
// wide: every mark stays plain to see, and a thousand sheets take well under
// 150 MB.
inline constexpr int PictureWidth = 1000;
inline constexpr int PictureQuality = 80;

// What is kept of one sheet.
struct Kept {
    reader::SheetKind kind = reader::SheetKind::KTT;
    QByteArray picture; // JPEG; empty when no picture was kept
    // The sheet as read, until encoded() makes it the picture: a sheet held
    // before the camera for many ticks is encoded once, when it is stored.
    QImage sheet;
    // Where the frame lines lie in the picture, and the panel's shifts scaled
    // to it: the bubbles are placed from them as the reader placed them.
    reader::FrameQuad frameLines;
    int DKaydir = 0;
    int YKaydir = 0;
    // What was read, or what the teacher corrected it to.
    reader::SheetTexts texts;
    // The SBS-TEOG form type the sheet was scored with ("SBS", "TEOG1",
    // "TEOG2"); empty for the other kinds.
    QString form;

    // Everything but the picture, as the side table's text.
    QString reading() const;
    // The kept sheet from that text; nothing when the text is no reading.
    static std::optional<Kept> fromReading(const QString& text, const QByteArray& picture);
};

// The kept sheet of a read: its sheet, to be reduced to PictureWidth and
// stored as a gray JPEG, and what was read on it. `picture`, when given, is
// the read's sheet already encoded by encodedPicture(), on the thread that
// read it.
Kept keep(const reader::SheetRead& read, reader::SheetKind kind, const reader::ReadSettings& settings,
          const QString& form, const QByteArray& picture = {});
// A sheet as it is kept: reduced to PictureWidth, a gray JPEG.
QByteArray encodedPicture(const QImage& sheet);
// The kept sheet with its picture encoded.
Kept encoded(Kept kept);

// What a store through keeping() did with the kept sheets.
struct Keeping {
    // The replaced result was kept, and can be put back.
    bool previousKept = false;
};

// Hooks that store `kept` beside the row in the same transaction and mark
// the row as corrected by hand or not. When the write changed the row, the
// replaced row and its kept sheet become the row's previous version; the
// same sheet stored again changes nothing kept. `keeping` (may be null) says
// what was done.
resultstore::Hooks keeping(db::Database* database, const QString& table, const Kept& kept, bool byHand,
                           Keeping* keeping = nullptr);

// The kept sheet of a result row, its picture read now; nothing when none
// was kept.
std::optional<Kept> load(db::Database* database, const QString& table, qint64 rowId);

// Puts the replaced version of a result row back in place through the
// storing path, with its kept sheet; the version it replaces becomes the
// kept previous one, so nothing is lost. A row without a kept previous
// version stays as it is (an error says so).
resultstore::Stored undo(db::Table& results, qint64 rowId);

// The row-id field of a result table ("REF" or "Ref").
QString idField(const QString& table);

// Deletes a result row by its id, with what is kept beside it; meant for
// the inside of a store's transaction, so the window's view is left as it is.
bool deleteRow(db::Table& results, qint64 rowId, QString* error);

} // namespace keptsheet
