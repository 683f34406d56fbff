#pragma once

#include <QString>

#include <array>

namespace scoring {

// The six lessons in key order: the verbal session holds Tur, Sos, Din, ing,
// the numerical session Mat, Fen.
enum class LgsLesson { Tur, Sos, Din, Ing, Mat, Fen };
inline constexpr int LgsLessonCount = 6;

// Prefix of the lesson's fields: "Tur", "Sos", "Din", "ing", "Mat", "Fen".
QString lgsLessonPrefix(LgsLesson lesson);

// The values of an LGS exam definition (`LgsSnv`) that scoring reads.
struct LgsDefinition {
    QString SozA, SozB, SayA, SayB;       // session keys of booklets A and B
    std::array<int, LgsLessonCount> SS{}; // TurSS, SosSS, DinSS, ingSS, MatSS, FenSS
    double Taban = 0;
    double MaxP = 0;
    int DY = 0;
};

// One session's fields of an `LgsSonuc` row: for the verbal session SozSS,
// SozD, SozY, SozN, SozCevap, SozDCevap, SozSonuc, SozYuzde; likewise Say.
struct LgsSessionValues {
    int SS = 0; // length of the booklet's session key
    int D = 0;
    int Y = 0;
    double N = 0;     // net, unrounded, never below 0
    QString Cevap;    // marked answers
    QString DCevap;   // the key stored with them
    QString Sonuc;    // check string
    double Yuzde = 0; // percent of correct answers
};

// One lesson's fields: TurSS, TurD, TurY, TurN and so on.
struct LgsLessonValues {
    int SS = 0; // the definition's question count
    int D = 0;
    int Y = 0;
    double N = 0; // net, unrounded, never below 0
};

// The scored values of one `LgsSonuc` row, named after its fields.
struct LgsRow {
    QString KT; // "A" or "B"
    LgsSessionValues Soz;
    LgsSessionValues Say;
    std::array<LgsLessonValues, LgsLessonCount> lessons;
    int TopSS = 0;
    int TopD = 0;
    int TopY = 0;
    double TopN = 0;
    double TopYuzde = 0; // percent of the net
    double LgsPuan = 0;  // rounded to "0.000"

    LgsLessonValues& lesson(LgsLesson l) { return lessons[std::size_t(l)]; }
    const LgsLessonValues& lesson(LgsLesson l) const { return lessons[std::size_t(l)]; }
};

// The texts the reading tick hands over for one sheet.
struct LgsSheet {
    QString session;   // marker: "1" verbal, "2" numerical, empty both, "*"
    QString booklet;   // "A", "B", empty or "*"
    QString verbal;    // SheetVerbal, 50 characters or empty
    QString numerical; // SheetNumerical, 50 characters or empty
};

// Whether a sheet with this marker carries the verbal (numerical) answers:
// "1" (or "2") and empty do; "*" and any other marker carry none.
bool lgsCarriesVerbal(const QString& marker);
bool lgsCarriesNumerical(const QString& marker);

// The booklet of a sheet: the read letter when it is "A" or "B"; otherwise
// the booklet whose session keys the answers match better (A on a tie), each
// key cut or filled to its session's answer width. "B" with both B keys
// empty falls back to A.
QString settleLgsBooklet(const LgsSheet& sheet, const LgsDefinition& definition);

// The stored row after a sheet scored with the settled `booklet` ("A" or
// "B"): the session(s) the marker carries take the sheet's answers and the
// booklet's key, then both sessions are scored again from what the row holds,
// split into lessons by the definition's question counts. A session or a
// total without questions keeps its stored percent. The score is Taban plus
// (MaxP − Taban) times the weighted nets over the weighted question counts,
// rounded to "0.000"; 0 when the question counts are all 0. A new row is a
// default LgsRow.
LgsRow scoreLgs(const LgsRow& stored, const LgsSheet& sheet, const QString& booklet, const LgsDefinition& definition);

// One read sheet: the booklet settled, then scoreLgs.
LgsRow scoreLgsSheet(const LgsSheet& sheet, const LgsDefinition& definition, const LgsRow& stored);

} // namespace scoring
