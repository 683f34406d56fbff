/*
 * Scores LGS sheets, whose answers come in a verbal and a numerical session, each with its own
 * key. settleLgsBooklet takes the read A or B, or else detects the booklet over both sessions.
 * scoreLgs starts from the stored row and replaces keys and answers only for the sessions the
 * sheet carries. It rescores both sessions with scoreSession, which splits each check string among
 * its lessons by question count. Totals follow, then the score: Taban plus the span up to MaxP
 * scaled by the weighted nets over the weighted maximum, rounded to three places.
 */
#include "sheets/scoring/lgsscoring.h"

#include "sheets/scoring/answercheck.h"
#include "sheets/scoring/decimals.h"
#include "sheets/reader/marks.h"

namespace scoring {

namespace {

// Weights of the lesson nets in the score, in key order Tur, Sos, Din, ing,
// Mat, Fen.
constexpr std::array<long double, LgsLessonCount> kWeights{4.0053L, 1.0032L, 1.0011L, 1.0021L, 4.0061L, 4.0045L};
// The weighted sum runs in this order: Mat, Tur, Fen, Sos, Din, ing.
constexpr std::array<LgsLesson, LgsLessonCount> kWeightOrder{LgsLesson::Mat, LgsLesson::Tur, LgsLesson::Fen,
                                                             LgsLesson::Sos, LgsLesson::Din, LgsLesson::Ing};

// Order of the verbal lessons within the verbal key, which scoreSession uses to hand out
// positions.
constexpr std::array<LgsLesson, 4> kVerbalLessons{LgsLesson::Tur, LgsLesson::Sos, LgsLesson::Din, LgsLesson::Ing};
// Order of the numerical lessons within the numerical key.
constexpr std::array<LgsLesson, 2> kNumericalLessons{LgsLesson::Mat, LgsLesson::Fen};

// Cevap is replaced by the marked string. Because checkAnswers ignores case, rescoring that stored
// Cevap later gives the same counts.
template <std::size_t Count>
void scoreSession(LgsSessionValues& session, const std::array<LgsLesson, Count>& lessonsInKey, LgsRow& row, int dy) {
    const AnswerCheck check = checkAnswers(session.Cevap, session.DCevap);
    session.Cevap = check.marked;
    session.Sonuc = check.kontrol;
    session.D = check.correct;
    session.Y = check.wrong;

    // Lesson counts restart at zero, so rescoring a stored row does not add to its old counts.
    for (const LgsLesson l : lessonsInKey) {
        row.lesson(l).D = 0;
        row.lesson(l).Y = 0;
    }
    // Position i belongs to the first lesson whose running count reaches it;
    // positions past all counts belong to the session only.
    for (qsizetype i = 0; i < check.kontrol.size(); ++i) {
        // Example: with Tur SS 20 and Sos SS 10, positions 0 to 19 count for Tur and 20 to 29 for
        // Sos.
        int bound = 0;
        for (const LgsLesson l : lessonsInKey) {
            LgsLessonValues& lesson = row.lesson(l);
            bound += lesson.SS;
            if (i < bound) {
                if (check.kontrol.at(i) == QLatin1Char('D'))
                    ++lesson.D;
                else if (check.kontrol.at(i) == QLatin1Char('Y'))
                    ++lesson.Y;
                break;
            }
        }
    }

    // Nets below zero are cut to zero, unrounded otherwise: D 2, Y 9 and dy 3 give -1, stored as
    // 0.
    auto cutNet = [dy](int correct, int wrong) {
        const double net = double(netOf(correct, wrong, dy));
        return net < 0 ? 0.0 : net;
    };
    session.N = cutNet(session.D, session.Y);
    for (const LgsLesson l : lessonsInKey)
        row.lesson(l).N = cutNet(row.lesson(l).D, row.lesson(l).Y);
    // The session percent counts correct answers, not the net: D 15 of SS 20 gives 75.
    if (session.SS > 0)
        session.Yuzde = double(static_cast<long double>(session.D) / session.SS * 100);
}

} // namespace

QString lgsLessonPrefix(LgsLesson lesson) {
    static const std::array<QString, LgsLessonCount> prefixes{QStringLiteral("Tur"), QStringLiteral("Sos"),
                                                              QStringLiteral("Din"), QStringLiteral("ing"),
                                                              QStringLiteral("Mat"), QStringLiteral("Fen")};
    return prefixes[std::size_t(lesson)];
}

// An empty marker carries both sessions, "1" only the verbal one; any other text carries neither,
// and both sessions are then rescored from stored values.
bool lgsCarriesVerbal(const QString& marker) { return marker.isEmpty() || marker == QLatin1String("1"); }

bool lgsCarriesNumerical(const QString& marker) { return marker.isEmpty() || marker == QLatin1String("2"); }

QString settleLgsBooklet(const LgsSheet& sheet, const LgsDefinition& definition) {
    QString letter = sheet.booklet.trimmed();
    // Any other letter is detected over both sessions. Each key is cut or padded to the width of
    // its read answers, so the numerical key lines up with the numerical answers that follow the
    // verbal ones.
    if (letter != QLatin1String("A") && letter != QLatin1String("B")) {
        const int verbalWidth = int(sheet.verbal.size());
        const int numericalWidth = int(sheet.numerical.size());
        letter = reader::DetectBooklet(
            detectionPiece(definition.SozA, verbalWidth) + detectionPiece(definition.SayA, numericalWidth),
            detectionPiece(definition.SozB, verbalWidth) + detectionPiece(definition.SayB, numericalWidth),
            sheet.verbal + sheet.numerical);
    }
    // B falls back to A only when both B keys are blank.
    if (letter == QLatin1String("B") && definition.SozB.trimmed().isEmpty() && definition.SayB.trimmed().isEmpty())
        letter = QStringLiteral("A");
    return letter;
}

LgsRow scoreLgs(const LgsRow& stored, const LgsSheet& sheet, const QString& booklet, const LgsDefinition& definition) {
    LgsRow row = stored;
    row.KT = booklet;
    const bool b = booklet == QLatin1String("B");
    const QString& verbalKey = b ? definition.SozB : definition.SozA;
    const QString& numericalKey = b ? definition.SayB : definition.SayA;
    // Session question counts come from the chosen booklet's keys even for a session this sheet
    // does not carry.
    row.Soz.SS = int(verbalKey.size());
    row.Say.SS = int(numericalKey.size());
    if (lgsCarriesVerbal(sheet.session)) {
        row.Soz.DCevap = verbalKey;
        row.Soz.Cevap = sheet.verbal;
    }
    if (lgsCarriesNumerical(sheet.session)) {
        row.Say.DCevap = numericalKey;
        row.Say.Cevap = sheet.numerical;
    }
    // Lesson question counts are set from the definition before scoreSession, which splits
    // positions by them.
    for (std::size_t i = 0; i < row.lessons.size(); ++i)
        row.lessons[i].SS = definition.SS[i];

    scoreSession(row.Soz, kVerbalLessons, row, definition.DY);
    scoreSession(row.Say, kNumericalLessons, row, definition.DY);

    row.TopSS = row.Soz.SS + row.Say.SS;
    row.TopD = row.Soz.D + row.Say.D;
    row.TopY = row.Soz.Y + row.Say.Y;
    row.TopN = double(static_cast<long double>(row.Soz.N) + row.Say.N);
    if (row.TopSS > 0)
        row.TopYuzde = double(static_cast<long double>(row.TopN) / row.TopSS * 100);

    long double weighted = 0;
    long double weightedMaximum = 0;
    // kWeights is indexed by lesson value in key order, while the sum follows the fixed
    // kWeightOrder, because floating-point sums can differ in the last bits when the order
    // changes.
    for (const LgsLesson l : kWeightOrder) {
        const long double weight = kWeights[std::size_t(l)];
        weighted += row.lesson(l).N * weight;
        weightedMaximum += row.lesson(l).SS * weight;
    }
    // Without questions nothing can be scored; 0 rather than a division by zero.
    if (weightedMaximum == 0) {
        row.LgsPuan = 0;
        return row;
    }
    // Example: Taban 100, MaxP 500 and a weighted ratio of 0.5 give 300.000.
    row.LgsPuan = roundFixed(definition.Taban + (static_cast<long double>(definition.MaxP) - definition.Taban) *
                                                    (weighted / weightedMaximum),
                             3);
    return row;
}

LgsRow scoreLgsSheet(const LgsSheet& sheet, const LgsDefinition& definition, const LgsRow& stored) {
    return scoreLgs(stored, sheet, settleLgsBooklet(sheet, definition), definition);
}

} // namespace scoring
