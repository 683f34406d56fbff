/*
 * Maps each report kind's flag to its template component name and builder through one table, and
 * answers four lookups over it: a template by flag, a template by component, a flag's component,
 * and the list of flags. Every lookup scans the table in order and stops at the first match, so
 * its order decides which entry wins and the order of kinds().
 */
#include "reports/templates/builtintemplates.h"

#include <QList>

namespace templates {

namespace {

// One row of the table; build is called on each match, so every returned template is built afresh.
struct Entry {
    const char* flag;
    const char* component;
    report::ReportTemplate (*build)();
};

// In the order of the report windows' buttons.
const QList<Entry>& entries() {
    // A function-local static, built once on the first call and shared by all lookups after it.
    static const QList<Entry> list = {
        {"GNLListe", "RGNLListe", &RGNLListe},
        {"Karne", "RKarne", &RKarne},
        {"OGRTS", "ROgrTS", &ROgrTS},
        {"SnvCompare", "RSnvCompare", &RSnvCompare},
        {"DETAY", "RDetay", &RDetay},
        {"SoruAnaliz", "RFrekans", &RFrekans},
        {"SBSListe", "RSbsListe", &RSbsListe},
        {"SBSKarne", "RSBSKarne", &RSBSKarne},
        {"SBSOGRTS", "ROgrSBSTS", &ROgrSBSTS},
        {"SubeComp", "RSBSSube", &RSBSSube},
        {"SBSSoru", "RSBSFrekans", &RSBSFrekans},
        {"SBSDETAY", "RSBSDetay", &RSBSDetay},
        {"SbsCompare", "RSBSCompare", &RSBSCompare},
        {"LgsListe", "RLgsListe", &RLgsListe},
        {"LgsListeD", "RLgsListeD", &RLgsListeD},
        {"LgsKarne", "RLgsKarne", &RLgsKarne},
        {"LgsOGRTS", "ROgrLgsTS", &ROgrLgsTS},
        {"LgsSube", "RLgsSube", &RLgsSube},
        {"LgsSoru", "RLgsFrekans", &RLgsFrekans},
        {"LgsDETAY", "RLgsDetay", &RLgsDetay},
        {"LgsCompare", "RLgsCompare", &RLgsCompare},
    };
    return list;
}

} // namespace

bool forKind(const QString& flag, report::ReportTemplate* out) {
    for (const Entry& e : entries()) {
        // Flags must match exactly, case included.
        if (flag == QLatin1String(e.flag)) {
            *out = e.build();
            return true;
        }
    }
    return false;
}

bool forComponent(const QString& component, report::ReportTemplate* out) {
    for (const Entry& e : entries()) {
        // Component names match without regard to case.
        if (component.compare(QLatin1String(e.component), Qt::CaseInsensitive) == 0) {
            *out = e.build();
            return true;
        }
    }
    return false;
}

QString componentOf(const QString& flag) {
    for (const Entry& e : entries())
        if (flag == QLatin1String(e.flag))
            return QLatin1String(e.component);
    // An unknown flag gives an empty string.
    return {};
}

QStringList kinds() {
    QStringList out;
    for (const Entry& e : entries())
        out << QLatin1String(e.flag);
    return out;
}

} // namespace templates
