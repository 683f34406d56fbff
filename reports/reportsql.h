#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// The SQL texts of the three report windows, built from the choices shown in
// their controls. Each function returns the lines in the order they are added
// to the query; string values are quoted with inner quotes doubled, student
// numbers go in unquoted once StudentNumberText has accepted them.

// ---- KTT report window --------------------------------------------------

struct KttReportChoices {
    QString lesson;  // text of the lesson choice
    QString exam;    // text of the exam choice
    QString sinif;   // typed class; empty = all
    QString sube;    // typed branch; empty = all
    QString numara;  // text of the student choice; empty = all
    QString booklet; // text of the booklet choice
    int order = 4;   // item index of the order choice
};

// "Order By ..." for the KTT order items 0 to 5; empty for any other index.
QString KttOrderLine(int index);

QStringList KttGnlListeSql(const KttReportChoices& c);
QStringList KttKarneSql(const KttReportChoices& c);
QStringList KttOgrTSSql(const KttReportChoices& c);
QStringList KttCompareSql(const KttReportChoices& c);
QStringList KttDetaySql(const KttReportChoices& c);
QStringList KttFrekansSql(const KttReportChoices& c);

// ---- SBS-TEOG and LGS report windows ------------------------------------

enum class SeviyeKind { Sbs, Lgs };

struct SeviyeReportChoices {
    QString classValue = QStringLiteral("0"); // value of the class item; "0" = none
    QString classText;                        // text shown in the class choice
    QString examText;                         // text shown in the exam choice
    QString examLookup;                       // exam code of the chosen exam row; empty if none
    QString branchText;                       // text shown in the branch choice
    QString branchLookup;                     // chosen branch; empty if none
    QString numara;                           // text of the student choice
    QString lessonValue;                      // value of the lesson item (T, M, Din, F, S, ing; Soz, Say)
    QString bookletText;                      // text of the booklet choice
    int order = 0;                            // item index of the order choice; -1 = none
};

// "Order By ..." for the order items 0 to 4 of the kind; empty otherwise.
QString SeviyeOrderLine(SeviyeKind kind, int index);

QStringList SeviyeListeSql(SeviyeKind kind, const SeviyeReportChoices& c);
QStringList SeviyeKarneSql(SeviyeKind kind, const SeviyeReportChoices& c);
QStringList SeviyeOgrTSSql(SeviyeKind kind, const SeviyeReportChoices& c);
QStringList SeviyeSubeCompareSql(SeviyeKind kind, const SeviyeReportChoices& c);
QStringList SeviyeSinavCompareSql(SeviyeKind kind, const SeviyeReportChoices& c);
QStringList SeviyeDetaySql(SeviyeKind kind, const SeviyeReportChoices& c);
QStringList SeviyeFrekansSql(SeviyeKind kind, const SeviyeReportChoices& c);
// The branch list of a class, for the data module's QSube.
QStringList SubeListSql(const QString& classValue);

// ---- shared -------------------------------------------------------------

// A student-number text as it goes into SQL: the number without blanks, or
// empty (with ok false) when the text is not a whole number. Numbers stand
// unquoted in the SQL texts, so anything else is refused before it gets there.
QString StudentNumberText(const QString& text, bool* ok);

// Closes the query, replaces its SQL by the lines and opens it; false with the
// database's reason in *error.
bool OpenWithLines(db::Query* query, const QStringList& lines, QString* error = nullptr);
