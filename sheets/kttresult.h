#pragma once

#include "sheets/resultstore.h"
#include "sheets/scoring/kttscoring.h"

#include <QString>

namespace db {
class Dataset;
class Table;
} // namespace db

// The KTT result rows of SnvSonuc: one row per lesson, exam code and student,
// found or created for each sheet read and scored again on re-evaluation.
namespace kttresult {

// The scoring values of the current row of a KTT definition table (SnvTanim).
scoring::KttDefinition definitionOf(db::Dataset& definitions);

// The exam chosen in the reading window.
struct KttExam {
    QString lesson;   // `Ders`
    QString examCode; // `SinavKd`
};

// The texts read from one sheet.
struct KttSheet {
    QString number;  // SheetNumber
    QString booklet; // SheetBooklet: "A" to "D", blank or "*"
    QString answers; // SheetAnswers
};

struct StoreOutcome {
    bool stored = false; // the row was written
    bool newRow = false; // no row had the key in the database before
    scoring::KttResult result;
    QString error; // why the row was not stored (Turkish)
    // The store itself: busy, the replaced row's id and values.
    resultstore::Stored written;
};

// Scores a sheet into the SnvSonuc row whose lesson, exam code and student
// number match, or into a new row, through resultstore::store: copies the
// exam from the current row of `definitions` and the student from the
// current row of `students`, settles the booklet (detection for a blank or
// double mark, booklet A for an empty key) and writes the scored values.
// `results` is the window's view of SnvSonuc: it shows the stored row after.
// A row that cannot be stored leaves the database as it was.
StoreOutcome storeResult(db::Table& results, db::Dataset& students, db::Dataset& definitions, const KttExam& exam,
                         const KttSheet& sheet, const resultstore::Hooks& hooks = {});

struct ReevaluationOutcome {
    int rows = 0;  // rows scored again and posted
    QString error; // set when a row could not be posted; the rows after it are left
};

// Scores every row of the current view of `results` again from its stored
// booklet and answers against `definition`: no detection and no fallback, so
// a row whose booklet key is now empty gets no key and zero counts. Nothing
// but the scored fields changes.
ReevaluationOutcome reevaluate(db::Dataset& results, const scoring::KttDefinition& definition);

} // namespace kttresult
