#pragma once

#include "platform/report/report.h"
#include "sheets/sheettemplates.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TFormlar;
}
namespace report {
class DbDataset;
class DatasetRegistration;
} // namespace report
class QButtonGroup;

// The answer-sheet window: prints the blank or the coded sheets of the
// chosen kind. Coded sheets print one sheet per student of the data module's
// student query QOgrenci, which "Listele" rebuilds from the class and branch
// typed; the query keeps that list after the window closes.
class TFormlar : public QWidget {
    Q_OBJECT

public:
    explicit TFormlar(QWidget* parent = nullptr);
    ~TFormlar() override;

    // 0 "Kodsuz", 1 "Kodlanmış".
    int kodItemIndex() const;
    void setKodItemIndex(int index);

    void kodChanging(int newIndex);
    void Button1Click(); // "Seçilen Formu Yazdır"
    void Button2Click(); // "Listele"
    void Button3Click(); // "Kapat"

    // The template of a kind, blank or coded, as the window holds it.
    const report::ReportTemplate& sheetTemplate(sheets::SheetChoice choice, bool coded) const;

    // For tests: while set, the preview is not shown; the prepared report is
    // handed to the function instead. An empty function brings it back.
    static void setPreviewHandler(std::function<void(report::Report&)> handler);

    std::unique_ptr<Ui::TFormlar> ui;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void print(const sheets::SheetDescription& sheet, bool coded);

    QButtonGroup* m_kod;
    QHash<QString, report::ReportTemplate> m_templates;
    std::unique_ptr<report::DbDataset> m_frxData;
    std::unique_ptr<report::DatasetRegistration> m_frxDataName;
};

// The student list the coded sheets print: every student, or those of the
// class and branch given (each left out when empty), by class, branch and
// number.
QStringList studentListSql(const QString& sinif, const QString& sube);
