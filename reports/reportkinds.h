#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/report/report.h"

// The report kinds: the value of RAPOR.FLAG that ties a stored design to a
// report button, the report window that owns the button, the report module's
// template component every design of the kind is loaded into, and the name
// the first stored design of the kind gets.
struct ReportKind {
    QString flag;
    QString window;    // "KTT", "SBS" or "LGS"
    QString component; // template component of the report module
    QString defaultName;
};

const QList<ReportKind>& ReportKinds();
// The kind of a FLAG value, compared exactly (case included); null if none.
const ReportKind* FindReportKind(const QString& flag);
// The kinds whose buttons belong to one report window ("KTT", "SBS", "LGS").
QStringList WindowReportKinds(const QString& window);

// Where the built-in templates come from: a function that fills *out with
// the template of a kind and gives false for a kind without one (the
// templates library's templates::forKind has this form). Set at program
// start by the code that draws the templates; until then no kind has one,
// and the report module refuses to seed a stored design from nothing.
using BuiltInTemplateSource = std::function<bool(const QString& flag, report::ReportTemplate* out)>;
void SetBuiltInTemplateSource(BuiltInTemplateSource source);
// The kind's built-in template; false when the kind has none.
bool BuiltInTemplate(const QString& flag, report::ReportTemplate* out);

// Makes sure a template component holds a design: the one loaded into it, or
// else the built-in template of its kind. A kind without either gives false
// with a Turkish message in *error, and the component stays empty: a blank
// design is never passed on as if it were real.
bool EnsureDesign(report::Report* component, const QString& flag, QString* error = nullptr);
// Replaces the component's design with the built-in template of its kind,
// whatever design it held. False, with a Turkish message and the component
// as it was, for a kind without one.
bool LoadBuiltInDesign(report::Report* component, const QString& flag, QString* error = nullptr);
