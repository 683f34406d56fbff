/*
 * Keeps, beside each stored result row, a downscaled greyscale JPEG of its sheet and a compact
 * JSON record of how it was read, in a side table keyed by result table and row id, along with the
 * previous row, picture and reading so one step can be undone. Kept::reading and Kept::fromReading
 * convert between a Kept and that JSON, using two tables of member pointers so fields are written
 * and read under the same names. keep builds a Kept from a read, scaling frame corners and offsets
 * to the kept picture's width. keeping returns resultstore hooks whose within step upserts the
 * side row according to how the result was stored, and undo swaps the current and previous
 * versions.
 */
#include "sheets/keptsheet.h"

#include "platform/db/database.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"
#include "schooldb/keptsheets.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <utility>

namespace keptsheet {

namespace {

using TextField = QString reader::SheetTexts::*;
using DoubtField = QString reader::SheetDoubts::*;

// The names double as JSON keys in reading and fromReading; renaming one stops earlier kept
// readings from loading that field, which then comes back empty.
const std::array<std::pair<const char*, TextField>, 11> textFields{{
    {"SheetNumber", &reader::SheetTexts::SheetNumber},
    {"SheetBooklet", &reader::SheetTexts::SheetBooklet},
    {"SheetAnswers", &reader::SheetTexts::SheetAnswers},
    {"SheetSession", &reader::SheetTexts::SheetSession},
    {"SheetBlock1", &reader::SheetTexts::SheetBlock1},
    {"SheetBlock2", &reader::SheetTexts::SheetBlock2},
    {"SheetBlock3", &reader::SheetTexts::SheetBlock3},
    {"SheetBlock4", &reader::SheetTexts::SheetBlock4},
    {"SheetBlock5", &reader::SheetTexts::SheetBlock5},
    {"SheetVerbal", &reader::SheetTexts::SheetVerbal},
    {"SheetNumerical", &reader::SheetTexts::SheetNumerical},
}};

// SheetNumber and SheetSession have no doubt field, so this table has nine entries against eleven
// texts.
const std::array<std::pair<const char*, DoubtField>, 9> doubtFields{{
    {"SheetBooklet", &reader::SheetDoubts::SheetBooklet},
    {"SheetAnswers", &reader::SheetDoubts::SheetAnswers},
    {"SheetBlock1", &reader::SheetDoubts::SheetBlock1},
    {"SheetBlock2", &reader::SheetDoubts::SheetBlock2},
    {"SheetBlock3", &reader::SheetDoubts::SheetBlock3},
    {"SheetBlock4", &reader::SheetDoubts::SheetBlock4},
    {"SheetBlock5", &reader::SheetDoubts::SheetBlock5},
    {"SheetVerbal", &reader::SheetDoubts::SheetVerbal},
    {"SheetNumerical", &reader::SheetDoubts::SheetNumerical},
}};

// Flattens the four corners into eight numbers, x then y, in the order top-left, top-right,
// bottom-left, bottom-right; quadOf reads the same order.
QJsonArray pointsOf(const reader::FrameQuad& q) {
    return {q.topLeft.x(),    q.topLeft.y(),    q.topRight.x(),    q.topRight.y(),
            q.bottomLeft.x(), q.bottomLeft.y(), q.bottomRight.x(), q.bottomRight.y()};
}

// Entries missing from a short or absent array come back as 0, because QJsonArray::at gives
// Undefined out of range.
reader::FrameQuad quadOf(const QJsonArray& a) {
    const auto at = [&](int i) { return QPointF(a.at(2 * i).toDouble(), a.at(2 * i + 1).toDouble()); };
    return {at(0), at(1), at(2), at(3)};
}

reader::FrameQuad scaled(const reader::FrameQuad& q, double by) {
    return {q.topLeft * by, q.topRight * by, q.bottomLeft * by, q.bottomRight * by};
}

// Used for OncekiSatir; rowOf reverses it and gives an empty map for text that is not a JSON
// object, which undo treats as no previous version.
QString rowText(const QVariantMap& row) {
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
}

QVariantMap rowOf(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap(); }

// SnvSonuc results are scoped by Ders and every other table by Sinif; undo uses this as the key's
// scope field.
QString scopeFieldOf(const QString& table) {
    return table.compare(QStringLiteral("SnvSonuc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Ders")
                                                                               : QStringLiteral("Sinif");
}

// Runs one statement on the side table with its values bound in order.
bool run(db::Database* database, const QString& sql, const QVariantList& values, QString* error) {
    // %1 becomes the side table's name before binding; values fill the ? placeholders in the order
    // given.
    QSqlQuery q(database->connection());
    q.prepare(sql.arg(keptsheets::TableName));
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (q.exec())
        return true;
    *error = database->describe(q.lastError());
    return false;
}

// True only when a side row exists for this table and id; a failed query also counts as none.
bool hasKept(db::Database* database, const QString& table, qint64 rowId) {
    QSqlQuery q(database->connection());
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE Tablo = ? AND SonucRef = ?").arg(keptsheets::TableName));
    q.addBindValue(table);
    q.addBindValue(rowId);
    return q.exec() && q.next();
}

// An empty picture is written as SQL NULL rather than as an empty blob.
QVariant orNull(const QByteArray& bytes) { return bytes.isEmpty() ? QVariant() : QVariant(bytes); }

} // namespace

// kind is stored as its integer value and the frame lines as the eight-number array from pointsOf.
QString Kept::reading() const {
    QJsonObject read;
    for (const auto& [name, field] : textFields)
        read.insert(QLatin1String(name), texts.*field);
    QJsonObject doubts;
    for (const auto& [name, field] : doubtFields)
        doubts.insert(QLatin1String(name), texts.doubts.*field);
    QJsonObject o{{QStringLiteral("kind"), int(kind)},
                  {QStringLiteral("form"), form},
                  {QStringLiteral("lines"), pointsOf(frameLines)},
                  {QStringLiteral("DKaydir"), DKaydir},
                  {QStringLiteral("YKaydir"), YKaydir},
                  {QStringLiteral("texts"), read},
                  {QStringLiteral("doubts"), doubts}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Only text that is not a JSON object is rejected; missing keys leave zeros and empty strings. The
// picture is passed in separately because it lives in its own column.
std::optional<Kept> Kept::fromReading(const QString& text, const QByteArray& picture) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    Kept kept;
    kept.kind = reader::SheetKind(o.value(QStringLiteral("kind")).toInt());
    kept.form = o.value(QStringLiteral("form")).toString();
    kept.frameLines = quadOf(o.value(QStringLiteral("lines")).toArray());
    kept.DKaydir = o.value(QStringLiteral("DKaydir")).toInt();
    kept.YKaydir = o.value(QStringLiteral("YKaydir")).toInt();
    const QJsonObject read = o.value(QStringLiteral("texts")).toObject();
    for (const auto& [name, field] : textFields)
        kept.texts.*field = read.value(QLatin1String(name)).toString();
    const QJsonObject doubts = o.value(QStringLiteral("doubts")).toObject();
    for (const auto& [name, field] : doubtFields)
        kept.texts.doubts.*field = doubts.value(QLatin1String(name)).toString();
    kept.picture = picture;
    return kept;
}

// by shrinks coordinates to the kept picture's width: a sheet twice PictureWidth wide gives by
// 0.5, halving every corner and both offsets, and narrower sheets keep by 1. With no picture
// given, the full sheet is kept so encoded can make one later.
Kept keep(const reader::SheetRead& read, reader::SheetKind kind, const reader::ReadSettings& settings,
          const QString& form, const QByteArray& picture) {
    Kept kept;
    kept.kind = kind;
    kept.form = form;
    kept.texts = read.texts;
    const QImage& sheet = read.head.readCopy;
    const double by = sheet.width() > PictureWidth ? double(PictureWidth) / sheet.width() : 1.0;
    kept.frameLines = scaled(read.head.frameLines, by);
    kept.DKaydir = qRound(settings.DKaydir * by);
    kept.YKaydir = qRound(settings.YKaydir * by);
    if (picture.isEmpty())
        kept.sheet = sheet;
    kept.picture = picture;
    return kept;
}

// Scales the same way keep does, so the stored frame lines match this picture; a null sheet yields
// empty bytes.
QByteArray encodedPicture(const QImage& sheet) {
    if (sheet.isNull())
        return {};
    const QImage small =
        sheet.width() > PictureWidth ? sheet.scaledToWidth(PictureWidth, Qt::SmoothTransformation) : sheet;
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    small.convertToFormat(QImage::Format_Grayscale8).save(&buffer, "JPEG", PictureQuality);
    return picture;
}

// Encodes at most once: a Kept that already has a picture, or has no sheet, is returned unchanged.
// The full sheet is dropped once its picture exists.
Kept encoded(Kept kept) {
    if (!kept.picture.isEmpty() || kept.sheet.isNull())
        return kept;
    kept.picture = encodedPicture(kept.sheet);
    kept.sheet = QImage();
    return kept;
}

// moreFields sets ElleDuzeltildi to "True" for a hand-corrected result and to NULL otherwise. The
// within hook captures kept by value, so it stays usable after the caller's Kept is gone.
resultstore::Hooks keeping(db::Database* database, const QString& table, const Kept& kept, bool byHand,
                           Keeping* keeping) {
    resultstore::Hooks hooks;
    hooks.moreFields = [byHand](db::Dataset& row) {
        return row.FieldByName(QStringLiteral("ElleDuzeltildi"))
            ->setValue(byHand ? QVariant(QStringLiteral("True")) : QVariant());
    };
    hooks.within = [database, table, kept, keeping](const resultstore::Stored& stored, QString* error) {
        const QString insert = QStringLiteral("INSERT INTO %1 (Tablo, SonucRef, Resim, Okuma, OncekiSatir) "
                                              "VALUES (?, ?, ?, ?, ?) ON CONFLICT (Tablo, SonucRef) DO ");
        // The picture is encoded only when it is written: not for the same
        // sheet again, unless its result was stored before sheets were kept.
        const bool writes = !stored.replaced || stored.changed || !hasKept(database, table, stored.rowId);
        // Values follow the five columns; OncekiSatir starts NULL and is filled only for a changed
        // replacement. When writes is false the picture is NULL, but that only happens with a side
        // row present, where the conflict branch is NOTHING.
        QVariantList values{table, stored.rowId, writes ? orNull(encoded(kept).picture) : QVariant(), kept.reading(),
                            QVariant()};
        QString conflict;
        if (!stored.replaced) {
            // A new row: anything left under its id is no version of it.
            conflict = QStringLiteral("UPDATE SET Resim = excluded.Resim, Okuma = excluded.Okuma, OncekiSatir = "
                                      "NULL, OncekiResim = NULL, OncekiOkuma = NULL");
        } else if (stored.changed) {
            // The row and sheet kept until now become the previous version
            // (the right-hand sides read the side row as it was).
            values[4] = rowText(stored.previous);
            conflict = QStringLiteral("UPDATE SET OncekiSatir = excluded.OncekiSatir, OncekiResim = Resim, "
                                      "OncekiOkuma = Okuma, Resim = excluded.Resim, Okuma = excluded.Okuma");
        } else {
            // The same sheet again: what is kept stays, a previous version too.
            conflict = QStringLiteral("NOTHING");
        }
        // Tells the caller whether this store left a previous version that undo can put back.
        if (keeping)
            keeping->previousKept = stored.replaced && stored.changed;
        // The insert and the chosen conflict clause form one upsert statement.
        return run(database, insert + conflict, values, error);
    };
    return hooks;
}

// Returns nullopt when the query fails or no side row exists; column 0 is the picture and column 1
// the reading.
std::optional<Kept> load(db::Database* database, const QString& table, qint64 rowId) {
    QSqlQuery q(database->connection());
    q.prepare(
        QStringLiteral("SELECT Resim, Okuma FROM %1 WHERE Tablo = ? AND SonucRef = ?").arg(keptsheets::TableName));
    q.addBindValue(table);
    q.addBindValue(rowId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Kept::fromReading(q.value(1).toString(), q.value(0).toByteArray());
}

resultstore::Stored undo(db::Table& results, qint64 rowId) {
    db::Database* database = results.database();
    const QString table = results.TableName();
    QSqlQuery q(database->connection());
    q.prepare(QStringLiteral("SELECT OncekiSatir FROM %1 WHERE Tablo = ? AND SonucRef = ?").arg(keptsheets::TableName));
    q.addBindValue(table);
    q.addBindValue(rowId);
    // A missing side row, a NULL OncekiSatir and unparsable text all give an empty map and so the
    // error below.
    const QVariantMap previous = q.exec() && q.next() ? rowOf(q.value(0).toString()) : QVariantMap();
    if (previous.isEmpty()) {
        resultstore::Stored nothing;
        nothing.error = QStringLiteral("Bu sonucun geri konacak önceki hâli saklanmamış.");
        return nothing;
    }
    const QString scope = scopeFieldOf(table);
    // The key is rebuilt from the previous row itself: its scope field, exam code and student
    // number.
    const resultstore::Key key{scope, previous.value(scope), previous.value(QStringLiteral("SinavKd")).toString(),
                               previous.value(QStringLiteral("OgrNo")).toLongLong()};
    // Copies each saved field the row has, skipping auto-increment ones; fields the row lacks are
    // ignored, and any failed setValue makes compose report failure.
    const auto compose = [&previous](db::Dataset& row) {
        bool ok = true;
        for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
            db::Field* field = row.field(it.key());
            if (field && field->DataType() != db::FieldType::AutoInc)
                ok &= field->setValue(it.value());
        }
        return ok;
    };
    resultstore::Hooks hooks;
    // The version put back and the one it replaces change places, sheets too.
    hooks.within = [database, table](const resultstore::Stored& stored, QString* error) {
        // In an SQL UPDATE every right-hand side reads the row as it was, so the pictures and
        // readings swap, and OncekiSatir takes the row just replaced; undoing again therefore puts
        // that version back.
        return run(database,
                   QStringLiteral("UPDATE %1 SET Resim = OncekiResim, OncekiResim = Resim, Okuma = OncekiOkuma, "
                                  "OncekiOkuma = Okuma, OncekiSatir = ? WHERE Tablo = ? AND SonucRef = ?"),
                   {rowText(stored.previous), table, stored.rowId}, error);
    };
    return resultstore::store(results, key, compose, hooks);
}

// Matches table names case-insensitively; an unknown table gives an empty name.
QString idField(const QString& table) {
    for (const keptsheets::ResultTable& t : keptsheets::resultTables())
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return t.idField;
    return {};
}

// Deletes only the result row, with table and id column quoted as identifiers and the id bound;
// the side table is not touched here.
bool deleteRow(db::Table& results, qint64 rowId, QString* error) {
    db::Database* database = results.database();
    QSqlQuery q(database->connection());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                  .arg(db::quoteIdentifier(results.TableName()), db::quoteIdentifier(idField(results.TableName()))));
    q.addBindValue(rowId);
    if (q.exec())
        return true;
    *error = database->describe(q.lastError());
    return false;
}

} // namespace keptsheet
