#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "platform/report/report.h"

class QWidget;
class ReportDesignEdit;

namespace db {
class Field;
}

// The selection of stored report designs (table RAPOR), shared by the three
// report windows, the design list and its name dialog. Window thread only.

// The kind of the last report button pressed in any report window; empty at
// start.
extern QString RaporTur;
// 1 once a design was picked in the design list; never reset during a run.
extern int Secildi;
// Selection mode of the design list; every opener sets it to 1.
extern int SecimModu;
// Mode of the name dialog: "EKLE" (new) or "Değiştir" (change).
extern QString Islem;

// Longest design name RAPOR.AD holds; longer names are cut.
constexpr int DesignNameLength = 45;

// Replaces the content of Report1 with the design in the blob field Field1.
// A damaged, empty or foreign design leaves Report1 as it was and gives false
// with a Turkish message in *error.
bool LoadReportFromBlobField(db::Field* Field1, report::Report* Report1, QString* error = nullptr);
// Writes the template of Report1 into Field1; false and nothing written when
// the field's row is neither being edited nor inserted. The row is not posted.
bool SaveReportToBlobField(db::Field* Field1, report::Report* Report1);

// Loads the design at the current row of RAPOR into T; a missing or
// unreadable design is refused with a Turkish message and T stays as it was.
bool LoadCurrentDesign(report::Report* T, QWidget* parent = nullptr);

// Filters RAPOR to the designs of one kind: "FLAG =" and the quoted kind.
bool FilterDesigns(const QString& flag);

// The steps every report button runs once its data are ready: selects the
// stored design of kind K (seeding the store from the built-in template
// under the default name N the first time), shows its name in RaporAd and
// leaves T holding it. False, after a Turkish message, when no design could
// be loaded; then nothing is to be shown.
bool SelectReportDesign(const QString& K, report::Report* T, const QString& N, ReportDesignEdit* RaporAd,
                        QWidget* parent = nullptr);
// The same with T and N taken from the kinds table.
bool SelectReportDesign(const QString& K, ReportDesignEdit* RaporAd, QWidget* parent = nullptr);

// The "..." button of RaporAd in the report window of windowKinds: opens the
// design list of the current kind when it is one of these; when the list
// closes after a pick, RaporAd takes the picked design's name. Does nothing
// while the last report shown belongs to another window or none was shown.
void RaporAdButtonClick(const QStringList& windowKinds, ReportDesignEdit* RaporAd, QWidget* parent = nullptr);

// Prepares the report afresh and shows it in the modal preview; a report
// that cannot be prepared is refused with the engine's message.
bool ShowReportPreview(report::Report* report, QWidget* parent = nullptr);
// For tests: while set, the preview is not shown; the prepared report is
// handed to the function instead. An empty function brings the preview back.
void SetReportPreviewHandler(std::function<void(report::Report&)> handler);
