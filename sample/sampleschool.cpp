#include "sample/sampleschool.h"

#include "platform/text/turkish.h"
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

#include <algorithm>
#include <iterator>
#include <tuple>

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

// A small generator of its own, so that the sample is the same on every
// machine and every run.
class Dice {
public:
    explicit Dice(quint32 seed) : m_state(seed * 2654435761u + 0x9e3779b9u) {}
    quint32 next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // In [0, 1).
    double unit() { return next() / 4294967296.0; }
    int below(qsizetype n) { return int(next() % quint32(n)); }

private:
    quint32 m_state;
};

const char* const firstNames[] = {
    "Ayşe",  "Mehmet", "Zeynep", "Emre",  "Elif",  "Can",     "İrem",   "Oğuz",    "Büşra", "Ufuk",  "Gül",   "Ömer",
    "Yusuf", "Eda",    "Burak",  "Şeyma", "Kerem", "Çağla",   "İsmail", "Merve",   "Hakan", "Sude",  "Tuğba", "Arda",
    "Esra",  "Murat",  "Selin",  "Berk",  "Damla", "Hüseyin", "Nehir",  "Batuhan", "Özge",  "Yiğit", "Ecrin", "Furkan",
    "Işıl",  "Kaan",   "Defne",  "Eren",  "Ceren", "Doğukan", "Irmak",  "Alperen", "Melis", "Umut",
};

const char* const surnames[] = {
    "Yılmaz", "Demir",   "Kaya",  "Şahin",   "Çelik", "Öztürk", "Aydın",   "Arslan", "Doğan",  "Koç",
    "Kurt",   "Özdemir", "Kılıç", "Aslan",   "Çetin", "Yıldız", "Erdoğan", "Güneş",  "Işıklı", "Polat",
    "Karaca", "Özkan",   "Bulut", "Türkmen", "Uçar",  "Akgül",  "Şimşek",  "Tekin",  "Kaplan", "Ünal",
};

struct Student {
    int number;
    QString sinif;
    QString ad;
    QString soyad;
};

// Class 7-A (101 onwards) and class 8-A (201 onwards), named as the student
// window stores typed names: upper-cased by the Turkish rule.
const QList<Student>& students() {
    static const QList<Student> list = [] {
        QList<Student> all;
        std::size_t name = 0;
        for (const auto& [sinif, first, count] : {std::tuple{"7", 101, 24}, std::tuple{"8", 201, 22}}) {
            for (int i = 0; i < count; ++i, ++name)
                all.append({first + i, QString::fromLatin1(sinif),
                            text::turkishUpper(QString::fromUtf8(firstNames[name % std::size(firstNames)])),
                            text::turkishUpper(QString::fromUtf8(surnames[name * 7 % std::size(surnames)]))});
        }
        return all;
    }();
    return list;
}

// The numbers of the students of a class who sat its exam: one is absent.
QList<int> sittersOf(const QString& sinif, int absent) {
    QList<int> numbers;
    for (const Student& s : students())
        if (s.sinif == sinif && s.number != absent)
            numbers << s.number;
    return numbers;
}

// How well each pupil does, from about a quarter to almost all of the
// questions, in an order that has nothing to do with the numbers.
QList<double> abilities(qsizetype count, Dice& dice) {
    QList<double> spread;
    for (qsizetype i = 0; i < count; ++i)
        spread << 0.28 + 0.67 * double(i) / double(std::max<qsizetype>(1, count - 1)) + 0.04 * (dice.unit() - 0.5);
    for (qsizetype i = count - 1; i > 0; --i)
        spread.swapItemsAt(i, dice.below(i + 1));
    return spread;
}

// How much harder than its place suggests each question is for the whole
// class.
QList<double> hardnessOf(qsizetype questions, Dice& dice) {
    QList<double> hardness;
    for (qsizetype q = 0; q < questions; ++q)
        hardness << 0.8 + 0.4 * dice.unit();
    return hardness;
}

