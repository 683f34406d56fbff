#pragma once

#include "sheets/reader/pipeline.h"
#include "sheets/resultrow.h"
#include "sheets/scoring/sbsscoring.h"

#include <QString>

namespace db {
class Dataset;
class Table;
} // namespace db

// The SBS-TEOG result rows of SBSSonuc: one row per exam code, class and
// student, found or created for each sheet read. A student's two TEOG
// session sheets meet in the same row.
namespace sbsresult {

// The scoring values of the current row of an SBS-TEOG definition table
// (SbsSnv): the twelve keys, Taban, the SBS and TEOG coefficients and DY.
scoring::SbsDefinition definitionOf(db::Dataset& definitions);

// The texts of the window's labels after a sheet, each named after its label
// (LOgrAd, LOgrNo, LSube, LKT, TopSS, TopD, TopY, TopN and LOgrSay come from
// SheetLabels). A lesson the form type does not carry has empty texts: its
// labels keep what they show.
struct SbsLabels : resultrow::SheetLabels {
    QString TSS1, TD1, TY1, TN1, TCevap, TDCevap; // TCevap: the answers as read
    QString MSS1, MD1, MY1, MN1, MCevap, MDCevap;
    QString FSS1, FD1, FY1, FN1, FCevap, FDCevap;
    QString SSS1, SD1, SY1, SN1, SCevap, SDCevap;
    QString ingSS1, ingD1, ingY1, ingN1, ingCevap, ingDCevap;
    QString DinSS1, DinD1, DinY1, DinN1, DinCevap, DinDCevap;
    QString SBSPuan; // "0.000"

    // (label objectName, text) of every label this sheet sets; the lessons
    // the form type does not carry are left out.
    resultrow::LabelTexts texts() const;
};

// stored, newRow, photo and error come from RowOutcome.
struct SbsOutcome : resultrow::RowOutcome {
    // The session marker contradicts the form type: nothing was written,
    // `error` holds the window's message for it.
    bool refused = false;
    scoring::SbsRow row; // the values now stored
    SbsLabels labels;    // set when stored
};

// Scores a sheet into the SBSSonuc row of the student's class, the exam code
// and the student's number, or into a new row, through resultstore::store.
// Copies the exam code, the name and date of the current row of
// `definitions` and the student of the current row of `students`; settles
// the booklet; replaces the lessons the form type carries and keeps the
// others as the database holds them; totals over all six lessons; the SBS
// score, or on the TEOG forms the TEOG score from every stored lesson. Never
// touches GnlSira and SubeSira. `results` is the window's view of SBSSonuc:
// it shows the stored row after. A row that cannot be stored leaves the
// database as it was.
SbsOutcome storeResult(db::Table& results, db::Dataset& students, db::Dataset& definitions, const QString& examCode,
                       scoring::SbsFormType form, const reader::SheetTexts& sheet,
                       const resultstore::Hooks& hooks = {});

} // namespace sbsresult
