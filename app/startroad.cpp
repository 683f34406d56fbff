/*
 * Reads counts from the database with single-value queries and turns them into the start page's
 * road: which step is next, each step's caption and state, and what reading still lacks. The exam
 * kind picks the definition table, the result table and the kind name by index. validKind clamps
 * that index to 0..2, so any out-of-range kind acts like kind 0. A failed query reads as an empty
 * name or a zero count, so the road points back at that step.
 */
#include "app/startroad.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace {

// Result and definition tables by exam kind.
const char* const DefinitionTables[] = {"SnvTanim", "SbsSnv", "LgsSnv"};
const char* const ResultTables[] = {"SnvSonuc", "SBSSonuc", "LgsSonuc"};
const char* const KindNames[] = {"KTT", "SBS - TEOG", "LGS"};

// For example, -1 or 3 becomes 0, which keeps the array lookups in range.
int validKind(int examKind) { return examKind >= 0 && examKind <= 2 ? examKind : 0; }

// Takes the first column of the first row. It gives an invalid QVariant when the query fails to
// open, has no rows or has no columns.
QVariant firstValue(db::Database* database, const QString& sql) {
    db::Query query;
    query.setDatabase(database);
    query.setText(sql);
    if (!query.Open() || query.IsEmpty() || query.fieldCount() == 0)
        return {};
    return query.field(0)->Value();
}

// An invalid QVariant converts to 0.
int count(db::Database* database, const QString& sql) { return firstValue(database, sql).toInt(); }

} // namespace

SchoolRoad ReadSchoolRoad(db::Database* database, int examKind) {
    SchoolRoad road;
    // A null database gives the default road, with an empty name and all counts zero, so
    // NextRoadStep returns School.
    if (!database)
        return road;
    const int kind = validKind(examKind);
    road.schoolName = firstValue(database, QStringLiteral("Select OKUL From Ayar")).toString().trimmed();
    road.students = count(database, QStringLiteral("Select Count(*) From Ogrenci"));
    // Counts distinct (Sinif, Sube) pairs; for example, students in 5-A, 5-A and 5-B give 2.
    road.classes = count(database, QStringLiteral("Select Count(*) From (Select Distinct Sinif, Sube From Ogrenci)"));
    road.lessons = count(database, QStringLiteral("Select Count(*) From Dersler"));
    // The table name comes from the fixed array by the clamped index.
    road.definitions =
        count(database, QStringLiteral("Select Count(*) From %1").arg(QLatin1String(DefinitionTables[kind])));
    road.results = count(database, QStringLiteral("Select Count(*) From %1").arg(QLatin1String(ResultTables[kind])));
    return road;
}

RoadStep NextRoadStep(const SchoolRoad& road, int examKind, bool sheetsOpened) {
    // The checks run in step order, and the first one missing wins.
    if (road.schoolName.isEmpty())
        return RoadStep::School;
    if (road.students == 0)
        return RoadStep::Students;
    // Lessons are checked only for kind 0. For example, an LGS school with students but no lessons
    // and no definitions goes straight to Definitions.
    if (validKind(examKind) == 0 && road.lessons == 0)
        return RoadStep::Lessons;
    if (road.definitions == 0)
        return RoadStep::Definitions;
    // With definitions but no results, the answer is AnswerSheets until the sheets window has been
    // opened, and Reading after that.
    if (road.results == 0)
        return sheetsOpened ? RoadStep::Reading : RoadStep::AnswerSheets;
    return RoadStep::Reports;
}

QString RoadStepCaption(RoadStep step) {
    static const char* const captions[] = {"Okul bilgileri",     "Öğrenciler", "Dersler", "Sınav tanımları",
                                           "Cevap formu yazdır", "Okuma",      "Raporlar"};
    const int n = int(step);
    // The step number n (1..7) indexes captions[n-1]; for example, Lessons (3) gives "3. Dersler".
    // fromUtf8 keeps the Turkish letters intact.
    return QStringLiteral("%1. %2").arg(n).arg(QString::fromUtf8(captions[n - 1]));
}

QString RoadStepState(RoadStep step, const SchoolRoad& road, int examKind) {
    const QString kind = QString::fromLatin1(KindNames[validKind(examKind)]);
    switch (step) {
    case RoadStep::School:
        return road.schoolName.isEmpty() ? QStringLiteral("Okul adı girilmemiş") : road.schoolName;
    case RoadStep::Students:
        return road.students == 0 ? QStringLiteral("Öğrenci yok")
                                  : QStringLiteral("%1 sınıf, %2 öğrenci").arg(road.classes).arg(road.students);
    case RoadStep::Lessons:
        return road.lessons == 0 ? QStringLiteral("Ders yok") : QStringLiteral("%1 ders").arg(road.lessons);
    case RoadStep::Definitions:
        return road.definitions == 0 ? QStringLiteral("%1 sınavı yok").arg(kind)
                                     : QStringLiteral("%1 sınavı: %2").arg(kind).arg(road.definitions);
    // This state depends on the student count, not on results.
    case RoadStep::AnswerSheets:
        return road.students == 0 ? QStringLiteral("Boş form; numaralı form için öğrenci gerekir")
                                  : QStringLiteral("%1 öğrenci için numaralı ya da boş form").arg(road.students);
    case RoadStep::Reading:
        return road.results == 0 ? QStringLiteral("Okunmuş %1 formu yok").arg(kind)
                                 : QStringLiteral("%1 okunmuş %2 formu").arg(road.results).arg(kind);
    case RoadStep::Reports:
        return road.results == 0 ? QStringLiteral("Rapor için sonuç yok")
                                 : QStringLiteral("%1 sonuç raporlanabilir").arg(road.results);
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<MissingStep> MissingBeforeReading(const SchoolRoad& road, int examKind) {
    const QString kind = QString::fromLatin1(KindNames[validKind(examKind)]);
    // Only students and definitions are checked, in that order; the school name and lessons are
    // not.
    if (road.students == 0)
        return MissingStep{RoadStep::Students,
                           QStringLiteral("Okunan formlar öğrencilere yazılır, ama henüz öğrenci kaydı yok.\n\n"
                                          "Öğrenciler \"ÖĞRENCİ İŞLEMLERİ\" penceresinde tek tek girilir ya da "
                                          "Excel'den aktarılır.\n\nÖğrenci penceresi şimdi açılsın mı?")};
    if (road.definitions == 0)
        return MissingStep{RoadStep::Definitions,
                           QStringLiteral("Okumak için bir %1 sınavı ve cevap anahtarı gerekir, ama henüz "
                                          "tanımlı %1 sınavı yok.\n\nSınavlar \"SINAV TANIMLARI\" penceresinde "
                                          "tanımlanır.\n\nSınav tanımları penceresi şimdi açılsın mı?")
                               .arg(kind)};
    return std::nullopt;
}
