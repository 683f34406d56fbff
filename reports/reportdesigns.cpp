/*
 * Keeps the shared design-selection state and the steps around RAPOR. SelectReportDesign filters
 * RAPOR to a kind, seeds it from the built-in template when the kind has no rows, and loads the
 * current row into the template. RaporAdButtonClick opens the design list on the same filter and
 * takes the pick, and ShowReportPreview prepares and shows a template or hands it to a test
 * handler.
 */
#include "reports/reportdesigns.h"

#include "schooldb/tdm.h"
#include "platform/db/sqltext.h"
#include "platform/report/report_preview.h"
#include "platform/widgets/messages.h"
#include "reports/rapor.h"
#include "reports/reportdesignedit.h"
#include "reports/reportkinds.h"
#include "reports/trm.h"

QString RaporTur;
int Secildi = 0;
int SecimModu = 0;
QString Islem;

namespace {

std::function<void(report::Report&)>& previewHandler() {
    static std::function<void(report::Report&)> handler;
    return handler;
}

bool refuse(QWidget* parent, const QString& message) {
    widgets::ShowMessage(parent, message, widgets::MessageKind::Warning);
    return false;
}

// Adds the first design of a kind: the built-in template under the default
// name, also when the user deleted every design of the kind and the
// component still holds the last one loaded.
bool seed(const QString& K, report::Report* T, const QString& N, QWidget* parent) {
    QString error;
    // The built-in design is loaded first, so a failure adds no row.
    if (!LoadBuiltInDesign(T, K, &error))
        return refuse(parent, error);
    db::Table* designs = DM->TRapor;
    if (!designs->Append())
        return refuse(parent, designs->lastError());
    // Every step must succeed; on the first failure the error is read before Cancel drops the
    // unposted row.
    const bool written = designs->FieldByName(QStringLiteral("AD"))->setAsString(N.left(DesignNameLength)) &&
                         SaveReportToBlobField(designs->FieldByName(QStringLiteral("DESIGN")), T) &&
                         designs->FieldByName(QStringLiteral("FLAG"))->setAsString(K) && designs->Post();
    if (written)
        return true;
    const QString why = designs->lastError();
    designs->Cancel();
    return refuse(parent, why);
}

} // namespace

bool LoadReportFromBlobField(db::Field* Field1, report::Report* Report1, QString* error) {
    // No field, an invalid one or an empty dataset gives the not-found message, and Report1 is not
    // touched.
    if (!Field1 || !Field1->isValid() || Field1->DataSet()->RecordCount() == 0) {
        if (error)
            *error = QStringLiteral("Rapor tasarımı bulunamadı.");
        return false;
    }
    return Report1->loadFromBytes(Field1->AsBytes(), error);
}

bool SaveReportToBlobField(db::Field* Field1, report::Report* Report1) {
    // Only a row in edit or insert state takes the bytes; posting stays with the caller.
    if (!Field1 || !Field1->isValid() || !Field1->DataSet()->isEditing())
        return false;
    return Field1->setAsBytes(Report1->saveToBytes());
}

bool LoadCurrentDesign(report::Report* T, QWidget* parent) {
    db::Table* designs = DM->TRapor;
    if (!designs->Active() || designs->RecordCount() == 0)
        return refuse(parent, QStringLiteral("Rapor tasarımı bulunamadı."));
    QString error;
    if (LoadReportFromBlobField(designs->FieldByName(QStringLiteral("DESIGN")), T, &error)) {
        // The design's name becomes the report title, which the preview dialog is given.
        T->setTitle(designs->FieldByName(QStringLiteral("AD"))->AsString());
        return true;
    }
    // The name tells the user which design to delete or replace.
    return refuse(parent, QStringLiteral("\"%1\" adlı rapor tasarımı açılamadı.\n%2")
                              .arg(designs->FieldByName(QStringLiteral("AD"))->AsString(), error));
}

bool FilterDesigns(const QString& flag) {
    db::Table* designs = DM->TRapor;
    // The filter is switched off before the text changes and on again; the result is that of
    // switching it on.
    designs->setFiltered(false);
    designs->setFilter(QStringLiteral("FLAG =") + db::quoteString(flag));
    return designs->setFiltered(true);
}

bool SelectReportDesign(const QString& K, report::Report* T, const QString& N, ReportDesignEdit* RaporAd,
                        QWidget* parent) {
    // A button of another kind drops the chosen state: after a Karne run, pressing GNLListe starts
    // afresh.
    if (RaporTur != K)
        RaporAd->setTag(0);
    db::Table* designs = DM->TRapor;
    // A chosen design must still be there: the user may have deleted every
    // design of the kind from the list since. Then the kind starts afresh.
    const bool chosenStillThere = designs->Filtered() && designs->RecordCount() > 0 &&
                                  designs->FieldByName(QStringLiteral("FLAG"))->AsString() == K;
    if (RaporAd->Tag() == 0 || !chosenStillThere) {
        RaporTur = K;
        if (!FilterDesigns(K))
            return refuse(parent, designs->lastError());
        // A kind with no designs is seeded from the built-in template under N; a failed seed ends
        // with its own message.
        if (designs->RecordCount() == 0 && !seed(K, T, N, parent))
            return false;
        RaporAd->setText(designs->FieldByName(QStringLiteral("AD"))->AsString());
        // Tag 1 lets the next press of the same kind keep the current row, which may be a design
        // the user picked.
        RaporAd->setTag(1);
    }
    if (LoadCurrentDesign(T, parent))
        return true;
    // A design that fails to load drops the tag, so the next press filters and selects again.
    RaporAd->setTag(0);
    return false;
}

bool SelectReportDesign(const QString& K, ReportDesignEdit* RaporAd, QWidget* parent) {
    const ReportKind* kind = FindReportKind(K);
    if (!kind || !RM)
        return refuse(parent, QStringLiteral("Bilinmeyen rapor türü: %1").arg(K));
    return SelectReportDesign(K, RM->Template(kind->component), kind->defaultName, RaporAd, parent);
}

void RaporAdButtonClick(const QStringList& windowKinds, ReportDesignEdit* RaporAd, QWidget* parent) {
    if (RaporTur.isEmpty() || !windowKinds.contains(RaporTur))
        return;
    TRapor list(parent);
    // The list opens on the current kind's designs with picking enabled; the name taken afterwards
    // is that of RAPOR's current row.
    FilterDesigns(RaporTur);
    SecimModu = 1;
    list.exec();
    if (Secildi == 1)
        RaporAd->setText(DM->TRapor->FieldByName(QStringLiteral("AD"))->AsString());
}

bool ShowReportPreview(report::Report* report, QWidget* parent) {
    if (!report->prepare())
        return refuse(parent, report->errorString());
    // With a handler set, the report is handed over still holding its prepared pages, and true is
    // returned.
    if (previewHandler()) {
        previewHandler()(*report);
        return true;
    }
    {
        // The dialog has its own scope so it is gone before releasePages frees the prepared pages
        // it shows.
        report::PreviewDialog dialog(report->prepared(), parent, report->title());
        dialog.exec();
    }
    report->releasePages();
    return true;
}

void SetReportPreviewHandler(std::function<void(report::Report&)> handler) { previewHandler() = std::move(handler); }
