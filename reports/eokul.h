#pragma once
// The scores of one KTT exam laid out for e-Okul, the ministry's school
// system, whose grade entry takes a column of whole scores in school-number
// order: a workbook to keep and a column to paste.

#include <QList>
#include <QString>

#include <optional>

namespace db {
class Database;
}
namespace report {
struct Sheet;
}

struct EOkulRow {
    qint64 number = 0;
    QString name;
    std::optional<int> score; // none: the student has no result in the exam
};

// The whole e-Okul grade of a score: rounded half up, kept within 0 to 100.
int EOkulScore(double puan);

// The students of class `sinif` / branch `sube` in school-number order, each
// with the score of exam `exam` of lesson `lesson`. A result of the class
// whose student has left the student list is kept too, under the result's
// own name.
bool ReadEOkulRows(db::Database* data, const QString& lesson, const QString& exam, const QString& sinif,
                   const QString& sube, QList<EOkulRow>* rows, QString* error);

// "Öğrenci No", "Adı Soyadı", "Puan" and a row per student; the number and
// the score as numbers, an empty score cell for a student without a result.
report::Sheet EOkulSheet(const QList<EOkulRow>& rows);

// The score column as text: one score a line, an empty line for a student
// without a result.
QString EOkulClipboardText(const QList<EOkulRow>& rows);

// The name offered for the file: class, branch, lesson and exam.
QString EOkulTitle(const QString& sinif, const QString& sube, const QString& lesson, const QString& exam);
