#pragma once

#include <QWidget>

#include <memory>

#include "platform/widgets/sharedfilters.h"
#include "reports/reportsql.h"

namespace Ui {
class TSeviyeRapor;
}

namespace db {
class Table;
}

// The report window of the SBS-TEOG or the LGS exams: rank lists, report
// cards, a student's exams, class and exam comparisons, question detail and
// question frequencies from SBSSonuc or LgsSonuc. The two kinds differ only in
// tables, lesson items, one order item and their report kinds.
class TSeviyeRapor : public QWidget {
    Q_OBJECT
public:
    ~TSeviyeRapor() override;

    SeviyeKind kind() const { return m_kind; }
    // The choices as the SQL building reads them.
    SeviyeReportChoices choices() const;

public slots:
    void SinifComboSelect();
    void SubeComboCloseUp();
    void RzToolButton1Click(); // rank list (LGS: by session)
    void RzToolButton8Click(); // LGS rank list by lesson
    void RzToolButton2Click(); // report cards
    void RzToolButton3Click(); // a student's exams
    void RzToolButton4Click(); // the classes of an exam compared
    void RzToolButton5Click(); // question frequencies
    void RzToolButton6Click(); // question detail
    void RzToolButton7Click(); // exams compared
    void RaporAdButtonClick();
    void Image2Click();

protected:
    TSeviyeRapor(SeviyeKind kind, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;

private:
    QString flag(const char* sbs, const char* lgs) const;
    db::Table* examTable() const;
    // The lookup value of a lookup combo: its text when that is one of its
    // items, else empty.
    static QString lookupValue(const class QComboBox* combo);
    bool checkExam();
    bool checkClass();
    bool checkLessonAndExam();
    bool checkNumber();
    // Puts the exam definition table on the chosen exam, by class and code,
    // for the designs and the frequency keys; false when it is not there.
    bool positionExam();
    void listReport(const QString& K, const QStringList& lines);

    SeviyeKind m_kind;
    std::unique_ptr<Ui::TSeviyeRapor> ui;
    widgets::SharedFilters m_filters;
};

class TSBSRapor : public TSeviyeRapor {
    Q_OBJECT
public:
    explicit TSBSRapor(QWidget* parent = nullptr);
};

class TLgsRapor : public TSeviyeRapor {
    Q_OBJECT
public:
    explicit TLgsRapor(QWidget* parent = nullptr);
};
