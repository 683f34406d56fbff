#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/dataset.h"
#include "platform/db/query.h"

// The SQL, filters and checks of the exam definition windows, kept apart from
// the windows so they can be called on their own.
namespace records {

// "Ders =" + quoted lesson, as the lesson combo sets it when its list closes;
// "Ders=" + quoted lesson when the combo is left.
QString LessonFilter(const QString& lesson);
QString LessonFilterOnExit(const QString& lesson);
// "Sinif =" + quoted class value.
QString ClassFilter(const QString& classValue);

// The select that finds a KTT definition with this lesson and code.
QString KttDuplicateSql(const QString& lesson, const QString& code);
// The same select for a stored definition, leaving out its own row.
QString KttDuplicateSqlExcept(const QString& lesson, const QString& code, qint64 ref);
// The two-line delete of the KTT result rows of one exam.
QStringList KttResultDeleteSql(const QString& code, const QString& lesson);

// The select that finds a class exam (table "SbsSnv" or "LgsSnv") with this
// class and code.
QString ClassExamDuplicateSql(const QString& table, const QString& classValue, const QString& code);
// The two-line delete of the result rows (table "SbsSonuc" or "LgsSonuc") of
// one class exam.
QStringList ClassExamResultDeleteSql(const QString& resultTable, const QString& classValue, const QString& code);

// Closes the scratch query, gives it the select and opens it; true when the
// select returns a row. A select that fails counts as no row; its reason is
// in query->lastError().
bool SelectFindsRow(db::Query* query, const QString& select);
// Closes the scratch query, gives it the lines and runs them; false with the
// reason in query->lastError().
bool RunLines(db::Query* query, const QStringList& lines);

// The KTT refusal of a lesson and code that are taken.
QString KttDuplicateMessage(const QString& lesson, const QString& code);
// The class exam refusal of a class and code that are taken.
QString ClassExamDuplicateMessage();
// The question asked before a class exam and its results are deleted.
QString ClassExamDeleteQuestion(const QString& code);

// Fields copied from the per-class defaults into a definition.
const QStringList& SbsDefaultFields();
const QStringList& LgsDefaultFields();

// Moves defaults to the row whose Sinif is classValue (exact match) and copies
// the fields into the current row of target, putting it into edit state
// unless it is being edited or inserted. A class without a row copies
// nothing; Failed leaves the reason in target->lastError().
enum class CopyResult { Copied, NoDefaults, Failed };
CopyResult CopyClassDefaults(db::Dataset* defaults, db::Dataset* target, const QString& classValue,
                             const QStringList& fields);

// The KTT maximum point that is saved: 0 (or empty) becomes 100.
double KttMaxPoint(double typed);

// The highest SBS score of a definition: base plus each lesson's coefficient
// times its question count (the length of its A key).
struct SbsMaxPointTerms {
    double taban = 0;
    double tk = 0, mk = 0, fk = 0, sk = 0, ingK = 0;
    int turkce = 0, mat = 0, fen = 0, sos = 0, ing = 0;
};
long double SbsMaxPoint(const SbsMaxPointTerms& terms);

// The text of the maximum-point label: the shown values of base and
// coefficients, one lesson per line, then the maximum with three decimals.
struct SbsMaxPointTexts {
    QString taban, tk, mk, fk, sk, ingK;
};
QString SbsMaxPointText(const SbsMaxPointTexts& shown, long double maximum);

// Messages join their lines with a carriage return; the message boxes show
// each on a line of its own. Labels break lines at a line feed.
inline constexpr QChar MessageLineBreak = QChar('\r');
inline constexpr QChar LabelLineBreak = QChar('\n');

} // namespace records
