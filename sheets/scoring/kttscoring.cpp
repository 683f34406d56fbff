/*
 * Scores KTT sheets. The booklet is settled from the read letter or by detection, and its key is
 * chosen. The answers are checked with checkAnswers, and the net, points and percentage are
 * rounded to two places through roundFixed. gradeBand and gradePictureField then map a stored
 * percentage to a band and its settings field.
 */
#include "sheets/scoring/kttscoring.h"

#include "sheets/scoring/answercheck.h"
#include "sheets/scoring/decimals.h"
#include "sheets/reader/marks.h"

#include <cmath>

namespace scoring {

// Matching is exact, so a lower-case or padded letter gets an empty key.
QString kttKey(const KttDefinition& definition, const QString& booklet) {
    if (booklet == QLatin1String("A"))
        return definition.CevapA;
    if (booklet == QLatin1String("B"))
        return definition.CevapB;
    if (booklet == QLatin1String("C"))
        return definition.CevapC;
    if (booklet == QLatin1String("D"))
        return definition.CevapD;
    return {};
}

KttResult scoreKtt(const QString& booklet, const QString& answers, const KttDefinition& definition) {
    KttResult result;
    result.KT = booklet;
    result.DCevap = kttKey(definition, booklet);

    const AnswerCheck check = checkAnswers(answers, result.DCevap);
    result.Cevap = check.marked;
    result.Kontrol = check.kontrol;
    result.D = check.correct;
    result.Y = check.wrong;
    // Cancelled questions drop out of the count: a key of 20 with two '*' gives SS 18.
    result.SS = int(result.DCevap.size()) - check.cancelled;

    // Without a penalty the net is the correct count. Otherwise, for example, D 14, Y 5 and DY 4
    // give 12.75.
    result.N = definition.DY < 1 ? double(result.D) : roundFixed(netOf(result.D, result.Y, definition.DY), 2);
    // Points and percentage start from the stored (rounded) net.
    if (result.SS > 0) {
        // Reached only when SS is above 0; an empty or fully cancelled key leaves Puan and Yuzde
        // at 0. Example: N 12.75, MaxPuan 100 and SS 18 give 70.8333…, stored as 70.83 for both.
        const long double net = result.N;
        result.Puan = roundFixed(net * definition.MaxPuan / result.SS, 2);
        result.Yuzde = roundFixed(net * 100 / result.SS, 2);
    }
    return result;
}

QString settleKttBooklet(const QString& sheetBooklet, const QString& sheetAnswers, const KttDefinition& definition) {
    QString letter = sheetBooklet.trimmed();
    // Only one of the letters A to D, after trimming, is taken as read; anything else goes to
    // detection.
    const bool readable = letter.size() == 1 && QStringLiteral("ABCD").contains(letter);
    if (!readable)
        letter = reader::DetectBooklet(definition.CevapA, definition.CevapB, definition.CevapC, definition.CevapD,
                                       sheetAnswers);
    // A read or detected B, C or D whose key is blank falls back to A; A is kept even when its own
    // key is blank.
    if (letter != QLatin1String("A") && kttKey(definition, letter).trimmed().isEmpty())
        letter = QStringLiteral("A");
    return letter;
}

KttResult scoreKttSheet(const QString& sheetBooklet, const QString& sheetAnswers, const KttDefinition& definition) {
    return scoreKtt(settleKttBooklet(sheetBooklet, sheetAnswers, definition), sheetAnswers, definition);
}

GradeBand gradeBand(double yuzde) {
    // Under the default rounding mode, 75.5 becomes 76 (Pekiyi) and 25.4 becomes 25 (Kotu); a
    // value rounding above 100 is None as well.
    const double rounded = std::nearbyint(yuzde); // default mode: halves to even
    if (rounded >= 0 && rounded <= 25)
        return GradeBand::Kotu;
    if (rounded >= 26 && rounded <= 50)
        return GradeBand::Orta;
    if (rounded >= 51 && rounded <= 75)
        return GradeBand::Iyi;
    if (rounded >= 76 && rounded <= 100)
        return GradeBand::Pekiyi;
    return GradeBand::None;
}

QString gradePictureField(GradeBand band) {
    switch (band) {
    case GradeBand::Kotu:
        return QStringLiteral("kotu");
    case GradeBand::Orta:
        return QStringLiteral("orta");
    case GradeBand::Iyi:
        return QStringLiteral("iyi");
    case GradeBand::Pekiyi:
        return QStringLiteral("pekiyi");
    case GradeBand::None:
        break;
    }
    return {};
}

} // namespace scoring
