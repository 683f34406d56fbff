#include "sample/sampleschool.h"

#include "sample/sheetphoto.h"
#include "schooldb/programplaces.h"
#include "schooldb/settingsrow.h"
#include "schooldb/tdm.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace sample {

namespace {

using Row = QList<QPair<QString, QVariant>>;

// Appends a row; the error text of the database, or empty.
QString insert(const QSqlDatabase& db, const QString& table, const Row& row) {
    QStringList names, marks;
    for (const auto& [name, value] : row) {
        names << name;
        marks << QStringLiteral("?");
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')));
    for (const auto& field : row)
        query.addBindValue(field.second);
    if (query.exec())
        return {};
    return table + QStringLiteral(": ") + query.lastError().text();
}

struct Student {
    int number;
    const char* sinif;
    const char* sube;
    const char* ad;
    const char* soyad;
};

const Student students[] = {
    {101, "7", "A", "Ayşe", "Yılmaz"}, {102, "7", "A", "Mehmet", "Demir"}, {103, "7", "A", "Zeynep", "Kaya"},
    {104, "7", "A", "Emre", "Şahin"},  {105, "7", "A", "Elif", "Çelik"},   {106, "7", "A", "Can", "Öztürk"},
    {201, "8", "A", "İrem", "Aydın"},  {202, "8", "A", "Oğuz", "Arslan"},  {203, "8", "A", "Büşra", "Doğan"},
    {204, "8", "A", "Ufuk", "Koç"},    {205, "8", "A", "Gül", "Kurt"},     {206, "8", "A", "Ömer", "Özdemir"},
};

// A key of the given length over the letters, varied without a pattern a
// pupil could guess at once.
QString keyOf(int length, const QString& letters, int seed) {
    QString key;
    for (int i = 0; i < length; ++i)
        key += letters[(i * 7 + seed * 3 + i / 5) % letters.size()];
    return key;
}

// A parent's mobile number for a student: made up, in the form the
// gateways take (without the leading 0).
QString parentPhone(int number) { return QStringLiteral("5550%1").arg(number, 6, 10, QLatin1Char('0')); }

// The settings row, made whole by the one function that makes every new
// one (reading thresholds, grade pictures), with the school's own values.
QString settingsRow(TDM& dm, const QString& sheetFolder) {
    db::Table& ayar = *dm.TAyar;
    if (!editSettingsRow(ayar))
        return ayar.lastError();
    const Row values{{"OKUL", QStringLiteral("Örnek Ortaokulu")},
                     {"OGRETMEN", QStringLiteral("Örnek Öğretmen")},
                     {"ResimKlasoru", sheetFolder}};
    for (const auto& [name, value] : values) {
        if (!ayar.FieldByName(name)->setValue(value)) {
            const QString error = ayar.lastError();
            ayar.Cancel();
            return error;
        }
    }
    return ayar.Post() ? QString() : ayar.lastError();
}

// The school's rows; the sheet folder is the reading windows' camera. The
// SMS account points at the stand-in gateway kalevra-sms-gateway.
QString schoolRows(const QSqlDatabase& db) {
    QStringList errors;
    for (const Student& s : students)
        errors << insert(db, QStringLiteral("Ogrenci"),
                         {{"OgrNo", s.number},
                          {"Sinif", QString::fromUtf8(s.sinif)},
                          {"Sube", QString::fromUtf8(s.sube)},
                          {"Ad", QString::fromUtf8(s.ad)},
                          {"Soyad", QString::fromUtf8(s.soyad)},
                          {"VeliTel", parentPhone(s.number)}});
    errors << insert(db, QStringLiteral("SMSUSER"),
                     {{"GID", QStringLiteral("mutlucell")},
                      {"KAD", QStringLiteral("ornek")},
                      {"SIFRE", QStringLiteral("ornek")},
                      {"BASLIK", QStringLiteral("ORNEK OKUL")},
                      {"SUNUCU", SampleSmsGateway()}});
    errors << insert(db, QStringLiteral("Dersler"), {{"DersAdi", lessonName()}})
           << insert(db, QStringLiteral("Dersler"), {{"DersAdi", QStringLiteral("Türkçe")}});
    errors << insert(db, QStringLiteral("SnvTanim"),
                     {{"Ders", lessonName()},
                      {"SinavKd", kttExamCode()},
                      {"SinavAdi", kttExamName()},
                      {"SinavTar", QDate::currentDate()},
                      {"CevapA", kttKey()},
                      {"MaxPuan", 100},
                      {"DY", 4}});

    const QString abcd = QStringLiteral("ABCD");
    Row sbs{{"Sinif", QStringLiteral("8")},
            {"SinavKd", QStringLiteral("SBS1")},
            {"SinavAdi", QStringLiteral("SBS Deneme 1")},
            {"SinavTar", QDate::currentDate()},
            {"Taban", 100},
            {"DY", 3}};
    const struct {
        const char* key;
        const char* coefficient;
        int questions;
    } sbsLessons[] = {{"TurkceA", "TK", 20}, {"MatA", "MK", 20},   {"FenA", "FK", 20},
                      {"SosA", "SK", 10},    {"ingA", "ingK", 10}, {"DinA", "DinK", 10}};
    int seed = 1;
    for (const auto& lesson : sbsLessons) {
        sbs.append({QString::fromLatin1(lesson.key), keyOf(lesson.questions, abcd, seed++)});
        sbs.append({QString::fromLatin1(lesson.coefficient), 4});
    }
    errors << insert(db, QStringLiteral("SbsSnv"), sbs);
    errors << insert(db, QStringLiteral("LgsSnv"),
                     {{"Sinif", QStringLiteral("8")},
                      {"SinavKd", QStringLiteral("LGS1")},
                      {"SinavAdi", QStringLiteral("LGS Deneme 1")},
                      {"SinavTar", QDate::currentDate()},
                      {"SozA", keyOf(50, abcd, 7)},
                      {"SayA", keyOf(40, abcd, 8)},
                      {"TurSS", 20},
                      {"SosSS", 10},
                      {"DinSS", 10},
                      {"ingSS", 10},
                      {"MatSS", 20},
                      {"FenSS", 20},
                      {"Taban", 100},
                      {"MaxP", 500},
                      {"DY", 3}});
    errors.removeAll(QString());
    return errors.join('\n');
}

// Writes the pictures as kagit-01.jpg, kagit-02.jpg ... with their
// modification times a minute apart, so the folder gives them in order.
QString writeFiles(const QString& folder, const QList<QByteArray>& pictures) {
    if (!QDir().mkpath(folder))
        return QStringLiteral("Klasör oluşturulamadı: ") + QDir::toNativeSeparators(folder);
    const QDateTime first = QDateTime::currentDateTime().addSecs(-60 * (pictures.size() + 1));
    for (int i = 0; i < pictures.size(); ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("kagit-%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pictures[i]) != pictures[i].size() || !file.flush())
            return QStringLiteral("Dosya yazılamadı: ") + QDir::toNativeSeparators(path);
        file.setFileTime(first.addSecs(60 * i), QFileDevice::FileModificationTime);
    }
    return {};
}

QString writeKttSheets(const QString& folder) {
    const SheetPhotographer camera(sheets::SheetChoice::ABCDE);
    if (!camera.ok())
        return camera.errorString();
    QList<QByteArray> pictures;
    for (const KttSheet& sheet : kttSheets()) {
        const QString answers = kttAnswers(sheet);
        const SheetFilling filling{QString::number(sheet.number).rightJustified(4, u'0'),
                                   QStringLiteral("A"),
                                   {answers.left(20), answers.mid(20)}};
        // Most come from a phone or a webcam, the last ones from a scanner.
        pictures << (sheet.scanDpi > 0 ? camera.scan(filling, sheet.scanDpi) : camera.photo(filling));
        if (pictures.last().isEmpty())
            return QStringLiteral("Örnek cevap kağıdı %1 okunabilir çekilemedi.").arg(sheet.number);
    }
    return writeFiles(folder, pictures);
}

// Sheets of class 8 for the SBS-TEOG or LGS window: three students, each
// block filled in its own pattern with a blank now and then.
QString writeClassSheets(const QString& folder, sheets::SheetChoice choice) {
    const SheetPhotographer camera(choice);
    if (!camera.ok())
        return camera.errorString();
    QList<QByteArray> pictures;
    for (int number : {201, 202, 203}) {
        SheetFilling filling{QString::number(number).rightJustified(4, u'0'), QStringLiteral("A"), {}};
        for (int b = 0; b < camera.sheet().blocks.size(); ++b) {
            QString answers = keyOf(camera.sheet().blocks[b].rows, camera.sheet().letters, number + b);
            for (int row = number % 7; row < answers.size(); row += 7)
                answers[row] = u' ';
            filling.blocks << answers;
        }
        pictures << camera.photo(filling);
        if (pictures.last().isEmpty())
            return QStringLiteral("Örnek cevap kağıdı %1 okunabilir çekilemedi.").arg(number);
    }
    return writeFiles(folder, pictures);
}

} // namespace

const QList<KttSheet>& kttSheets() {
    static const QList<KttSheet> sheets = {
        {101, 40, 0}, {102, 30, 6}, {103, 25, 10}, {301, 35, 0}, {104, 36, 4, 200}, {105, 18, 12, 300},
    };
    return sheets;
}

QString lessonName() { return QStringLiteral("Matematik"); }

QString kttExamCode() { return QStringLiteral("MAT1"); }

QString kttExamName() { return QStringLiteral("1. Yazılı"); }

QString kttClass() { return QStringLiteral("7"); }

QString kttBranch() { return QStringLiteral("A"); }

QString kttKey() { return keyOf(40, QStringLiteral("ABCDE"), 0); }

QString kttAnswers(const KttSheet& sheet) {
    const QString key = kttKey();
    const QString letters = QStringLiteral("ABCDE");
    QString answers;
    for (int i = 0; i < key.size(); ++i) {
        if (i < sheet.right)
            answers += key[i];
        else if (i < sheet.right + sheet.wrong)
            answers += letters[(letters.indexOf(key[i]) + 1) % letters.size()];
        else
            answers += u' ';
    }
    return answers;
}

QString sheetFolder(const QString& programFolder) {
    return QDir(ProgramPlacesFor(programFolder).writableFolder).filePath(QStringLiteral("Örnek Cevap Kağıtları"));
}

QString makeSampleSchool(const QString& givenFolder) {
    // The reading folder is stored in the database: a relative one would
    // name another place as soon as the program starts elsewhere.
    const QString programFolder = QDir(givenFolder).absolutePath();
    const QString dataFolder = ProgramPlacesFor(programFolder).dataFolder;
    if (QFileInfo::exists(dataFolder))
        return QStringLiteral("Bu program klasöründe zaten bir veritabanı var: ") +
               QDir::toNativeSeparators(dataFolder);
    const QString folder = sheetFolder(programFolder);
    // The SBS-TEOG and LGS sheets lie in subfolders, which the KTT window
    // leaves alone; the teacher chooses them with "Resim Klasörü…".
    for (const QString& error :
         {writeKttSheets(folder),
          writeClassSheets(QDir(folder).filePath(QStringLiteral("SBS-TEOG")), sheets::SheetChoice::SBS),
          writeClassSheets(QDir(folder).filePath(QStringLiteral("LGS")), sheets::SheetChoice::LGS)})
        if (!error.isEmpty())
            return error;
    TDM dm(programFolder);
    if (!dm.lastError().isEmpty())
        return dm.lastError();
    if (const QString error = settingsRow(dm, folder); !error.isEmpty())
        return error;
    return schoolRows(dm.Data->connection());
}

QString SampleSmsGateway() { return QStringLiteral("127.0.0.1:8025"); }

} // namespace sample
