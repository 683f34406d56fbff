#pragma once

#include "platform/report/report.h"
#include "platform/report/report_dataset.h"
#include "sheets/sheettemplates.h"

#include <QPair>

#include <memory>

// A coded or blank sheet report over a list of students held in memory
// under the dataset name the coded templates read.
struct SheetRun {
    std::unique_ptr<report::MemoryDataset> students;
    std::unique_ptr<report::DatasetRegistration> registration;
    report::Report report;
    std::unique_ptr<sheets::CodedNumberPrinter> printer;

    SheetRun(const sheets::SheetDescription& sheet, bool coded, const QVariantList& numbers = {}) {
        students = std::make_unique<report::MemoryDataset>(QStringList{"OgrNo", "Sinif", "Sube", "Ad", "Soyad"});
        for (int i = 0; i < numbers.size(); ++i)
            students->appendRow({numbers[i], "8", "A", QStringLiteral("Ayşe%1").arg(i), "Yılmaz"});
        registration = std::make_unique<report::DatasetRegistration>(sheets::codedDatasetName, students.get());
        report.content() = sheets::buildSheetTemplate(sheet, coded);
        if (coded) {
            printer = std::make_unique<sheets::CodedNumberPrinter>(report, sheet.markBase);
            report.setBeforePrint([this](report::ReportObject& o) { printer->beforePrint(o); });
        }
    }

    bool prepare() { return report.prepare(); }

    // The prepared items of a page whose name is `name`, in print order.
    QList<report::PreparedItem> items(int page, const QString& name) const {
        QList<report::PreparedItem> found;
        for (const report::PreparedItem& item : report.prepared().pages[page].items)
            if (item.object.name == name)
                found.append(item);
        return found;
    }
};
