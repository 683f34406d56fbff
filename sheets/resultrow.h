#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "platform/db/dataset.h"
#include "sheets/resultstore.h"

namespace db {
class Table;
}

// What the SBS-TEOG and LGS result rows share: the row of the student's
// class, exam code and number stored through resultstore, the exam and
// student copied into it, and the labels both windows show after a sheet.
namespace resultrow {

using LabelTexts = QList<QPair<QString, QString>>;

// Labels every SBS-TEOG and LGS sheet sets, each named after its label.
struct SheetLabels {
    QString LOgrAd; // first name, a blank, surname
    QString LOgrNo; // the sheet's number
    QString LSube;  // class "-" branch
    QString LKT;    // "KT:" and the booklet
    QString TopSS, TopD, TopY;
    QString TopN;    // "0.00"
    QString LOgrSay; // "Okunan Öğrenci Sayısı <n> Adet"

    // (label objectName, text) of the student and booklet labels, and of the
    // totals and the count.
    LabelTexts headTexts() const;
    LabelTexts totalTexts() const;
};

// What storing a sheet gave, for both kinds.
struct RowOutcome {
    bool stored = false; // the row was written
    bool newRow = false; // the student had no row for the exam before
    QByteArray photo;    // the student's RESIMJPG, empty when there is none
    QString error;       // why the row was not stored (Turkish)
    // The store itself: busy, the replaced row's id and values.
    resultstore::Stored written;
};

// The key of the current student's row for an exam: the student's class,
// the exam code and the student's number.
resultstore::Key studentKey(db::Dataset& students, const QString& examCode);

// Stores the row through resultstore::store and fills the outcome's stored,
// newRow, error and written; true when the row was stored.
bool storeRow(db::Table& results, const resultstore::Key& key, const resultstore::Compose& compose,
              const resultstore::Hooks& hooks, RowOutcome& outcome);

// Copies the exam code, the name and date of the current definition row and
// the student of the current student row into the row being edited.
bool copyExamAndStudent(db::Dataset& results, db::Dataset& students, db::Dataset& definitions, const QString& examCode);

// Writes the question count, correct, wrong and net fields named after
// `prefix` (TSS, TD, TY, TN for "T").
bool writeCounts(db::Dataset& results, const QString& prefix, int questions, int correct, int wrong, double net);

// The answered part of a result row, alike for an LGS session and an SBS-TEOG
// lesson: counts, marked answers, key, check string and percent, the fields
// named after `prefix` (SozSS, SozCevap for "Soz"). The percent field is
// named apart, since one lesson spells it differently.
template <typename Answered>
void readAnswered(db::Dataset& results, const QString& prefix, const QString& percentField, Answered& values) {
    const auto field = [&](const char* suffix) { return results.FieldByName(prefix + QLatin1String(suffix)); };
    values.SS = field("SS")->AsInteger();
    values.D = field("D")->AsInteger();
    values.Y = field("Y")->AsInteger();
    values.N = field("N")->AsFloat();
    values.Cevap = field("Cevap")->AsString();
    values.DCevap = field("DCevap")->AsString();
    values.Sonuc = field("Sonuc")->AsString();
    values.Yuzde = results.FieldByName(percentField)->AsFloat();
}

// Writes what readAnswered reads. The percent is written only where there
// are questions: otherwise the stored one stays, and a new row keeps it empty.
template <typename Answered>
bool writeAnswered(db::Dataset& results, const QString& prefix, const QString& percentField, const Answered& values) {
    const auto field = [&](const char* suffix) { return results.FieldByName(prefix + QLatin1String(suffix)); };
    bool ok = writeCounts(results, prefix, values.SS, values.D, values.Y, values.N);
    ok &= field("Cevap")->setAsString(values.Cevap);
    ok &= field("DCevap")->setAsString(values.DCevap);
    ok &= field("Sonuc")->setAsString(values.Sonuc);
    if (values.SS > 0)
        ok &= results.FieldByName(percentField)->setAsFloat(values.Yuzde);
    return ok;
}

// Writes TopSS, TopD, TopY, TopN, and TopYuzde only where there are
// questions, so a stored percent stays.
bool writeTotals(db::Dataset& results, int questions, int correct, int wrong, double net, double percent);

// The labels and the photo after a stored row; the count is of the rows in
// `results`, the window's view.
void fillSheetLabels(SheetLabels& labels, RowOutcome& outcome, db::Dataset& results, db::Dataset& students,
                     const QString& number, const QString& booklet, int topSS, int topD, int topY, double topN);

// A net with two decimals, a score with three, with the system's separator.
QString netText(double value);
QString scoreText(double value);

} // namespace resultrow