// A pupil's answers to one lesson's questions: the later questions are
// harder; what is not right is a wrong letter or, about a third of the
// time, left blank.
QString answersTo(const QString& key, const QString& letters, double ability, const QList<double>& hardness,
                  Dice& dice) {
    QString answers;
    for (qsizetype q = 0; q < key.size(); ++q) {
        const double late = key.size() > 1 ? double(q) / double(key.size() - 1) : 0;
        const double right = std::clamp(ability * (1.2 - 0.45 * late) / hardness.value(q, 1.0), 0.03, 0.98);
        if (dice.unit() < right)
            answers += key[q];
        else if (dice.unit() < 0.35)
            answers += u' ';
        else
            answers += letters[(letters.indexOf(key[q]) + 1 + dice.below(letters.size() - 1)) % letters.size()];
    }
    return answers;
}

// A session of several lessons, each answered with a lesson ability near
// the pupil's own.
QString sessionAnswers(const QString& key, const QList<int>& lessons, double ability, const QList<double>& hardness,
                       Dice& dice) {
    QString answers;
    qsizetype at = 0;
    for (const int questions : lessons) {
        const double own = std::clamp(ability + 0.16 * (dice.unit() - 0.5), 0.15, 0.97);
        answers += answersTo(key.mid(at, questions), QStringLiteral("ABCD"), own, hardness.mid(at, questions), dice);
        at += questions;
    }
    return answers;
}

// Up to `count` answered places of the answers, for light marks.
QList<int> answeredPlaces(const QString& answers, int count, Dice& dice) {
    QList<int> places;
    for (int tries = 0; places.size() < count && tries < 100; ++tries) {
        const int at = dice.below(answers.size());
        if (answers[at] != u' ' && !places.contains(at))
            places << at;
    }
    std::sort(places.begin(), places.end());
    return places;
}

// Answers cut into the blocks of a sheet, `rows` each; the light marks
// placed in them.
SheetFilling fillingOf(int number, const QString& answers, const QList<int>& rows, const QList<int>& faint) {
    SheetFilling filling{QString::number(number).rightJustified(4, u'0'), QStringLiteral("A"), {}, {}};
    qsizetype at = 0;
    for (qsizetype b = 0; b < rows.size(); ++b) {
        filling.blocks << answers.mid(at, rows[b]).leftJustified(rows[b], u' ');
        for (const int place : faint)
            if (place >= at && place < at + rows[b])
                filling.faint << QPoint(int(b), int(place - at));
        at += rows[b];
    }
    return filling;
}

// A key of the given length over the letters, without a pattern a pupil
// could guess.
QString keyOf(int length, const QString& letters, int seed) {
    Dice dice(quint32(100 + seed));
    QString key;
    for (int i = 0; i < length; ++i)
        key += letters[dice.below(letters.size())];
    return key;
}

// The lessons of the SBS-TEOG exam: key field, coefficient field, questions.
// The SBS sheet carries the first five, one block each.
struct SbsLesson {
    const char* key;
    const char* coefficient;
    int questions;
};
const SbsLesson sbsLessons[] = {{"TurkceA", "TK", 20}, {"MatA", "MK", 20},   {"FenA", "FK", 20},
                                {"SosA", "SK", 10},    {"ingA", "ingK", 10}, {"DinA", "DinK", 10}};
constexpr int sbsSheetLessons = 5;
constexpr int sbsBlockRows = 25;

QString sbsKey(int lesson) { return keyOf(sbsLessons[lesson].questions, QStringLiteral("ABCD"), lesson + 1); }

