/*
 * Turns one read SBS-TEOG sheet into its SBSSonuc row and into the window's label texts.
 * storeResult first refuses a sheet whose session marker contradicts the form type and then reads
 * the scoring definition. It then hands resultrow::storeRow a compose callback, which reads the
 * lessons already in the row, copies the exam and student, scores the sheet and writes only the
 * fields that form changes. After a successful store, labels are filled only for the lessons the
 * form carries. The lesson list and the definition field-name tables share one order, so position
 * i names the same lesson in each.
 */
#include "sheets/sbsresult.h"

#include "platform/db/dataset.h"
#include "platform/db/table.h"
#include "sheets/scoring/answercheck.h"

namespace sbsresult {

namespace {

using scoring::SbsLesson;
using scoring::SbsLessonCount;

// The order of every per-lesson pass, and the order the name tables below must follow, since
// definitionOf pairs them with the definition's arrays by position.
constexpr std::array<SbsLesson, SbsLessonCount> kLessons{SbsLesson::T, SbsLesson::M,   SbsLesson::F,
                                                         SbsLesson::S, SbsLesson::Ing, SbsLesson::Din};

// Definition fields per lesson, in lesson order.
const std::array<const char*, SbsLessonCount> kKeyStems{"Turkce", "Mat", "Fen", "Sos", "ing", "Din"};
// SBS coefficient field names in kLessons order, read into def.sbsK.
const std::array<const char*, SbsLessonCount> kSbsCoefficients{"TK", "MK", "FK", "SK", "ingK", "DinK"};
// TEOG coefficient field names in the same order, read into def.teogK; definitionOf reads both
// sets whatever form is being read.
const std::array<const char*, SbsLessonCount> kTeogCoefficients{"TTK", "TMK", "TFK", "TSK", "TingK", "TDK"};

// Position of a lesson in per-lesson arrays such as the answers from sbsLessonAnswers, taken from
// the enum's underlying value.
std::size_t at(SbsLesson lesson) { return std::size_t(lesson); }

QString prefix(SbsLesson lesson) { return scoring::sbsLessonPrefix(lesson); }

// The science percent field is spelled differently from the others.
QString percentField(SbsLesson lesson) {
    return lesson == SbsLesson::F ? QStringLiteral("Fyuzde") : prefix(lesson) + QStringLiteral("Yuzde");
}

// The field named by the lesson's prefix followed by `suffix`; with suffix "P" it is that lesson's
// P field.
db::Field* fieldOf(db::Dataset& table, SbsLesson lesson, const char* suffix) {
    return table.FieldByName(prefix(lesson) + QLatin1String(suffix));
}

// Rebuilds the lesson values and booklet held in the row's fields, so a sheet of one session can
// be scored against what the other session left. The totals and score are not read and stay at
// their defaults.
scoring::SbsRow storedRow(db::Dataset& results) {
    scoring::SbsRow row;
    for (const SbsLesson l : kLessons) {
        scoring::SbsLessonValues& v = row.lesson(l);
        resultrow::readAnswered(results, prefix(l), percentField(l), v);
        v.P = fieldOf(results, l, "P")->AsFloat();
    }
    row.KT = results.FieldByName(QStringLiteral("KT"))->AsString();
    return row;
}

// Writes what a sheet of `form` changes: the carried lessons (a percent only
// where the key has questions, the net percents only on the TEOG forms),
// the totals, the booklet and the score. The lessons of the other session
// keep their stored fields untouched.
bool writeRow(db::Dataset& results, const scoring::SbsRow& row, scoring::SbsFormType form) {
    // Any form other than Sbs is one of the two TEOG session forms.
    const bool teog = form != scoring::SbsFormType::Sbs;
    bool ok = true;
    for (const SbsLesson l : kLessons) {
        const scoring::SbsLessonValues& v = row.lesson(l);
        // Only the lessons this form carries get new answered values and percent. Lessons of the
        // other session keep the fields storedRow read, so reading one session's sheet does not
        // wipe the other.
        if (scoring::sbsFormCarries(form, l))
            ok &= resultrow::writeAnswered(results, prefix(l), percentField(l), v);
        // P is written only on TEOG forms and only for lessons with questions; for lessons this
        // form does not carry it rewrites the value storedRow read. On the SBS form every P field
        // stays as stored.
        if (teog && v.SS > 0)
            ok &= fieldOf(results, l, "P")->setAsFloat(v.P);
    }
    // Totals, booklet and score are rewritten on every form.
    ok &= resultrow::writeTotals(results, row.TopSS, row.TopD, row.TopY, row.TopN, row.TopYuzde);
    ok &= results.FieldByName(QStringLiteral("KT"))->setAsString(row.KT);
    ok &= results.FieldByName(QStringLiteral("SBSPuan"))->setAsFloat(row.SBSPuan);
    // `ok` collects every write with &=, so one failed write does not stop the later ones, but the
    // whole result reports false.
    return ok;
}

// A lesson's labels in the order of kLabelSuffixes; labels named after the
// lesson prefix and the suffix.
const std::array<const char*, 6> kLabelSuffixes{"SS1", "D1", "Y1", "N1", "Cevap", "DCevap"};

// Pointers to one lesson's six label strings, in kLabelSuffixes order. As a template it serves
// both uses: on a const SbsLabels, as in texts(), the pointers are to const strings; in
// setLessonLabels they are writable.
template <typename Labels> auto lessonLabels(Labels& labels, SbsLesson lesson) {
    using Text = decltype(&labels.TSS1);
    // Din, and any value outside the listed cases, leaves the switch and gets the Din labels from
    // the final return.
    switch (lesson) {
    case SbsLesson::T:
        return std::array<Text, 6>{&labels.TSS1, &labels.TD1,    &labels.TY1,
                                   &labels.TN1,  &labels.TCevap, &labels.TDCevap};
    case SbsLesson::M:
        return std::array<Text, 6>{&labels.MSS1, &labels.MD1,    &labels.MY1,
                                   &labels.MN1,  &labels.MCevap, &labels.MDCevap};
    case SbsLesson::F:
        return std::array<Text, 6>{&labels.FSS1, &labels.FD1,    &labels.FY1,
                                   &labels.FN1,  &labels.FCevap, &labels.FDCevap};
    case SbsLesson::S:
        return std::array<Text, 6>{&labels.SSS1, &labels.SD1,    &labels.SY1,
                                   &labels.SN1,  &labels.SCevap, &labels.SDCevap};
    case SbsLesson::Ing:
        return std::array<Text, 6>{&labels.ingSS1, &labels.ingD1,    &labels.ingY1,
                                   &labels.ingN1,  &labels.ingCevap, &labels.ingDCevap};
    case SbsLesson::Din:
        break;
    }
    return std::array<Text, 6>{&labels.DinSS1, &labels.DinD1,    &labels.DinY1,
                               &labels.DinN1,  &labels.DinCevap, &labels.DinDCevap};
}

// Fills one lesson's labels: counts as plain numbers, the net through resultrow::netText, the
// answers exactly as the sheet read them rather than the marked string, and the lesson's DCevap.
void setLessonLabels(SbsLabels& labels, SbsLesson lesson, const scoring::SbsLessonValues& v,
                     const QString& answersAsRead) {
    const auto texts = lessonLabels(labels, lesson);
    *texts[0] = QString::number(v.SS);
    *texts[1] = QString::number(v.D);
    *texts[2] = QString::number(v.Y);
    *texts[3] = resultrow::netText(v.N);
    *texts[4] = answersAsRead;
    *texts[5] = v.DCevap;
}

} // namespace

// Reads the definition's current row. For lesson i the booklet keys come from the stem plus "A"
// and plus "B", for example "MatA" and "MatB", along with both coefficients. Taban and DY are read
// once.
scoring::SbsDefinition definitionOf(db::Dataset& definitions) {
    scoring::SbsDefinition def;
    for (std::size_t i = 0; i < kLessons.size(); ++i) {
        const QString stem = QLatin1String(kKeyStems[i]);
        def.keyA[i] = definitions.FieldByName(stem + QLatin1Char('A'))->AsString();
        def.keyB[i] = definitions.FieldByName(stem + QLatin1Char('B'))->AsString();
        def.sbsK[i] = definitions.FieldByName(QLatin1String(kSbsCoefficients[i]))->AsFloat();
        def.teogK[i] = definitions.FieldByName(QLatin1String(kTeogCoefficients[i]))->AsFloat();
    }
    def.Taban = definitions.FieldByName(QStringLiteral("Taban"))->AsFloat();
    def.DY = definitions.FieldByName(QStringLiteral("DY"))->AsInteger();
    return def;
}

// Head labels first, then the lesson labels, then the totals and SBSPuan.
resultrow::LabelTexts SbsLabels::texts() const {
    resultrow::LabelTexts list = headTexts();
    for (const SbsLesson l : kLessons) {
        // A lesson's SS label is empty when setLessonLabels did not run for it, which happens
        // exactly for lessons the form does not carry. Its six entries are skipped so the window
        // keeps what it showed.
        const auto texts = lessonLabels(*this, l);
        // Every lesson a sheet carries shows its question count.
        if (texts[0]->isEmpty())
            continue;
        for (std::size_t i = 0; i < texts.size(); ++i)
            list.append({prefix(l) + QLatin1String(kLabelSuffixes[i]), *texts[i]});
    }
    list += totalTexts();
    list.append({QStringLiteral("SBSPuan"), SBSPuan});
    return list;
}

SbsOutcome storeResult(db::Table& results, db::Dataset& students, db::Dataset& definitions, const QString& examCode,
                       scoring::SbsFormType form, const reader::SheetTexts& sheet, const resultstore::Hooks& hooks) {
    SbsOutcome outcome;
    // A sheet of the other session would put its blocks into the wrong
    // lessons and replace the stored score by the other formula.
    const QString mismatch = scoring::sbsSessionMismatch(sheet.SheetSession.trimmed(), form);
    // A non-empty mismatch text refuses the sheet before anything is read or written; `refused`
    // and `error` carry the reason to the window.
    if (!mismatch.isEmpty()) {
        outcome.refused = true;
        outcome.error = mismatch;
        return outcome;
    }

    const scoring::SbsDefinition def = definitionOf(definitions);
    const std::array<QString, 5> blocks{sheet.SheetBlock1, sheet.SheetBlock2, sheet.SheetBlock3, sheet.SheetBlock4,
                                        sheet.SheetBlock5};
    // The per-lesson answer strings as read, indexed by at(); they feed only the answer labels.
    const auto answers = scoring::sbsLessonAnswers(form, blocks);
    // Runs inside storeRow on the found or new row. Besides writing the row, it sets outcome.row,
    // which the label filling below reads.
    const auto compose = [&](db::Dataset& row) {
        // The other session's lessons as stored now, whichever program
        // stored them.
        const scoring::SbsRow stored = row.state() == db::Dataset::State::Edit ? storedRow(row) : scoring::SbsRow{};
        // Only a row in Edit state is an existing row whose other-session lessons must be kept; a
        // new row is scored against an empty SbsRow.
        bool ok = resultrow::copyExamAndStudent(row, students, definitions, examCode);
        // The session marker is trimmed here exactly as in the mismatch check, and only the scored
        // row is kept from the result.
        outcome.row =
            scoring::scoreSbsSheet({sheet.SheetSession.trimmed(), sheet.SheetBooklet, blocks}, form, def, stored).row;
        ok &= writeRow(row, outcome.row, form);
        return ok;
    };
    // When storeRow reports failure, the outcome returns as storeRow left it, with no labels
    // filled.
    if (!resultrow::storeRow(results, resultrow::studentKey(students, examCode), compose, hooks, outcome))
        return outcome;
    // The booklet settled during scoring, which can differ from the letter read off the sheet.
    const QString booklet = outcome.row.KT;

    SbsLabels& labels = outcome.labels;
    resultrow::fillSheetLabels(labels, outcome, results, students, sheet.SheetNumber, booklet, outcome.row.TopSS,
                               outcome.row.TopD, outcome.row.TopY, outcome.row.TopN);
    // Lessons the form does not carry keep empty label texts, which is how texts() knows to leave
    // them out.
    for (const SbsLesson l : kLessons)
        if (scoring::sbsFormCarries(form, l))
            setLessonLabels(labels, l, outcome.row.lesson(l), answers[at(l)]);
    labels.SBSPuan = resultrow::scoreText(outcome.row.SBSPuan);
    return outcome;
}

} // namespace sbsresult
