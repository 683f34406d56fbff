/*
 * Keeps the fixed table of report kinds, finds kinds by flag or by window, and holds the single
 * built-in template source that the design loaders read. ReportKinds builds its list once, on
 * first use, and returns it by reference, so the pointer FindReportKind returns stays valid for
 * the rest of the run. SetBuiltInTemplateSource replaces the source; BuiltInTemplate, EnsureDesign
 * and LoadBuiltInDesign read it afresh on each call.
 */
#include "reports/reportkinds.h"

const QList<ReportKind>& ReportKinds() {
    // A function-local static is built once, on the first call. Its entries stay in this order,
    // which is the order WindowReportKinds returns. Flags are all distinct, but names repeat:
    // three kinds share "Bir Öğrencinin Tüm Sınavları".
    static const QList<ReportKind> kinds = {
        {"GNLListe", "KTT", "RGNLListe", "ORJ GNL Liste"},
        {"Karne", "KTT", "RKarne", "ORJ Öğrenci Karnesi"},
        {"OGRTS", "KTT", "ROgrTS", "Bir Öğrencinin Tüm Sınavları"},
        {"SnvCompare", "KTT", "RSnvCompare", "ORJ Sınav Karşılaştırma"},
        {"DETAY", "KTT", "RDetay", "Detaylı Sınav Analizi"},
        {"SoruAnaliz", "KTT", "RFrekans", "ORJ Soru Analizi"},
        {"SBSListe", "SBS", "RSbsListe", "ORJ SBS GNL Liste"},
        {"SBSKarne", "SBS", "RSBSKarne", "ORJ SBS Öğrenci Karnesi"},
        {"SBSOGRTS", "SBS", "ROgrSBSTS", "Bir Öğrencinin Tüm Sınavları"},
        {"SubeComp", "SBS", "RSBSSube", "ORJ Sube Karşılaştırma"},
        {"SBSSoru", "SBS", "RSBSFrekans", "ORJ SBS Soru Analizi"},
        {"SBSDETAY", "SBS", "RSBSDetay", "Detaylı Sınav Analizi"},
        {"SbsCompare", "SBS", "RSBSCompare", "ORJ Sınav Karşılaştırma"},
        {"LgsListe", "LGS", "RLgsListe", "ORJ Lgs GNL Liste"},
        {"LgsListeD", "LGS", "RLgsListeD", "ORJ Lgs GNL Liste Ders"},
        {"LgsKarne", "LGS", "RLgsKarne", "ORJ Lgs Öğrenci Karnesi"},
        {"LgsOGRTS", "LGS", "ROgrLgsTS", "Bir Öğrencinin Tüm Sınavları"},
        {"LgsSube", "LGS", "RLgsSube", "ORJ Sube Karşılaştırma"},
        {"LgsSoru", "LGS", "RLgsFrekans", "ORJ Lgs Soru Analizi"},
        {"LgsDETAY", "LGS", "RLgsDetay", "Detaylı Sınav Analizi"},
        {"LgsCompare", "LGS", "RLgsCompare", "ORJ Sınav Karşılaştırma"},
    };
    return kinds;
}

const ReportKind* FindReportKind(const QString& flag) {
    // A linear scan over the 21 entries. Because flags are distinct, at most one entry can match,
    // so "sbscompare" finds nothing while "SbsCompare" does.
    for (const ReportKind& kind : ReportKinds()) {
        if (kind.flag == flag)
            return &kind;
    }
    return nullptr;
}

QStringList WindowReportKinds(const QString& window) {
    QStringList flags;
    // Keeps the table order. For example, "LGS" gives eight flags starting with LgsListe, and an
    // unknown window gives an empty list.
    for (const ReportKind& kind : ReportKinds()) {
        if (kind.window == window)
            flags << kind.flag;
    }
    return flags;
}

namespace {
BuiltInTemplateSource& source() {
    // The one source for the whole program; it is an empty std::function until one is set.
    static BuiltInTemplateSource templates;
    return templates;
}
} // namespace

// Passing an empty function puts the program back to "no kind has a template".
void SetBuiltInTemplateSource(BuiltInTemplateSource templates) { source() = std::move(templates); }

// An empty std::function tests false, so the short-circuit never calls it, because calling an
// empty one would throw.
bool BuiltInTemplate(const QString& flag, report::ReportTemplate* out) { return source() && source()(flag, out); }

bool EnsureDesign(report::Report* component, const QString& flag, QString* error) {
    // A component with at least one page is kept as it is; the built-in template is not consulted
    // and *error is left untouched.
    return !component->content().pages.isEmpty() || LoadBuiltInDesign(component, flag, error);
}

bool LoadBuiltInDesign(report::Report* component, const QString& flag, QString* error) {
    report::ReportTemplate builtIn;
    // A source that says yes but gives a template without pages counts as none, so the component
    // is not overwritten with a blank design.
    if (!BuiltInTemplate(flag, &builtIn) || builtIn.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 raporunun hazır tasarımı bulunamadı. Rapor tasarımı kaydedilmedi.").arg(flag);
        return false;
    }
    component->content() = builtIn;
    // The memo texts are cleared after the content is replaced.
    component->clearMemoTexts();
    return true;
}
