#pragma once

#include "sheets/reader/pipeline.h"
#include "sheets/resultrow.h"
#include "sheets/scoring/lgsscoring.h"

#include <QString>

namespace db {
class Dataset;
class Table;
} // namespace db

// The LGS result rows of LgsSonuc: one row per exam code, class and student,
// found or created for each sheet read; the verbal and the numerical session
// sheets of a student meet in the same row.
namespace lgsresult {

// The scoring values of the current row of an LGS definition table (LgsSnv):
// the four session keys, the six question counts, Taban, MaxP and DY.
scoring::LgsDefinition definitionOf(db::Dataset& definitions);

// The texts of the window's labels after a sheet, each named after its label
// (LOgrAd, LOgrNo, LSube, LKT, TopSS, TopD, TopY, TopN and LOgrSay come from
// SheetLabels).
struct LgsLabels : resultrow::SheetLabels {
    // The row's strings as they stand before scoring: the answers of a
    // session just read unmarked, those of the other session as last marked.
    QString SozCevap, SozDCevap, SayCevap, SayDCevap;
    QString SozSS1, SozD1, SozY1, SozN1;
    QString SaySS1, SayD1, SayY1, SayN1;
    QString LgsPuan; // "0.000"

    // (label objectName, text) of every label above.
    resultrow::LabelTexts texts() const;
};

// stored, newRow, photo and error come from RowOutcome.
struct LgsOutcome : resultrow::RowOutcome {
    scoring::LgsRow row; // the values now stored
    LgsLabels labels;    // set when stored
};

// Scores a sheet into the LgsSonuc row of the student's class, the exam code
// and the student's number, or into a new row, through resultstore::store.
// Copies the exam code, the name and date of the current row of
// `definitions` and the student of the current row of `students`; settles
// the booklet; stores the session(s) the marker carries ("1" verbal, "2"
// numerical, empty both, "*" or anything else none) and scores both sessions
// again from the row as the database holds it. Never touches GnlSira and
// SubeSira. `results` is the window's view of LgsSonuc: it shows the stored
// row after. A row that cannot be stored leaves the database as it was.
LgsOutcome storeResult(db::Table& results, db::Dataset& students, db::Dataset& definitions, const QString& examCode,
                       const reader::SheetTexts& sheet, const resultstore::Hooks& hooks = {});

} // namespace lgsresult
