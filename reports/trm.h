#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "platform/report/report.h"
#include "platform/report/report_dataset.h"

// The report module: the template component of every report kind, the report
// datasets under the user names templates read, the PDF document information
// and the handlers bound to the templates. One instance, RM, created after
// the data module and the main window; it has no window of its own.
//
// The report windows never build a report: they prepare their data, let
// SelectReportDesign load the stored design into the kind's component, fill
// named memos with SetFrMemo and show the preview.
class TRM : public QObject {
    Q_OBJECT
public:
    // Needs the data module DM. Sets RM to this instance.
    explicit TRM(QObject* parent = nullptr);
    ~TRM() override;

    // A template component by its name ("RSbsListe"), without regard to case;
    // null when there is none of that name.
    report::Report* Template(const QString& component) const;
    // The template component of a report kind (RAPOR.FLAG, exact); null for
    // an unknown kind.
    report::Report* KindTemplate(const QString& flag) const;

    // Sets the text of the memo ObjName of Report; a missing name or another
    // kind of object is left alone.
    static void SetFrMemo(report::Report* Report, const QString& ObjName, const QString& Value);

    // Before each object of a report card or student history prints: a
    // picture of the student photo field <Ogrenci Bilgileri."RESIMJPG"> gets
    // the photo of the student of the result row being printed (field OgrNo
    // of Query1), whatever filter the student table has; no photo when no
    // such student exists. "Picture1" also moves the student table to that
    // student, for the other student fields an edited design may print; a
    // number that finds no student leaves the table where it stood.
    void RKarneBeforePrint(report::ReportObject& sender);

    // The stored photo of the student numbered `number` in the whole student
    // table; empty when there is none.
    static QByteArray StudentPhoto(const QString& number);

private:
    void addDataset(const QString& userName, std::unique_ptr<report::Dataset> dataset);

    std::map<QString, std::unique_ptr<report::Report>> m_templates; // lower-case component name
    std::vector<std::unique_ptr<report::Dataset>> m_datasets;
    std::vector<std::unique_ptr<report::DatasetRegistration>> m_registrations;
};

extern TRM* RM;
