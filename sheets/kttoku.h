#pragma once

#include "sheets/okuform.h"

#include <memory>

namespace db {
class Query;
}

namespace Ui {
class TKTTOkuFrm;
}

// The KTT reading window: a lesson, one of its exams and optionally a class
// and branch are chosen; each sheet read is scored into the student's row
// of SnvSonuc and shown with a grade picture.
class TKTTOkuFrm : public OkuForm {
    Q_OBJECT

public:
    explicit TKTTOkuFrm(QWidget* parent = nullptr);
    ~TKTTOkuFrm() override;

    void FormShow();
    void DersCloseUp();
    void SinavkdCloseUp();
    void SubeComboCloseUp();
    // Re-evaluation of every stored row of the chosen exam.
    void RzToolButton3Click();

    resultstore::Stored scoreSheet(db::Dataset& student, const reader::SheetTexts& sheet, const QString& form,
                                   const resultstore::Hooks& hooks) override;
    reader::SheetKind sheetKind() const override;

    std::unique_ptr<Ui::TKTTOkuFrm> ui;

protected:
    QString stoppedCaption() const override;
    QString runningCaption() const override;
    bool prepareScanning() override;
    bool checkSelections() override;
    bool cameraFailureStopsPreview() const override;
    QList<QWidget*> choiceControls() const override;
    widgets::LookupComboBox* examCombo() const override;
    db::Table& definitionTable() const override;
    void studentNotFound() override;
    db::Table& resultTable() const override;
    QString scoreField() const override;
    QString scoreText(double score) const override;
    void fillEntry(SessionEntry& entry, db::Dataset& row) const override;
    QStringList keysOf(db::Dataset& row, const keptsheet::Kept& kept) const override;
    resultstore::Key resultKey(db::Dataset& student) const override;
    void clearStudentValues() override;
    QString currentResultName() const override;
    bool deleteCurrentResult() override;
    QString examCode() const override;
    bool deleteExamResults() override;
    void showEvent(QShowEvent* event) override;

private:
    QString lesson() const;
    // The chosen class/branch pair; false when none is chosen.
    bool chosenPair(QString* sinif, QString* sube) const;
    void setResultFilter();
    void updateCount() override;
    void showKeyA();

    // The class/branch pairs present among the students: the window's own
    // list, which no other window re-filters.
    db::Query* QSube;
    bool m_shown = false;
};
