#pragma once

#include "sheets/scoring/kttscoring.h"

#include <QString>

namespace db {
class Dataset;
}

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
    bool stored = false; // the row was posted
    bool newRow = false; // the row did not exist in the view before
    scoring::KttResult result;
    QString error; // the database's reason when the row was not stored
};

// Scores a sheet into the row of `results` (the window's view of SnvSonuc)
// whose lesson, exam code and student number match, or into a new row:
// copies the exam from the current row of `definitions` and the student from
// the current row of `students`, settles the booklet (detection for a blank
// or double mark, booklet A for an empty key) and writes the scored values.
// A row that cannot be posted is cancelled, so the stored rows stay as they
// were.
StoreOutcome storeResult(db::Dataset& results, db::Dataset& students, db::Dataset& definitions, const KttExam& exam,
                         const KttSheet& sheet);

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
