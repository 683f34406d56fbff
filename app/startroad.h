#pragma once

#include <QString>

#include <optional>

namespace db {
class Database;
}

// What the school has so far, as the start page shows it: the road from
// an empty school to the first report, in seven steps.
struct SchoolRoad {
    QString schoolName; // Ayar.OKUL, trimmed
    int classes = 0;    // class and branch pairs among the students
    int students = 0;
    int lessons = 0;
    int definitions = 0; // exam definitions of the chosen kind
    int results = 0;     // stored result rows of the chosen kind
};

// The seven steps, numbered as the page shows them.
enum class RoadStep { School = 1, Students, Lessons, Definitions, AnswerSheets, Reading, Reports };
inline constexpr int RoadStepCount = 7;

// Counts what the database holds for the exam kind (0 KTT, 1 SBS-TEOG,
// 2 LGS). A table that cannot be read counts as empty.
SchoolRoad ReadSchoolRoad(db::Database* database, int examKind);

// The step to take next: the first whose need is missing. Lessons are
// needed by KTT exams only. With definitions and no results, the answer
// sheets come first, and reading once the sheets' window has been opened.
RoadStep NextRoadStep(const SchoolRoad& road, int examKind, bool sheetsOpened);

// The caption of a step ("3. Dersler") and its state from the road
// ("3 sınıf, 112 öğrenci", "Ders yok").
QString RoadStepCaption(RoadStep step);
QString RoadStepState(RoadStep step, const SchoolRoad& road, int examKind);

// What reading lacks, if anything: the step that makes it and the question
// that says where it is made and offers to open it there.
struct MissingStep {
    RoadStep step;
    QString question;
};
std::optional<MissingStep> MissingBeforeReading(const SchoolRoad& road, int examKind);
