#pragma once

#include "sample/sheetphoto.h"

#include <QList>
#include <QString>

// A sample school to try the program on without a class of its own: two
// classes of over twenty students, a KTT exam with its key, an SBS-TEOG
// exam and an LGS exam, and a folder of filled KTT answer sheets
// photographed as a camera or a scanner sees them, already chosen as the
// reading windows' camera, with the SBS-TEOG and LGS sheets of class 8 in
// its subfolders "SBS-TEOG" and "LGS". The answers look like a class's: a
// spread of scores, lessons that go together for each pupil, blanks, and a
// few light marks.
namespace sample {

// One KTT sheet of the sample folder: the number marked, the forty answers
// (a space for a blank), the questions (from 0) marked only lightly, which
// the reader flags as doubtful, and the resolution of a scanned sheet (0 for
// a photo). A light mark that no pose of the camera reads as doubtful is
// drawn whole.
struct KttSheet {
    int number;
    QString answers;
    QList<int> faint;
    int scanDpi = 0;
};

// In the order the folder gives them: nearly every student of class 7-A
// (one is absent), and one number that belongs to no student.
const QList<KttSheet>& kttSheets();
// What the pupil marked on a KTT sheet, booklet A.
SheetFilling kttFilling(const KttSheet& sheet);
// The SBS-TEOG and LGS sheets of class 8-A, in the order of their folders:
// nearly every student (one is absent).
const QList<SheetFilling>& sbsSheets();
const QList<SheetFilling>& lgsSheets();

QString lessonName();
QString kttExamCode();
QString kttExamName();
// The class and branch whose students sit the KTT exam.
QString kttClass();
QString kttBranch();
// The forty answers of booklet A.
QString kttKey();

// The folder of sheet photos under a program folder.
QString sheetFolder(const QString& programFolder);

// Creates the sample school in a program folder that holds no database yet
// (a relative folder is taken from the current one; the folder of sheets the
// database names is absolute). Every student has a parent's phone, and the
// SMS account points at SampleSmsGateway(). Returns an empty text, or the
// Turkish reason it could not.
QString makeSampleSchool(const QString& programFolder);

// Where kalevra-sms-gateway listens by default: the sample's SMS account
// sends there.
QString SampleSmsGateway();

} // namespace sample
