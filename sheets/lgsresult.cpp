/*
 * Turns one read LGS sheet into a stored result row and the texts the window shows for it.
 * storeResult reads the definition row once and hands a compose callback to resultrow::storeRow.
 * That callback snapshots any row already there through storedRow, scores the sheet against it and
 * writes every field back through writeRow. storedRow and writeRow walk the same fields in the
 * same kLessons order, so a row read and written unchanged keeps its values. Labels are filled
 * only after the row is stored.
 */
#include "sheets/lgsresult.h"

#include "platform/db/dataset.h"
#include "platform/db/table.h"
#include "sheets/scoring/answercheck.h"

namespace lgsresult {

namespace {

using scoring::LgsLesson;
using scoring::LgsLessonCount;

// Fixed lesson order shared by every read and write loop below and by the index into the
// definition's SS array, so a lesson's field prefix and its slot always line up.
constexpr std::array<LgsLesson, LgsLessonCount> kLessons{LgsLesson::Tur, LgsLesson::Sos, LgsLesson::Din,
                                                         LgsLesson::Ing, LgsLesson::Mat, LgsLesson::Fen};

// Looks up the field named prefix then suffix, such as a lesson prefix followed by "SS". Callers
// use the pointer without a check, so each name built this way must exist in the dataset.
db::Field* fieldOf(db::Dataset& table, const QString& prefix, const char* suffix) {
    return table.FieldByName(prefix + QLatin1String(suffix));
}

// Reads one session's stored values with p as the field prefix and p followed by "Yuzde" as its
// percentage field, e.g. "Soz" and "SozYuzde".
scoring::LgsSessionValues storedSession(db::Dataset& results, const QString& p) {
    scoring::LgsSessionValues s;
    resultrow::readAnswered(results, p, p + QStringLiteral("Yuzde"), s);
    return s;
}

// Snapshot of the current record before scoring: the booklet, both sessions, the four counts of
// each lesson, the totals and the score.
scoring::LgsRow storedRow(db::Dataset& results) {
    scoring::LgsRow row;
    row.KT = results.FieldByName(QStringLiteral("KT"))->AsString();
    row.Soz = storedSession(results, QStringLiteral("Soz"));
    row.Say = storedSession(results, QStringLiteral("Say"));
    for (const LgsLesson l : kLessons) {
        const QString p = scoring::lgsLessonPrefix(l);
        scoring::LgsLessonValues& v = row.lesson(l);
        v.SS = fieldOf(results, p, "SS")->AsInteger();
        v.D = fieldOf(results, p, "D")->AsInteger();
        v.Y = fieldOf(results, p, "Y")->AsInteger();
        v.N = fieldOf(results, p, "N")->AsFloat();
    }
    row.TopSS = results.FieldByName(QStringLiteral("TopSS"))->AsInteger();
    row.TopD = results.FieldByName(QStringLiteral("TopD"))->AsInteger();
    row.TopY = results.FieldByName(QStringLiteral("TopY"))->AsInteger();
    row.TopN = results.FieldByName(QStringLiteral("TopN"))->AsFloat();
    row.TopYuzde = results.FieldByName(QStringLiteral("TopYuzde"))->AsFloat();
    row.LgsPuan = results.FieldByName(QStringLiteral("LgsPuan"))->AsFloat();
    return row;
}

bool writeSession(db::Dataset& results, const QString& p, const scoring::LgsSessionValues& s) {
    return resultrow::writeAnswered(results, p, p + QStringLiteral("Yuzde"), s);
}

// ok &= still evaluates every write, so one failed field makes the result false while each later
// field is still written.
bool writeRow(db::Dataset& results, const scoring::LgsRow& row) {
    bool ok = results.FieldByName(QStringLiteral("KT"))->setAsString(row.KT);
    ok &= writeSession(results, QStringLiteral("Soz"), row.Soz);
    ok &= writeSession(results, QStringLiteral("Say"), row.Say);
    for (const LgsLesson l : kLessons) {
        const scoring::LgsLessonValues& v = row.lesson(l);
        ok &= resultrow::writeCounts(results, scoring::lgsLessonPrefix(l), v.SS, v.D, v.Y, v.N);
    }
    ok &= resultrow::writeTotals(results, row.TopSS, row.TopD, row.TopY, row.TopN, row.TopYuzde);
    ok &= results.FieldByName(QStringLiteral("LgsPuan"))->setAsFloat(row.LgsPuan);
    return ok;
}

void setSessionLabels(QString& ss, QString& d, QString& y, QString& n, const scoring::LgsSessionValues& s) {
    ss = QString::number(s.SS);
    d = QString::number(s.D);
    y = QString::number(s.Y);
    n = resultrow::netText(s.N);
}

} // namespace

// Only the current row of the definitions dataset is read; each lesson's question count lands in
// SS at the lesson's enum value used as an index.
scoring::LgsDefinition definitionOf(db::Dataset& definitions) {
    scoring::LgsDefinition def;
    def.SozA = definitions.FieldByName(QStringLiteral("SozA"))->AsString();
    def.SozB = definitions.FieldByName(QStringLiteral("SozB"))->AsString();
    def.SayA = definitions.FieldByName(QStringLiteral("SayA"))->AsString();
    def.SayB = definitions.FieldByName(QStringLiteral("SayB"))->AsString();
    for (const LgsLesson l : kLessons)
        def.SS[std::size_t(l)] = fieldOf(definitions, scoring::lgsLessonPrefix(l), "SS")->AsInteger();
    def.Taban = definitions.FieldByName(QStringLiteral("Taban"))->AsFloat();
    def.MaxP = definitions.FieldByName(QStringLiteral("MaxP"))->AsFloat();
    def.DY = definitions.FieldByName(QStringLiteral("DY"))->AsInteger();
    return def;
}

// Order: the head labels, the twelve session labels, the totals, then LgsPuan; each first string
// is the label's objectName.
resultrow::LabelTexts LgsLabels::texts() const {
    resultrow::LabelTexts list = headTexts();
    list += {{QStringLiteral("SozCevap"), SozCevap}, {QStringLiteral("SozDCevap"), SozDCevap},
             {QStringLiteral("SayCevap"), SayCevap}, {QStringLiteral("SayDCevap"), SayDCevap},
             {QStringLiteral("SozSS1"), SozSS1},     {QStringLiteral("SozD1"), SozD1},
             {QStringLiteral("SozY1"), SozY1},       {QStringLiteral("SozN1"), SozN1},
             {QStringLiteral("SaySS1"), SaySS1},     {QStringLiteral("SayD1"), SayD1},
             {QStringLiteral("SayY1"), SayY1},       {QStringLiteral("SayN1"), SayN1}};
    list += totalTexts();
    list.append({QStringLiteral("LgsPuan"), LgsPuan});
    return list;
}

LgsOutcome storeResult(db::Table& results, db::Dataset& students, db::Dataset& definitions, const QString& examCode,
                       const reader::SheetTexts& sheet, const resultstore::Hooks& hooks) {
    LgsOutcome outcome;
    // Read once, before storeRow runs, so the compose callback scores with the definition as it
    // stood at this call.
    const scoring::LgsDefinition def = definitionOf(definitions);
    scoring::LgsSheet lgsSheet;
    lgsSheet.session = sheet.SheetSession.trimmed();
    lgsSheet.booklet = sheet.SheetBooklet;
    // A session the marker does not carry gets an empty answer string rather than the text read
    // for it.
    lgsSheet.verbal = scoring::lgsCarriesVerbal(lgsSheet.session) ? sheet.SheetVerbal : QString();
    lgsSheet.numerical = scoring::lgsCarriesNumerical(lgsSheet.session) ? sheet.SheetNumerical : QString();
    scoring::LgsRow stored;
    // Run by storeRow on the row it found or created. An edit state marks a row that already
    // existed, whose values become the base for scoring; a new row starts from an empty LgsRow.
    // stored is captured by reference, so the label code below still sees that snapshot.
    const auto compose = [&](db::Dataset& row) {
        // The other session as stored now, whichever program stored it.
        stored = row.state() == db::Dataset::State::Edit ? storedRow(row) : scoring::LgsRow{};
        bool ok = resultrow::copyExamAndStudent(row, students, definitions, examCode);
        outcome.row = scoring::scoreLgsSheet(lgsSheet, def, stored);
        ok &= writeRow(row, outcome.row);
        return ok;
    };
    // On failure the outcome comes back as storeRow left it, and the labels stay empty.
    if (!resultrow::storeRow(results, resultrow::studentKey(students, examCode), compose, hooks, outcome))
        return outcome;
    // The booklet shown is the one now in the row, not the sheet's raw mark.
    const QString booklet = outcome.row.KT;

    LgsLabels& labels = outcome.labels;
    resultrow::fillSheetLabels(labels, outcome, results, students, sheet.SheetNumber, booklet, outcome.row.TopSS,
                               outcome.row.TopD, outcome.row.TopY, outcome.row.TopN);
    // The strings as the row held them before this scoring marked them.
    const bool verbal = scoring::lgsCarriesVerbal(lgsSheet.session);
    const bool numerical = scoring::lgsCarriesNumerical(lgsSheet.session);
    // A session read on this sheet shows its raw answers; the other shows the answers from the
    // snapshot taken before scoring. Both DCevap strings come from the newly scored row.
    labels.SozCevap = verbal ? lgsSheet.verbal : stored.Soz.Cevap;
    labels.SozDCevap = outcome.row.Soz.DCevap;
    labels.SayCevap = numerical ? lgsSheet.numerical : stored.Say.Cevap;
    labels.SayDCevap = outcome.row.Say.DCevap;
    setSessionLabels(labels.SozSS1, labels.SozD1, labels.SozY1, labels.SozN1, outcome.row.Soz);
    setSessionLabels(labels.SaySS1, labels.SayD1, labels.SayY1, labels.SayN1, outcome.row.Say);
    labels.LgsPuan = resultrow::scoreText(outcome.row.LgsPuan);
    return outcome;
}

} // namespace lgsresult