// The LGS sessions: verbal Türkçe 20, Sosyal 10, Din 10, İngilizce 10 over
// two blocks of 25; numerical Matematik 20, Fen 20 over blocks of 25 and 15.
const QList<int> lgsVerbalLessons{20, 10, 10, 10};
const QList<int> lgsNumericalLessons{20, 20};
QString lgsVerbalKey() { return keyOf(50, QStringLiteral("ABCD"), 7); }
QString lgsNumericalKey() { return keyOf(40, QStringLiteral("ABCD"), 8); }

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
    for (const Student& s : students())
        errors << insert(db, QStringLiteral("Ogrenci"),
                         {{"OgrNo", s.number},
                          {"Sinif", s.sinif},
                          {"Sube", QStringLiteral("A")},
                          {"Ad", s.ad},
                          {"Soyad", s.soyad},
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

    Row sbs{{"Sinif", QStringLiteral("8")},
            {"SinavKd", QStringLiteral("SBS1")},
            {"SinavAdi", QStringLiteral("SBS Deneme 1")},
            {"SinavTar", QDate::currentDate()},
            {"Taban", 100},
            {"DY", 3}};
    for (int l = 0; l < int(std::size(sbsLessons)); ++l) {
        sbs.append({QString::fromLatin1(sbsLessons[l].key), sbsKey(l)});
        sbs.append({QString::fromLatin1(sbsLessons[l].coefficient), 4});
    }
    errors << insert(db, QStringLiteral("SbsSnv"), sbs);
    errors << insert(db, QStringLiteral("LgsSnv"),
                     {{"Sinif", QStringLiteral("8")},
                      {"SinavKd", QStringLiteral("LGS1")},
                      {"SinavAdi", QStringLiteral("LGS Deneme 1")},
                      {"SinavTar", QDate::currentDate()},
                      {"SozA", lgsVerbalKey()},
                      {"SayA", lgsNumericalKey()},
                      {"TurSS", lgsVerbalLessons[0]},
                      {"SosSS", lgsVerbalLessons[1]},
                      {"DinSS", lgsVerbalLessons[2]},
                      {"ingSS", lgsVerbalLessons[3]},
                      {"MatSS", lgsNumericalLessons[0]},
                      {"FenSS", lgsNumericalLessons[1]},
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

// A photo (or scan) of a filling; a light mark that no pose reads as
// doubtful is drawn whole rather than losing the sheet.
QByteArray pictureOf(const SheetPhotographer& camera, SheetFilling filling, int scanDpi) {
    const auto take = [&] { return scanDpi > 0 ? camera.scan(filling, scanDpi) : camera.photo(filling); };
    QByteArray picture = take();
    if (picture.isEmpty() && !filling.faint.isEmpty()) {
        filling.faint.clear();
        picture = take();
    }
    return picture;
}

// The pictures of the three folders, or the reason one could not be made.
struct Pictures {
    QString error;
    QList<QByteArray> ktt, sbs, lgs;
};

QString photograph(sheets::SheetChoice choice, const QList<SheetFilling>& fillings, const QList<int>& scanDpis,
                   QList<QByteArray>& pictures) {
    const SheetPhotographer camera(choice);
    if (!camera.ok())
        return camera.errorString();
    for (qsizetype i = 0; i < fillings.size(); ++i) {
        pictures << pictureOf(camera, fillings[i], scanDpis.value(i));
        if (pictures.last().isEmpty())
            return QStringLiteral("Örnek cevap kağıdı %1 okunabilir çekilemedi.").arg(fillings[i].number.trimmed());
    }
    return {};
}

// Photographing some seventy sheets takes seconds: a program that makes
// several sample schools (the tests do) takes them once.
const Pictures& pictures() {
    static const Pictures taken = [] {
        Pictures p;
        QList<SheetFilling> ktt;
        QList<int> kttDpis;
        for (const KttSheet& sheet : kttSheets()) {
            ktt << kttFilling(sheet);
            kttDpis << sheet.scanDpi;
        }
        for (const QString& error : {photograph(sheets::SheetChoice::ABCDE, ktt, kttDpis, p.ktt),
                                     photograph(sheets::SheetChoice::SBS, sbsSheets(), {}, p.sbs),
                                     photograph(sheets::SheetChoice::LGS, lgsSheets(), {}, p.lgs)}) {
            if (!error.isEmpty()) {
                p.error = error;
                break;
            }
        }
        return p;
    }();
    return taken;
}

} // namespace

const QList<KttSheet>& kttSheets() {
    static const QList<KttSheet> sheets = [] {
        Dice dice(7);
        const QList<int> sitters = sittersOf(kttClass(), 117);
        const QList<double> ability = abilities(sitters.size(), dice);
        const QList<double> hardness = hardnessOf(40, dice);
        QList<KttSheet> list;
        for (qsizetype i = 0; i < sitters.size(); ++i) {
            const QString answers = answersTo(kttKey(), QStringLiteral("ABCDE"), ability[i], hardness, dice);
            // A few pupils hesitated over an answer or two.
            const int light = i % 8 == 2 ? 1 + int(i % 3 == 0) : 0;
            list.append({sitters[i], answers, answeredPlaces(answers, light, dice)});
        }
        // A sheet of a pupil of another school's numbers, fourth in the pile.
        list.insert(3, {301, answersTo(kttKey(), QStringLiteral("ABCDE"), 0.7, hardness, dice), {}});
        // The last two come from a scanner.
        list[list.size() - 2].scanDpi = 200;
        list.last().scanDpi = 300;
        return list;
    }();
    return sheets;
}

SheetFilling kttFilling(const KttSheet& sheet) { return fillingOf(sheet.number, sheet.answers, {20, 20}, sheet.faint); }

const QList<SheetFilling>& sbsSheets() {
    static const QList<SheetFilling> sheets = [] {
        Dice dice(8);
        const QList<int> sitters = sittersOf(QStringLiteral("8"), 214);
        const QList<double> ability = abilities(sitters.size(), dice);
        QString key;
        QList<int> lessons, rows;
        for (int l = 0; l < sbsSheetLessons; ++l) {
            key += sbsKey(l);
            lessons << sbsLessons[l].questions;
        }
        const QList<double> hardness = hardnessOf(key.size(), dice);
        QList<SheetFilling> list;
        for (qsizetype i = 0; i < sitters.size(); ++i) {
            const QString answers = sessionAnswers(key, lessons, ability[i], hardness, dice);
            // Each lesson fills the top of its own block of 25 rows.
            QString blocks;
            qsizetype at = 0;
            for (const int questions : lessons) {
                blocks += answers.mid(at, questions).leftJustified(sbsBlockRows, u' ');
                at += questions;
            }
            list << fillingOf(sitters[i], blocks, QList<int>(sbsSheetLessons, sbsBlockRows),
                              i % 9 == 4 ? answeredPlaces(blocks, 1, dice) : QList<int>());
        }
        return list;
    }();
    return sheets;
}

const QList<SheetFilling>& lgsSheets() {
    static const QList<SheetFilling> sheets = [] {
        Dice dice(9);
        const QList<int> sitters = sittersOf(QStringLiteral("8"), 209);
        const QList<double> ability = abilities(sitters.size(), dice);
        const QList<double> verbalHardness = hardnessOf(50, dice);
        const QList<double> numericalHardness = hardnessOf(40, dice);
        QList<SheetFilling> list;
        for (qsizetype i = 0; i < sitters.size(); ++i) {
            const QString answers =
                sessionAnswers(lgsVerbalKey(), lgsVerbalLessons, ability[i], verbalHardness, dice) +
                sessionAnswers(lgsNumericalKey(), lgsNumericalLessons, ability[i], numericalHardness, dice);
            list << fillingOf(sitters[i], answers, {25, 25, 25, 15},
                              i % 9 == 6 ? answeredPlaces(answers, 1, dice) : QList<int>());
        }
        return list;
    }();
    return sheets;
}

QString lessonName() { return QStringLiteral("Matematik"); }

QString kttExamCode() { return QStringLiteral("MAT1"); }

QString kttExamName() { return QStringLiteral("1. Yazılı"); }

QString kttClass() { return QStringLiteral("7"); }

QString kttBranch() { return QStringLiteral("A"); }

QString kttKey() { return keyOf(40, QStringLiteral("ABCDE"), 0); }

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
    const Pictures& taken = pictures();
    if (!taken.error.isEmpty())
        return taken.error;
    const QString folder = sheetFolder(programFolder);
    // The SBS-TEOG and LGS sheets lie in subfolders, which the KTT window
    // leaves alone; the teacher chooses them with "Resim Klasörü…".
    for (const QString& error :
         {writeFiles(folder, taken.ktt), writeFiles(QDir(folder).filePath(QStringLiteral("SBS-TEOG")), taken.sbs),
          writeFiles(QDir(folder).filePath(QStringLiteral("LGS")), taken.lgs)})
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
