#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace db {
class Dataset;
class Database;
class Query;
class Table;
} // namespace db

// The question-frequency analysis: for each booklet and question of the
// selected result rows, how many answered right, wrong, with each letter and
// blank.

enum class FrekansRule {
    Ktt,    // answers upper-cased against the key; letters A-E; blanks not counted
    Seviye, // SBS-TEOG and LGS: case ignored; letters A-D; blanks counted
};

// One result row as the counting sees it.
struct FrekansInput {
    QString kt;      // booklet letter
    QString answers; // one character per question
    QString key;     // the booklet's key
    int n = 0;       // questions to count
};

// One row of table Frekans.
struct FrekansRow {
    QString KT;
    int SoruNo = 0;
    QString DogruCevap;
    int DogruToplam = 0;
    int YanlisToplam = 0;
    int AToplam = 0;
    int BToplam = 0;
    int Ctoplam = 0;
    int DToplam = 0;
    int EToplam = 0;
    int Toplam = 0;
    std::optional<int> BosToplam; // empty for KTT
};

// Counts the rows; the result lists one row per booklet and question in the
// order they first occur. Toplam is the number of input rows.
QList<FrekansRow> CountFrekans(const QList<FrekansInput>& rows, FrekansRule rule);

// Replaces the content of table Frekans by the rows in one transaction: the
// previous rows stay when it fails. An open table component is refreshed.
bool WriteFrekans(db::Database* database, const QList<FrekansRow>& rows, db::Table* frekans, QString* error);

// What the analysis needs of one result row of the selection; false with a
// Turkish message when the row cannot be counted.
using FrekansRowReader = std::function<bool(db::Dataset& row, FrekansInput* out, QString* error)>;

// The KTT reader: answers Cevap, key DCevap, questions SS, all of the row.
bool ReadKttFrekansRow(db::Dataset& row, FrekansInput* out, QString* error);

// The SBS-TEOG / LGS reader: answers from field answersField of the row, the
// key from field keyPrefix + the row's booklet letter of the exam definition
// row, n the length of lengthField of that row.
FrekansRowReader SeviyeFrekansReader(db::Dataset* definition, const QString& answersField, const QString& keyPrefix,
                                     const QString& lengthField);

// Walks the open selection from its first row, reading each row and calling
// progress after it, then counts and writes Frekans. Nothing is written when a
// row cannot be read.
bool RebuildFrekans(db::Query* selection, const FrekansRowReader& reader, FrekansRule rule, db::Table* frekans,
                    const std::function<void(int done)>& progress, QString* error);

// The SBS-TEOG lessons by item index of the lesson choice: answers field, key
// prefix, field giving the question count.
struct SeviyeLessonFields {
    QString answers;
    QString keyPrefix;
    QString length;
};
SeviyeLessonFields SbsLessonFields(int lessonIndex);
SeviyeLessonFields LgsLessonFields(int lessonIndex);
