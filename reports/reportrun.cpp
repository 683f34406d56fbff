/*
 * Shared steps of the report buttons: opening a query from SQL lines with an error box on failure,
 * checking a typed student number, and selecting a stored design and previewing it. RunQueryReport
 * runs the query and then the preview, stopping at the first step that fails. RunFrekans opens
 * DM->Query1, rebuilds the frequency counts from its rows while a gauge tracks them, and then
 * opens DM->QFrekans on the result.
 */
#include "reports/reportrun.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "reports/reportdesigns.h"
#include "reports/reportsql.h"
#include "reports/trm.h"

using widgets::MessageKind;

void AskChoiceFirst(QWidget* parent, const QString& text) {
    widgets::ShowMessageBox(parent, MessageKind::Confirmation, text, QMessageBox::Ok);
}

bool OpenReportQuery(db::Query* query, const QStringList& lines, QWidget* parent) {
    QString error;
    if (OpenWithLines(query, lines, &error))
        return true;
    // OpenWithLines closes the query before it opens; closing it again leaves the query closed
    // after a failed open.
    query->Close();
    widgets::ShowMessage(parent, error, MessageKind::Error);
    return false;
}

bool CheckStudentNumber(QComboBox* Numara, QWidget* parent) {
    bool ok = true;
    // Empty text passes with ok still true, which means no student filter.
    if (!Numara->currentText().isEmpty())
        StudentNumberText(Numara->currentText(), &ok);
    if (!ok) {
        widgets::ShowMessage(parent, QStringLiteral("Öğrenci numarası bir sayı olmalıdır."));
        Numara->setFocus();
    }
    return ok;
}

bool ShowKindReport(const QString& K, ReportDesignEdit* RaporAd, QWidget* parent,
                    const QList<QPair<QString, QString>>& memos) {
    if (!SelectReportDesign(K, RaporAd, parent))
        return false;
    // The component is fetched only after SelectReportDesign has loaded the design of K into it.
    report::Report* T = RM->KindTemplate(K);
    // Texts of an earlier report (a branch line) must not print in this one.
    T->clearMemoTexts();
    for (const auto& [name, text] : memos)
        TRM::SetFrMemo(T, name, text);
    return ShowReportPreview(T, parent);
}

bool RunQueryReport(db::Query* query, const QStringList& lines, const QString& K, ReportDesignEdit* RaporAd,
                    QWidget* parent, const QList<QPair<QString, QString>>& memos) {
    // The preview runs only when the query opened.
    return OpenReportQuery(query, lines, parent) && ShowKindReport(K, RaporAd, parent, memos);
}

bool RunFrekans(const QStringList& selectLines, const FrekansRowReader& reader, FrekansRule rule, QProgressBar* Gauge1,
                QWidget* parent) {
    if (!OpenReportQuery(DM->Query1, selectLines, parent))
        return false;
    Gauge1->setVisible(true);
    // The callback's done count runs from 0 up to this record count.
    Gauge1->setMaximum(DM->Query1->RecordCount());
    Gauge1->setValue(0);
    QString error;
    const bool counted = RebuildFrekans(
        DM->Query1, reader, rule, DM->TFrekans,
        [Gauge1](int done) {
            // Repaints only: a click now could start another report on the rows being walked.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            Gauge1->setValue(done);
        },
        &error);
    // The gauge is reset and hidden before the result is checked, so it disappears on both paths.
    Gauge1->setValue(0);
    Gauge1->setVisible(false);
    if (!counted) {
        widgets::ShowMessage(parent, error, MessageKind::Error);
        return false;
    }
    // The new counts are read back ordered by booklet and then by question number.
    return OpenReportQuery(DM->QFrekans, {QStringLiteral("Select * From Frekans Order By KT,SoruNo")}, parent);
}
