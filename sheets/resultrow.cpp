/*
 * Helpers that the SBS-TEOG and LGS windows share for storing a student's result row and showing
 * it. studentKey builds the row's key. storeRow runs resultstore::store and spreads its result
 * into a RowOutcome. The copy and write helpers fill the row being composed. fillSheetLabels
 * builds the label texts and picks up the photo once a row is stored. Every write helper gathers
 * success with ok &=, which does not short-circuit: each field is still attempted after a failure,
 * and the result is false if any one failed.
 */
#include "sheets/resultrow.h"

#include "platform/db/dataset.h"
#include "platform/db/table.h"
#include "sheets/scoring/decimals.h"
#include "sheets/scoring/scoringtexts.h"

namespace resultrow {

namespace {

// Passes the raw value across, so the target field does its own conversion. The result is
// setValue's success.
bool copy(db::Dataset& to, const QString& toField, db::Dataset& from, const QString& fromField) {
    return to.FieldByName(toField)->setValue(from.FieldByName(fromField)->Value());
}

QString text(db::Dataset& table, const QString& field) { return table.FieldByName(field)->AsString(); }

} // namespace

LabelTexts SheetLabels::headTexts() const {
    return {{QStringLiteral("LOgrAd"), LOgrAd},
            {QStringLiteral("LOgrNo"), LOgrNo},
            {QStringLiteral("LSube"), LSube},
            {QStringLiteral("LKT"), LKT}};
}

LabelTexts SheetLabels::totalTexts() const {
    return {{QStringLiteral("TopSS"), TopSS},
            {QStringLiteral("TopD"), TopD},
            {QStringLiteral("TopY"), TopY},
            {QStringLiteral("TopN"), TopN},
            {QStringLiteral("LOgrSay"), LOgrSay}};
}

// The scope is the class value as it is held in the student table, and the number is read as a
// 64-bit integer to match Key::number.
resultstore::Key studentKey(db::Dataset& students, const QString& examCode) {
    return {QStringLiteral("Sinif"), students.FieldByName(QStringLiteral("Sinif"))->Value(), examCode,
            students.FieldByName(QStringLiteral("OgrNo"))->AsLargeInt()};
}

bool storeRow(db::Table& results, const resultstore::Key& key, const resultstore::Compose& compose,
              const resultstore::Hooks& hooks, RowOutcome& outcome) {
    // The whole Stored result is kept in outcome.written, so callers can still reach busy, rowId
    // and previous. The flags below only repeat parts of it.
    outcome.written = resultstore::store(results, key, compose, hooks);
    outcome.stored = outcome.written.stored;
    outcome.newRow = !outcome.written.replaced;
    outcome.error = outcome.written.error;
    return outcome.stored;
}

bool copyExamAndStudent(db::Dataset& results, db::Dataset& students, db::Dataset& definitions,
                        const QString& examCode) {
    // Each line runs whatever happened before it, so one bad field does not keep the others from
    // being filled.
    bool ok = results.FieldByName(QStringLiteral("SinavKd"))->setAsString(examCode);
    ok &= copy(results, QStringLiteral("Sinavadi"), definitions, QStringLiteral("SinavAdi"));
    ok &= copy(results, QStringLiteral("SinavTar"), definitions, QStringLiteral("SinavTar"));
    ok &= copy(results, QStringLiteral("Sinif"), students, QStringLiteral("Sinif"));
    ok &= copy(results, QStringLiteral("Sube"), students, QStringLiteral("Sube"));
    ok &= copy(results, QStringLiteral("OgrNo"), students, QStringLiteral("OgrNo"));
    // The result's field is ten characters wide: an eleven-digit number keeps
    // its first ten digits.
    ok &= copy(results, QStringLiteral("Tckimlik"), students, QStringLiteral("TCkimlik"));
    ok &= copy(results, QStringLiteral("OgrAd"), students, QStringLiteral("Ad"));
    ok &= copy(results, QStringLiteral("OgrSoyad"), students, QStringLiteral("Soyad"));
    return ok;
}

// With prefix "Top" this writes TopSS, TopD, TopY and TopN, in the same way as the lesson
// prefixes.
bool writeCounts(db::Dataset& results, const QString& prefix, int questions, int correct, int wrong, double net) {
    bool ok = results.FieldByName(prefix + QLatin1String("SS"))->setAsInteger(questions);
    ok &= results.FieldByName(prefix + QLatin1String("D"))->setAsInteger(correct);
    ok &= results.FieldByName(prefix + QLatin1String("Y"))->setAsInteger(wrong);
    ok &= results.FieldByName(prefix + QLatin1String("N"))->setAsFloat(net);
    return ok;
}

bool writeTotals(db::Dataset& results, int questions, int correct, int wrong, double net, double percent) {
    bool ok = writeCounts(results, QStringLiteral("Top"), questions, correct, wrong, net);
    // With no questions the percent is not written, so a percent already in the row stays and a
    // new row keeps the field empty.
    if (questions > 0)
        ok &= results.FieldByName(QStringLiteral("TopYuzde"))->setAsFloat(percent);
    return ok;
}

void fillSheetLabels(SheetLabels& labels, RowOutcome& outcome, db::Dataset& results, db::Dataset& students,
                     const QString& number, const QString& booklet, int topSS, int topD, int topY, double topN) {
    // For example, Ad "Ali" and Soyad "Kaya" give "Ali Kaya". Further down, class "8" and branch
    // "A" give LSube "8-A".
    labels.LOgrAd = text(students, QStringLiteral("Ad")) + QLatin1Char(' ') + text(students, QStringLiteral("Soyad"));
    labels.LOgrNo = number;
    labels.LSube = text(students, QStringLiteral("Sinif")) + QLatin1Char('-') + text(students, QStringLiteral("Sube"));
    labels.LKT = scoring::bookletLabel(booklet);
    labels.TopSS = QString::number(topSS);
    labels.TopD = QString::number(topD);
    labels.TopY = QString::number(topY);
    labels.TopN = netText(topN);
    // This counts the rows in the window's dataset at the moment of the call, so it counts the
    // stored row only once the view holds it.
    labels.LOgrSay = scoring::readCountText(results.RecordCount());
    outcome.photo = students.FieldByName(QStringLiteral("RESIMJPG"))->AsBytes();
}

QString netText(double value) { return db::decimalText(value, 2); }

QString scoreText(double value) { return db::decimalText(value, 3); }

} // namespace resultrow
