#pragma once

#include "sheets/okuform.h"
#include "sheets/ranking.h"
#include "sheets/resultrow.h"

class QLabel;

#include <QByteArray>
#include <QList>
#include <QPair>

namespace db {
class DataSource;
class Dataset;
class Query;
class Table;
} // namespace db

namespace widgets {
class LookupComboBox;
class ValueComboBox;
} // namespace widgets

// What the SBS-TEOG and LGS reading windows share: the class, exam and
// branch choices, the students filtered by class (and branch), the
// not-found labels, the elapsed time in the caption and the deletion of a
// class's results.
class SinifOkuForm : public OkuForm {
    Q_OBJECT

public:
    void FormCreate();
    void SinifComboSelect();
    void SinifComboCloseUp();
    void SinavComboCloseUp();
    void SubeComboDropDown();
    void SubeComboCloseUp();

    // The chosen class: "1" to "8", "0" when none is chosen.
    QString classValue() const;
    QString branch() const;
    QString examCode() const override;

    // "m:s.ms" of a tick's duration, as the caption shows it.
    static QString elapsedCaption(qint64 milliseconds);

protected:
    explicit SinifOkuForm(QWidget* parent = nullptr);

    // Finds the controls the two windows share and connects them.
    void bindSinifControls(QAbstractButton* cameraSettings, QAbstractButton* settingsPanel, QAbstractButton* deleteOne,
                           QAbstractButton* deleteAll);

    virtual db::Table& definitions() const = 0;
    virtual db::Table& results() const = 0;
    virtual db::DataSource* resultSource() const = 0;
    db::Table& resultTable() const override;
    QString scoreText(double score) const override;
    void fillEntry(SessionEntry& entry, db::Dataset& row) const override;
    resultstore::Key resultKey(db::Dataset& student) const override;
    // Name of the result table in the delete statement.
    virtual QString resultTableName() const = 0;
    // Shows the booklet-A keys and question counts of the definition row;
    // with none (no exam chosen) the key labels are emptied.
    virtual void showKeys(db::Dataset* definition) = 0;
    // Further start checks of the window (the SBS-TEOG form type).
    virtual bool checkFormType();
    // The prefixes of the lessons (or sessions) the window's labels are named with.
    virtual QStringList lessonPrefixes() const = 0;

    QString stoppedCaption() const override;
    QString runningCaption() const override;
    bool prepareScanning() override;
    bool checkSelections() override;
    bool cameraFailureStopsPreview() const override;
    QList<QWidget*> choiceControls() const override;
    widgets::LookupComboBox* examCombo() const override;
    db::Table& definitionTable() const override;
    void studentNotFound() override;
    void clearStudentValues() override;
    QString currentResultName() const override;
    bool deleteCurrentResult() override;
    bool deleteExamResults() override;
    void tickDone(qint64 milliseconds) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void setResultFilter();
    void updateCount() override;
    // The keys of the chosen exam, or none before an exam is chosen.
    void showChosenKeys();

    // After the scoring of a sheet: the texts in the labels named with them
    // and the student's photo when the row was stored.
    template <class Outcome> resultstore::Stored showOutcome(const Outcome& outcome) {
        if (outcome.stored)
            showLabels(outcome.labels.texts(), outcome.photo);
        return outcome.written;
    }
    void showLabels(const QList<QPair<QString, QString>>& labels, const QByteArray& photo);
    // The ranking button: stops scanning and ranks the chosen exam and class.
    void rank(ranking::ResultKind kind);

    // The branches of the chosen class: the window's own list, which no
    // other window re-filters.
    db::Query* QSube;
    widgets::ValueComboBox* SinifCombo = nullptr;
    widgets::LookupComboBox* SinavCombo = nullptr;
    widgets::LookupComboBox* SubeCombo = nullptr;
    QLabel* LOgrSay = nullptr;
    QLabel* LSube = nullptr;
    QLabel* LKT = nullptr;
};
