#pragma once

#include <QWidget>

#include <memory>

#include "platform/widgets/sharedfilters.h"
#include "reports/reportsql.h"

namespace Ui {
class TKTTRAPFrm;
}

// The report window of the KTT lesson tests: ranking list, report cards,
// every exam of the students, the exams of a lesson compared, per-question
// detail and question frequencies, all from SnvSonuc.
class TKTTRAPFrm : public QWidget {
    Q_OBJECT
public:
    explicit TKTTRAPFrm(QWidget* parent = nullptr);
    ~TKTTRAPFrm() override;

    // The choices as the SQL building reads them.
    KttReportChoices choices() const;

public slots:
    void DersCloseUp();        // the lesson list closed
    void RzToolButton1Click(); // ranking list
    void RzToolButton2Click(); // report cards
    void RzToolButton3Click(); // all exams of the students
    void RzToolButton4Click(); // exams of the lesson compared
    void RzToolButton5Click(); // question detail
    void RzToolButton6Click(); // question frequencies
    void RaporAdButtonClick();
    void EOkulButtonClick(); // the scores of one branch for e-Okul

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Refuses a report whose lesson (and exam, when needed) is missing.
    bool checkChoices(bool needExam);
    bool checkNumber();
    void runReport(const QString& K, const QStringList& lines);

    std::unique_ptr<Ui::TKTTRAPFrm> ui;
    widgets::SharedFilters m_filters;
};
