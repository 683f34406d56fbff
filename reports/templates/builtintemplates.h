#pragma once
// The 21 built-in report templates: what a report of each kind prints until
// the user edits its stored design. Every template is built afresh on each
// call, so callers may change what they get.

#include "platform/report/report_template.h"

#include <QString>
#include <QStringList>

namespace templates {

// The built-in template of a report kind (RAPOR.FLAG: "GNLListe",
// "SBSListe", ...), compared exactly, case included. False for an unknown
// kind; *out is then left alone.
bool forKind(const QString& flag, report::ReportTemplate* out);
// The same by template component name ("RGNLListe", "RSbsListe", ...),
// without regard to case.
bool forComponent(const QString& component, report::ReportTemplate* out);
// The component name of a kind, empty for an unknown kind.
QString componentOf(const QString& flag);
// Every kind that has a built-in template, in the order of the report windows.
QStringList kinds();

// One builder per template, named after its component.
report::ReportTemplate RGNLListe();
report::ReportTemplate RSbsListe();
report::ReportTemplate RLgsListe();
report::ReportTemplate RLgsListeD();
report::ReportTemplate RKarne();
report::ReportTemplate RSBSKarne();
report::ReportTemplate RLgsKarne();
report::ReportTemplate ROgrTS();
report::ReportTemplate ROgrSBSTS();
report::ReportTemplate ROgrLgsTS();
report::ReportTemplate RSnvCompare();
report::ReportTemplate RSBSCompare();
report::ReportTemplate RLgsCompare();
report::ReportTemplate RSBSSube();
report::ReportTemplate RLgsSube();
report::ReportTemplate RFrekans();
report::ReportTemplate RSBSFrekans();
report::ReportTemplate RLgsFrekans();
report::ReportTemplate RDetay();
report::ReportTemplate RSBSDetay();
report::ReportTemplate RLgsDetay();

} // namespace templates
