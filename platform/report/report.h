#pragma once
// A report: one template slot, the handlers bound to it, and the pages its
// last run produced.
//
//     report::Report r;
//     r.content() = buildMyTemplate();          // or r.loadFromBytes(blob, &error)
//     r.setBeforePrint([&](report::ReportObject &sender) { ... });
//     if (!r.prepare())
//         QMessageBox::warning(nullptr, title, r.errorString());
//     r.prepared().pageCount();  r.renderPage(0, 300);
//     report::exportReport(r.prepared(), "pdf", path, &error);   // report_export.h
//     report::PreviewDialog(r.prepared()).exec();                 // report_preview.h
//
// Preparing works on a copy of the template, so what scripts and handlers
// change during a run never alters the template itself; findObject() and
// setMemoText() reach that copy while a run is under way. Between runs,
// setMemoText() keeps a run-time text that the next runs print in place of
// the memo's own; it never enters the template, so a design saved afterwards
// holds none of them.

#include "platform/report/prepared_report.h"
#include "platform/report/report_template.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace report {

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    ReportTemplate& content() { return m_content; }
    const ReportTemplate& content() const { return m_content; }

    // Replaces the whole content with the template in `bytes`. A damaged or
    // foreign design leaves the content as it was and gives a Turkish message.
    bool loadFromBytes(const QByteArray& bytes, QString* error = nullptr);
    QByteArray saveToBytes() const { return m_content.toXml(); }

    // What the report is called where the teacher sees it: the preview's
    // window, the print job and the file an export suggests.
    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }

    ReportObject* findObject(const QString& name);
    // Sets the text of the text object `name` (see above: for the running
    // copy, or as a run-time text); any other object, or none of that name,
    // is left alone and gives false.
    bool setMemoText(const QString& name, const QString& text);
    // The run-time text of memo `name`, when one is set.
    std::optional<QString> memoText(const QString& name) const;
    // Drops every run-time text; loading a design drops them too.
    void clearMemoTexts() { m_memoTexts.clear(); }

    // Called for every object before it prints, with the object, ahead of the
    // template's own script events. It stays bound when new content loads.
    using ObjectHandler = std::function<void(ReportObject& sender)>;
    void setBeforePrint(ObjectHandler handler) { m_beforePrint = std::move(handler); }

    // Runs the template over its datasets; previous pages are cleared first.
    // On failure gives false, errorString() says why in Turkish, and the
    // pages are empty.
    bool prepare();
    QString errorString() const { return m_error; }
    const PreparedReport& prepared() const { return m_prepared; }
    // Drops the pages of the last run and gives their memory back to the
    // system, as when the preview closes: the pages of 2,000 report cards do
    // not stay with the program until its next report.
    void releasePages();
    QImage renderPage(int index, double dpi) const { return m_prepared.renderPage(index, dpi); }

    // A report variable as the last run left it.
    QVariant variable(const QString& name) const;

    // Prepares and shows the modal preview; false with errorString() when the
    // report could not be prepared.
    bool showPreview(QWidget* parent = nullptr);

private:
    class Runner;
    friend class Runner;

    ReportTemplate m_content;
    ObjectHandler m_beforePrint;
    PreparedReport m_prepared;
    QString m_error;
    QString m_title;
    QHash<QString, QVariant> m_variables;
    QHash<QString, QString> m_memoTexts; // lower-case object name
    ReportTemplate* m_running = nullptr;
};

} // namespace report
