#pragma once

#include <QString>

#include <array>

namespace scoring {

// The three kinds of SBS-TEOG answer sheet, chosen in the reading window.
enum class SbsFormType { Sbs, Teog1, Teog2 };

// The six lessons, in the order of scoring, totals and the TEOG score.
enum class SbsLesson { T, M, F, S, Ing, Din };
inline constexpr int SbsLessonCount = 6;

// Prefix of the lesson's key, result and label fields: "T", "M", "F", "S",
// "ing", "Din" (the science percent field is spelled `Fyuzde`).
QString sbsLessonPrefix(SbsLesson lesson);

// The values of an SBS-TEOG exam definition (`SbsSnv`) that scoring reads.
// Arrays run in lesson order T, M, F, S, ing, Din.
struct SbsDefinition {
    std::array<QString, SbsLessonCount> keyA; // TurkceA, MatA, FenA, SosA, ingA, DinA
    std::array<QString, SbsLessonCount> keyB; // TurkceB, MatB, FenB, SosB, ingB, DinB
    double Taban = 0;
    std::array<double, SbsLessonCount> sbsK{};  // TK, MK, FK, SK, ingK, DinK
    std::array<double, SbsLessonCount> teogK{}; // TTK, TMK, TFK, TSK, TingK, TDK
    int DY = 0;
};

// One lesson's fields of an `SBSSonuc` row; for lesson T they are TSS, TD,
// TY, TN, TCevap, TDCevap, TSonuc, TYuzde, TP.
struct SbsLessonValues {
    int SS = 0; // question count: the key's length
    int D = 0;
    int Y = 0;
    double N = 0;     // net, unrounded
    QString Cevap;    // marked answers
    QString DCevap;   // the key it was scored against
    QString Sonuc;    // check string
    double Yuzde = 0; // percent of correct answers
    double P = 0;     // percent of the net (TEOG forms only)
};

// The scored values of one `SBSSonuc` row, named after its fields.
struct SbsRow {
    std::array<SbsLessonValues, SbsLessonCount> lessons;
    int TopSS = 0;
    int TopD = 0;
    int TopY = 0;
    double TopN = 0;
    double TopYuzde = 0; // percent of the net sum
    QString KT;          // "A" or "B"
    double SBSPuan = 0;

    SbsLessonValues& lesson(SbsLesson l) { return lessons[std::size_t(l)]; }
    const SbsLessonValues& lesson(SbsLesson l) const { return lessons[std::size_t(l)]; }
};

// The texts the reading tick hands over for one sheet.
struct SbsSheet {
    QString session;               // marker: "1", "2", empty or "*"
    QString booklet;               // "A", "B", empty or "*"
    std::array<QString, 5> blocks; // SheetBlock1 to SheetBlock5
};

// Whether sheets of the form type carry the lesson.
bool sbsFormCarries(SbsFormType form, SbsLesson lesson);

// The six lesson answer strings of a sheet: SBS gives T, M, F, S, ing the
// blocks 1-5; TEOG 1 gives T, M, Din blocks 1-3; TEOG 2 gives F, S, ing
// blocks 1-3. The lessons the form does not carry are empty.
std::array<QString, SbsLessonCount> sbsLessonAnswers(SbsFormType form, const std::array<QString, 5>& blocks);

// The message for a session marker that contradicts the form type (its two
// lines joined by "\n"), or an empty text when the sheet may be scored: "1"
// with TEOG 1, "2" with TEOG 2, empty with SBS, and every other marker
// ("*", or anything unreadable) pass.
QString sbsSessionMismatch(const QString& marker, SbsFormType form);

// The booklet of a sheet: the read letter when it is "A" or "B"; otherwise
// the booklet whose keys the answers match better (A on a tie). The keys are
// laid against the answers lesson by lesson, each key piece cut or filled to
// its lesson's answer width, so that a short key does not move the lessons
// after it. "B" with the B keys of T, M, F, S and ing all empty falls back to A.
QString settleSbsBooklet(const QString& sheetBooklet, const std::array<QString, SbsLessonCount>& lessonAnswers,
                         const SbsDefinition& definition);

// Scores the lessons of the form type against the keys of `booklet` ("A" or
// "B"): a row holding only those lessons, with `KT` set. The percents of a
// lesson with an empty key are left for mergeSbsSession to keep.
SbsRow scoreSbsSession(SbsFormType form, const QString& booklet,
                       const std::array<QString, SbsLessonCount>& lessonAnswers, const SbsDefinition& definition);

// The stored row after a sheet of `form`: the form's lessons are taken from
// `session` (a lesson with question count 0 keeps its stored percents), the
// other lessons keep their stored values; totals over all six lessons; the
// score: on the SBS form Taban plus the nets of T, M, F, S, ing times their
// SBS coefficients; on the TEOG forms the net percents of every lesson with
// questions, then seven times their TEOG-coefficient-weighted mean, at most
// 700 and 0 when the coefficients sum to 0. A new row is a default SbsRow.
SbsRow mergeSbsSession(const SbsRow& stored, const SbsRow& session, SbsFormType form, const SbsDefinition& definition);

// What became of one sheet.
struct SbsOutcome {
    // False when the session marker contradicts the form type: the row is
    // then not to be stored, and `message` says why.
    bool scored = false;
    QString message;
    SbsRow row; // the stored row with the sheet merged in (when scored)
};

// One read sheet from start to end: the marker check, the lesson answers,
// the booklet, the lesson scores merged into the stored row.
SbsOutcome scoreSbsSheet(const SbsSheet& sheet, SbsFormType form, const SbsDefinition& definition,
                         const SbsRow& stored);

} // namespace scoring
