#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/db/sqltext.h"
#include "platform/report/report.h"
#include "reports/reportdesigns.h"
#include "reports/reportkinds.h"
#include "reports/trm.h"
#include "tests/records-exams/examfixture.h"

// A small template: a title line and one line per row of "Sorgu".
inline report::ReportTemplate listTemplate(const QString& title) {
    report::ReportTemplate t;
    report::Page& page = t.addPage();
    report::Band& head = page.addBand(report::BandType::PageHeader, "PageHeader1", 24);
    head.addText("Baslik", {0, 0, 500, 20}, title);
    report::Band& rows = page.addBand(report::BandType::MasterData, "MasterData1", 20);
    rows.dataset = "Sorgu";
    rows.addText("Ad", {0, 0, 300, 18}, "[<Sorgu.\"Ad\">]");
    return t;
}

// Built-in templates for the given kinds: the list template with the kind's
// title. Every other kind has none.
inline void useBuiltInTemplates(const QHash<QString, QString>& titles) {
    SetBuiltInTemplateSource([titles](const QString& flag, report::ReportTemplate* out) {
        if (!titles.contains(flag))
            return false;
        *out = listTemplate(titles.value(flag));
        return true;
    });
}

// The data module of the record tests with the report module over it. The
// selection state of the stored designs starts as at program start.
struct ReportFixture : ExamFixture {
    std::unique_ptr<TRM> rm;

    ReportFixture() {
        RaporTur.clear();
        Secildi = 0;
        SecimModu = 0;
        Islem.clear();
        rm = std::make_unique<TRM>();
    }
    ~ReportFixture() { SetBuiltInTemplateSource({}); }

    // Runs a select on a query of the data module, as a report window does.
    static void select(db::Query* query, const QString& sql) {
        query->Close();
        query->SQL().clear();
        query->SQL().add(sql);
        if (!query->Open())
            qFatal("select: %s", qPrintable(query->lastError()));
    }

    QByteArray storedDesign(const QString& name) const {
        db::Query q;
        q.setDatabase(dm->Data);
        q.setText("select DESIGN from RAPOR where AD = " + db::quoteString(name));
        if (!q.Open() || q.RecordCount() != 1)
            qFatal("no single design %s", qPrintable(name));
        return q.field(0)->AsBytes();
    }
};

// The texts of every page of a prepared report, line by line.
inline QStringList pageTexts(const report::Report& r) {
    QStringList lines;
    for (int i = 0; i < r.prepared().pageCount(); ++i)
        lines += r.prepared().pageLines(i);
    return lines;
}

// Runs `step` on the modal dialog that the next call opens, once it is shown.
inline void onNextModal(std::function<void(QDialog*)> step) {
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("no modal dialog is open");
        step(dialog);
    });
}
