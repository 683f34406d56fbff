#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "reports/frekans.h"

class QComboBox;
class QProgressBar;
class QWidget;
class ReportDesignEdit;

namespace db {
class Query;
}

// The steps the report buttons of the three report windows share.

// The refusal of a report whose choices are missing: the text in a box with a
// question icon and an OK button.
void AskChoiceFirst(QWidget* parent, const QString& text);

// Opens the query on the lines; a select the database refuses is shown with
// the database's reason, and the query stays closed.
bool OpenReportQuery(db::Query* query, const QStringList& lines, QWidget* parent);

// Student numbers stand unquoted in the SQL texts: a choice whose text is
// not a whole number is refused with a message and the focus goes back to it.
bool CheckStudentNumber(QComboBox* Numara, QWidget* parent);

// Selects the stored design of report kind K into its template component,
// fills the named memos and shows the preview. False when no design could be
// loaded or the report could not be prepared (the user was told why).
bool ShowKindReport(const QString& K, ReportDesignEdit* RaporAd, QWidget* parent,
                    const QList<QPair<QString, QString>>& memos = {});

// A report of kind K over the rows the lines select into query.
bool RunQueryReport(db::Query* query, const QStringList& lines, const QString& K, ReportDesignEdit* RaporAd,
                    QWidget* parent, const QList<QPair<QString, QString>>& memos = {});

// The frequency analysis up to its report: selects the result rows into
// Query1, counts them into Frekans while Gauge1 shows the progress, and opens
// QFrekans on the new counts. False after a message when a step fails; the
// gauge is hidden again either way.
bool RunFrekans(const QStringList& selectLines, const FrekansRowReader& reader, FrekansRule rule, QProgressBar* Gauge1,
                QWidget* parent);
