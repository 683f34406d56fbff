#pragma once

#include <QString>

namespace db {
class Query;
class Table;
} // namespace db

// The ranking of an SBS-TEOG or LGS exam over its result table: every row of
// the chosen exam code and class gets GnlSira (rank by score within the
// class) and SubeSira (rank by score within its branch). Ranks are dense,
// start at 1, and two scores are equal when their "0.000" texts are equal.
namespace ranking {

// The result table being ranked.
enum class ResultKind { Sbs, Lgs };

// Which check stopped the ranking, or Ok.
enum class RankCheck { Ok, NoClass, NoExam, NoRows };

// The selections checked before anything is changed: a class value of "0"
// or empty is NoClass, an empty exam code NoExam.
RankCheck checkSelections(const QString& examCode, const QString& classValue);

// The message for a failed check (empty for Ok): "Öncelikle Sınıf Seçiniz.",
// "Öncelikle Sınav Seçiniz.", or for an exam and class without result rows
// "Bu Sınav ve Sınıf İçin Okunmuş Sonuç Bulunamadı.".
QString checkMessage(RankCheck check);

// The closing message after a ranking:
// "Sınav Tamamlandı RAPORLAR Bölümünden Çıktılarınızı Alabilirsiniz."
QString completedMessage();

struct RankOutcome {
    RankCheck check = RankCheck::Ok;
    int rows = 0;  // rows ranked
    QString error; // a database failure; then no rank of the class changed
    bool ok() const { return check == RankCheck::Ok && error.isEmpty(); }
};

// Ranks the rows of `results` (TSBSSonuc or TLgsSonuc) for the exam code and
// class. The view is left filtered by "SinavKd =" and "Sinif =" alone and
// ordered by the score index (SBSPuan or LgsPuan); `query1` is left open on
// "Select * From SbsSonuc Where (sinavkd=...)", "And (Sinif=...)",
// "Order BY Sinavkd,Sube,SbsPuan" (LgsSonuc and LgsPuan for LGS), so the
// report and SMS windows see the ranked rows. Creates no rows. A failed
// selection check changes nothing; NoRows leaves only the view's filter set.
// Other classes of the same exam code keep their ranks.
RankOutcome rankExam(db::Table& results, db::Query& query1, ResultKind kind, const QString& examCode,
                     const QString& classValue);

} // namespace ranking
