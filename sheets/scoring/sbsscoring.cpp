/*
 * Scores one SBS-TEOG answer sheet into a stored result row. scoreSbsSheet first rejects a session
 * marker that contradicts the form type, then spreads the sheet's blocks over lessons by the
 * form's block table, settles the booklet, scores the form's lessons against that booklet's keys
 * with scoreSbsSession, and merges them into the stored row with mergeSbsSession, which recomputes
 * totals and the score. The three block tables, walked through forEachBlock, decide everywhere in
 * the file which lessons a form carries.
 */
#include "sheets/scoring/sbsscoring.h"

#include "sheets/scoring/answercheck.h"
#include "sheets/reader/marks.h"

#include <algorithm>

namespace scoring {

namespace {

constexpr double kTeogMaximum = 700;

// The lessons of each form type, and the block each one is read from.
struct BlockOfLesson {
    SbsLesson lesson;
    int block;
};

constexpr std::array<BlockOfLesson, 5> kSbsBlocks{
    {{SbsLesson::T, 0}, {SbsLesson::M, 1}, {SbsLesson::F, 2}, {SbsLesson::S, 3}, {SbsLesson::Ing, 4}}};
constexpr std::array<BlockOfLesson, 3> kTeog1Blocks{{{SbsLesson::T, 0}, {SbsLesson::M, 1}, {SbsLesson::Din, 2}}};
constexpr std::array<BlockOfLesson, 3> kTeog2Blocks{{{SbsLesson::F, 0}, {SbsLesson::S, 1}, {SbsLesson::Ing, 2}}};

// Calls f for each entry of the form's table, in table order.
template <typename F> void forEachBlock(SbsFormType form, F f) {
    switch (form) {
    case SbsFormType::Sbs:
        for (const auto& b : kSbsBlocks)
            f(b);
        break;
    case SbsFormType::Teog1:
        for (const auto& b : kTeog1Blocks)
            f(b);
        break;
    case SbsFormType::Teog2:
        for (const auto& b : kTeog2Blocks)
            f(b);
        break;
    }
}

constexpr std::size_t index(SbsLesson lesson) { return std::size_t(lesson); }

// The order in which the lessons are laid side by side for booklet detection.
constexpr std::array<SbsLesson, SbsLessonCount> kDetectionOrder{SbsLesson::T, SbsLesson::S,   SbsLesson::M,
                                                                SbsLesson::F, SbsLesson::Ing, SbsLesson::Din};

} // namespace

QString sbsLessonPrefix(SbsLesson lesson) {
    static const std::array<QString, SbsLessonCount> prefixes{QStringLiteral("T"),   QStringLiteral("M"),
                                                              QStringLiteral("F"),   QStringLiteral("S"),
                                                              QStringLiteral("ing"), QStringLiteral("Din")};
    return prefixes[index(lesson)];
}

bool sbsFormCarries(SbsFormType form, SbsLesson lesson) {
    bool carried = false;
    forEachBlock(form, [&](const BlockOfLesson& b) { carried = carried || b.lesson == lesson; });
    return carried;
}

std::array<QString, SbsLessonCount> sbsLessonAnswers(SbsFormType form, const std::array<QString, 5>& blocks) {
    std::array<QString, SbsLessonCount> answers;
    // Lessons the form does not carry keep an empty string, which later gives them a detection
    // width of 0.
    forEachBlock(form, [&](const BlockOfLesson& b) { answers[index(b.lesson)] = blocks[std::size_t(b.block)]; });
    return answers;
}

QString sbsSessionMismatch(const QString& marker, SbsFormType form) {
    const QString check = QStringLiteral("\nLütfen Form Tipinizi Kontrol Ediniz");
    // Under each known marker only two of the three forms are named, so the matching form falls
    // through to the empty return.
    if (marker == QLatin1String("1")) {
        if (form == SbsFormType::Teog2)
            return QStringLiteral("TEOG 2 Oturumu İçin Teog 1 Formu Okutuyorsunuz") + check;
        if (form == SbsFormType::Sbs)
            return QStringLiteral("SBS Sınavı İçin Teog 1 Formu Okutuyorsunuz") + check;
    } else if (marker == QLatin1String("2")) {
        if (form == SbsFormType::Teog1)
            return QStringLiteral("TEOG 1 Oturumu İçin Teog 2 Formu Okutuyorsunuz") + check;
        if (form == SbsFormType::Sbs)
            return QStringLiteral("SBS Sınavı İçin Teog 2 Formu Okutuyorsunuz") + check;
    } else if (marker.isEmpty()) {
        if (form == SbsFormType::Teog1)
            return QStringLiteral("TEOG 1 İçin SBS Formu Okutuyorsunuz") + check;
        if (form == SbsFormType::Teog2)
            return QStringLiteral("TEOG 2 Sınavı İçin SBS Formu Okutuyorsunuz") + check;
    }
    return {};
}

QString settleSbsBooklet(const QString& sheetBooklet, const std::array<QString, SbsLessonCount>& lessonAnswers,
                         const SbsDefinition& definition) {
    // Trimmed first, so " A" counts as A; anything else, including "*" or empty, goes to
    // detection.
    QString letter = sheetBooklet.trimmed();
    if (letter != QLatin1String("A") && letter != QLatin1String("B")) {
        QString textA, textB, answers;
        for (const SbsLesson lesson : kDetectionOrder) {
            const std::size_t i = index(lesson);
            // The answer string's width sets the key piece's width, so a lesson with no answers,
            // such as Din on an SBS sheet, adds nothing to either side.
            const int width = int(lessonAnswers[i].size());
            textA += detectionPiece(definition.keyA[i], width);
            textB += detectionPiece(definition.keyB[i], width);
            answers += lessonAnswers[i];
        }
        letter = reader::DetectBooklet(textA, textB, answers);
    }
    if (letter == QLatin1String("B")) {
        bool anyB = false;
        // Din is left out of this check, so a definition whose only B key is DinB still falls back
        // to A.
        for (const SbsLesson lesson : {SbsLesson::T, SbsLesson::M, SbsLesson::F, SbsLesson::S, SbsLesson::Ing})
            anyB = anyB || !definition.keyB[index(lesson)].trimmed().isEmpty();
        if (!anyB)
            letter = QStringLiteral("A");
    }
    return letter;
}

SbsRow scoreSbsSession(SbsFormType form, const QString& booklet,
                       const std::array<QString, SbsLessonCount>& lessonAnswers, const SbsDefinition& definition) {
    // Any booklet other than "B" scores against the A keys.
    const auto& keys = booklet == QLatin1String("B") ? definition.keyB : definition.keyA;
    SbsRow row;
    row.KT = booklet;
    forEachBlock(form, [&](const BlockOfLesson& b) {
        const std::size_t i = index(b.lesson);
        SbsLessonValues& v = row.lessons[i];
        v.DCevap = keys[i];
        // The question count is the key's length, so an empty key gives 0 questions and leaves
        // Yuzde at 0.
        v.SS = int(v.DCevap.size());
        const AnswerCheck check = checkAnswers(lessonAnswers[i], v.DCevap);
        v.Cevap = check.marked;
        v.Sonuc = check.kontrol;
        v.D = check.correct;
        v.Y = check.wrong;
        v.N = double(netOf(v.D, v.Y, definition.DY));
        // The percent is computed in long double, e.g. 15 right of 20 questions gives 75.
        if (v.SS > 0)
            v.Yuzde = double(static_cast<long double>(v.D) / v.SS * 100);
    });
    return row;
}

SbsRow mergeSbsSession(const SbsRow& stored, const SbsRow& session, SbsFormType form, const SbsDefinition& definition) {
    SbsRow row = stored;
    row.KT = session.KT;
    forEachBlock(form, [&](const BlockOfLesson& b) {
        const std::size_t i = index(b.lesson);
        SbsLessonValues& v = row.lessons[i];
        // The stored percents are saved first because the assignment below overwrites the whole
        // lesson; P is always put back here and recomputed only on the TEOG path.
        const double keptYuzde = v.Yuzde;
        const double keptP = v.P;
        v = session.lessons[i];
        if (v.SS <= 0)
            v.Yuzde = keptYuzde;
        v.P = keptP;
    });

    // Totals run over all six lessons, so lessons kept from the other session's stored values
    // count too; TopYuzde keeps its stored value when there are no questions.
    row.TopSS = row.TopD = row.TopY = 0;
    long double topN = 0;
    for (const SbsLessonValues& v : row.lessons) {
        row.TopSS += v.SS;
        row.TopD += v.D;
        row.TopY += v.Y;
        topN += v.N;
    }
    row.TopN = double(topN);
    if (row.TopSS > 0)
        row.TopYuzde = double(static_cast<long double>(row.TopN) / row.TopSS * 100);

    // Every partial score is stored as a double before the next step.
    if (form == SbsFormType::Sbs) {
        // SBS form: Taban plus each carried lesson's net times its sbsK, e.g. Taban 100 and a T
        // net of 10 with TK 3 make 130; Din is never on this form and adds nothing.
        row.SBSPuan = definition.Taban;
        forEachBlock(form, [&](const BlockOfLesson& b) {
            const std::size_t i = index(b.lesson);
            row.SBSPuan = double(static_cast<long double>(row.SBSPuan) +
                                 static_cast<long double>(row.lessons[i].N) * definition.sbsK[i]);
        });
        return row;
    }

    long double coefficientSum = 0;
    row.SBSPuan = 0;
    // The TEOG path runs over all six lessons, not only the form's, so the other session's stored
    // nets count; a lesson without questions keeps its stored P, yet its coefficient still joins
    // the sum.
    for (std::size_t i = 0; i < row.lessons.size(); ++i) {
        SbsLessonValues& v = row.lessons[i];
        if (v.SS > 0)
            v.P = double(static_cast<long double>(v.N) / v.SS * 100);
        row.SBSPuan =
            double(static_cast<long double>(row.SBSPuan) + static_cast<long double>(v.P) * definition.teogK[i]);
        coefficientSum += definition.teogK[i];
    }
    // Coefficients that sum to 0 weight nothing: the score is 0, not a
    // division by zero.
    if (coefficientSum == 0) {
        row.SBSPuan = 0;
        return row;
    }
    // Weighted mean of the percents times 7: every P at 100 gives 100 × 7 = 700, the cap applied
    // next.
    row.SBSPuan = double(static_cast<long double>(row.SBSPuan) / coefficientSum);
    row.SBSPuan = double(static_cast<long double>(row.SBSPuan) * 7);
    row.SBSPuan = std::min(row.SBSPuan, kTeogMaximum);
    return row;
}

SbsOutcome scoreSbsSheet(const SbsSheet& sheet, SbsFormType form, const SbsDefinition& definition,
                         const SbsRow& stored) {
    SbsOutcome outcome;
    outcome.message = sbsSessionMismatch(sheet.session, form);
    // A mismatch returns the row as stored with scored false; nothing is read or scored.
    if (!outcome.message.isEmpty()) {
        outcome.row = stored;
        return outcome;
    }
    const auto answers = sbsLessonAnswers(form, sheet.blocks);
    const QString booklet = settleSbsBooklet(sheet.booklet, answers, definition);
    outcome.row = mergeSbsSession(stored, scoreSbsSession(form, booklet, answers, definition), form, definition);
    outcome.scored = true;
    return outcome;
}

} // namespace scoring
