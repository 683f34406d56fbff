#pragma once

#include <QList>
#include <QString>

// A sample school to try the program on without a class of its own: two
// classes of students, a KTT exam with its key, an SBS-TEOG exam and an LGS
// exam, and a folder of filled KTT answer sheets photographed as a camera
// or a scanner sees them, already chosen as the reading windows' camera,
// with the SBS-TEOG and LGS sheets of class 8 in its subfolders "SBS-TEOG"
// and "LGS".
namespace sample {

// One KTT sheet of the sample folder: the number marked, how many of the
// forty questions were answered right and wrong (the rest are blank), and
// the resolution of a scanned sheet (0 for a photo).
struct KttSheet {
    int number;
    int right;
    int wrong;
    int scanDpi = 0;
};

// In the order the folder gives them; one number belongs to no student.
const QList<KttSheet>& kttSheets();

QString lessonName();
QString kttExamCode();
QString kttExamName();
// The class and branch whose students sit the KTT exam.
QString kttClass();
QString kttBranch();
// The forty answers of booklet A.
QString kttKey();
// A student's forty answers: right ones first, then wrong ones, then blanks.
QString kttAnswers(const KttSheet& sheet);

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
