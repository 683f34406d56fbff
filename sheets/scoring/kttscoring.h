#pragma once

#include <QString>

namespace scoring {

// The values of a KTT exam definition (`SnvTanim`) that scoring reads.
struct KttDefinition {
    QString CevapA, CevapB, CevapC, CevapD; // keys of booklets A to D
    double MaxPuan = 0;
    int DY = 0; // wrong answers that cancel one correct answer; below 1: none
};

// The scored values of one `SnvSonuc` row, named after its fields.
struct KttResult {
    QString KT;      // booklet letter used, "A" to "D"
    QString Cevap;   // marked answer string
    QString DCevap;  // the key that scored it
    QString Kontrol; // check string
    int SS = 0;      // key length minus cancelled questions
    int D = 0;
    int Y = 0;
    double N = 0;     // net, rounded to "0.00"
    double Puan = 0;  // N × MaxPuan / SS, rounded to "0.00"
    double Yuzde = 0; // N × 100 / SS, rounded to "0.00"
};

// The key of booklet "A", "B", "C" or "D" (exact letters); empty otherwise.
QString kttKey(const KttDefinition& definition, const QString& booklet);

// Scores `answers` against the key of `booklet` as it stands, without
// detection or fallback. Re-evaluation of a stored row is this function
// applied to the row's `KT` and `Cevap` and the current definition: a
// booklet whose key is now empty gives SS 0 and zero counts.
KttResult scoreKtt(const QString& booklet, const QString& answers, const KttDefinition& definition);

// The booklet of a sheet: the read letter when it is "A" to "D"; when it is
// blank, "*" or anything else, the booklet whose key the answers match best.
// A booklet B, C or D with an empty key falls back to A.
QString settleKttBooklet(const QString& sheetBooklet, const QString& sheetAnswers, const KttDefinition& definition);

// A read sheet scored: the booklet settled, then scoreKtt.
KttResult scoreKttSheet(const QString& sheetBooklet, const QString& sheetAnswers, const KttDefinition& definition);

// The grade bands of the percentage, each with its picture field of the
// settings row and its sound.
enum class GradeBand { None, Kotu, Orta, Iyi, Pekiyi };

// The band of a stored `Yuzde`: rounded to an integer with a half going to
// the even neighbour (25.5 → 26, 50.5 → 50); 0-25 Kotu, 26-50 Orta, 51-75 Iyi,
// 76-100 Pekiyi, anything else (a negative net) None.
GradeBand gradeBand(double yuzde);

// Field of `Ayar` holding the band's picture: "kotu", "orta", "iyi",
// "pekiyi"; empty for None.
QString gradePictureField(GradeBand band);

} // namespace scoring
