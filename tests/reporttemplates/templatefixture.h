/*
 * Lets a test build a built-in report template by kind flag against fixed in-memory tables, then
 * read back the prepared pages. A Datasets object owns every table together with the registrations
 * that point at them, so it has to stay alive while a report prepared against it is built and
 * read. shape gives the Sorgu, SinavKarsilartir or Frekans table the columns of one kind and
 * appends generated rows, while add appends hand-written rows by field name. run fills a Report's
 * content from the template and prepares it, and items and allLines search the prepared result.
 */
#pragma once
// In-memory report datasets shaped like the report windows' SQL output and
// the data module's tables, registered under the user names the built-in
// templates read.

#include "platform/report/report.h"
#include "platform/report/report_dataset.h"
#include "reports/templates/builtintemplates.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QImage>
#include <QVariantMap>

#include <memory>

namespace fixture {

// Column list of the KTT result select, thirty names in select order; add and shape lay row values
// out by this order, so a value's position follows its name here.
inline QStringList kttResultFields() {
    return {"REF",    "SinavKd", "SinavAd", "SinavTar", "Ders",    "OgrRef", "OgrNo",  "TcKimlik", "Ad",      "Soyad",
            "Sinif",  "Sube",    "Tel1",    "CepTel",   "VeliTel", "Adres1", "Adres2", "Adres3",   "KT",      "Cevap",
            "DCevap", "Kontrol", "SS",      "D",        "Y",       "N",      "Puan",   "Yuzde",    "SnfSira", "SnfOrt"};
}

inline QStringList sbsResultFields() {
    QStringList f = {"Ref",  "SinavKd", "Sinavadi", "SinavTar", "Sinif",
                     "Sube", "OgrNo",   "Tckimlik", "OgrAd",    "OgrSoyad"};
    // The outer loop runs over the measure, so the columns come grouped by it: TSS, MSS, FSS, SSS,
    // ingSS, TopSS, then TD, MD and so on through TopY.
    for (const char* suffix : {"SS", "D", "Y"})
        for (const char* p : {"T", "M", "F", "S", "ing", "Top"})
            f << QString(p) + suffix;
    for (const char* p : {"T", "M", "F", "S", "ing", "Top"})
        f << QString(p) + "N";
    f << "KT";
    // Answer and result columns exist for five prefixes only, with no Top variant, so this adds
    // fifteen names, TCevap through ingSonuc.
    for (const char* suffix : {"Cevap", "DCevap", "Sonuc"})
        for (const char* p : {"T", "M", "F", "S", "ing"})
            f << QString(p) + suffix;
    f << "SBSPuan"
      << "OklSira"
      << "SubeSira"
      << "GnlSira"
      << "ilSira"
      << "ilceSira";
    f << "TYuzde"
      << "MYuzde"
      << "Fyuzde"
      << "SYuzde"
      << "ingYuzde"
      << "TopYuzde";
    f << "DinSS"
      << "DinD"
      << "DinY"
      << "DinN"
      << "DinCevap"
      << "DinDCevap"
      << "DinSonuc"
      << "DinYuzde";
    f << "TP"
      << "MP"
      << "FP"
      << "SP"
      << "ingP"
      << "DinP";
    // Seventy-six names in all: ten identity columns, twenty-four score columns, KT, fifteen
    // answer columns and twenty-six further columns.
    return f;
}

inline QStringList lgsResultFields() {
    QStringList f = {"Ref",  "SinavKd", "Sinavadi", "SinavTar", "Sinif",
                     "Sube", "OgrNo",   "Tckimlik", "OgrAd",    "OgrSoyad"};
    // Here the prefix loop is outer, so each part's five measures stay together: SozSS, SozD,
    // SozY, SozN, SozP, then SaySS and the rest.
    for (const char* p : {"Soz", "Say"})
        for (const char* suffix : {"SS", "D", "Y", "N", "P"})
            f << QString(p) + suffix;
    // These columns carry no P measure; seven prefixes times four measures give twenty-eight
    // names.
    for (const char* p : {"Tur", "Sos", "Din", "ing", "Mat", "Fen", "Top"})
        for (const char* suffix : {"SS", "D", "Y", "N"})
            f << QString(p) + suffix;
    f << "KT"
      << "SozCevap"
      << "SayCevap"
      << "SozDCevap"
      << "SayDCevap"
      << "SozSonuc"
      << "SaySonuc";
    f << "LgsPuan"
      << "OklSira"
      << "SubeSira"
      << "GnlSira"
      << "ilSira"
      << "ilceSira";
    f << "SozYuzde"
      << "SayYuzde"
      << "TopYuzde";
    // Sixty-four names: ten identity columns, ten part columns, twenty-eight prefix columns, seven
    // answer columns, six rank columns and three percent columns.
    return f;
}

// The select of the detail reports: one lesson's columns under common names.
inline QStringList detailFields(const QString& score) {
    // Thirteen fixed columns and then the score column the caller names; shape passes SbsPuan for
    // SBSDETAY and LgsPuan for LgsDETAY.
    return {"SinavKD", "Sinavadi", "OgrNo", "Ad", "Soyad", "KT",   "Cevap",
            "DCevap",  "D",        "Y",     "N",  "Yuzde", "TopN", score};
}

inline QStringList frequencyFields() {
    // Fixed columns of the Frekans table; shape keeps them and only appends rows when the flag
    // names no other kind.
    return {"Ref",     "KT",      "SoruNo",  "DogruCevap", "DogruToplam", "YanlisToplam", "AToplam",
            "BToplam", "Ctoplam", "DToplam", "EToplam",    "Toplam",      "BosToplam"};
}

// The column names of a comparison select: grouping columns by name,
// Avg(X) without an alias as "Average Of X", aliased columns by alias.
inline QStringList selectColumns(const QString& list) {
    QStringList out;
    // Splitting is on every comma, so each column expression must itself hold none; trimming lets
    // the literals carry spaces around the commas.
    for (QString c : list.split(',')) {
        c = c.trimmed();
        const QRegularExpression aggregate("^(Avg|Count)\\(([^)]*)\\)\\s*(as\\s+)?(\\w*)$",
                                           QRegularExpression::CaseInsensitiveOption);
        // Traced: Sinavkd does not match and stays as written; Avg(TSS) has an empty fourth group
        // and becomes Average Of TSS; Avg(SbsPuan)Puan yields Puan; Count(*)as SnvSay matches the
        // optional as and yields SnvSay. The pattern is anchored at both ends and ignores case.
        const auto m = aggregate.match(c);
        if (!m.hasMatch())
            out << c;
        else if (!m.captured(4).isEmpty())
            out << m.captured(4);
        else
            out << "Average Of " + m.captured(2);
    }
    return out;
}

inline QStringList sbsClassCompareFields() {
    // Five grouping columns, every unaliased average named Average Of X, then Puan and SnvSay from
    // the two aliased aggregates.
    return selectColumns(
        "Sinavkd,Sinif,Sube,SinavTar,SinavAdi,Avg(TSS),Avg(TD),Avg(TY),Avg(TN),Avg(MSS),Avg(MD),Avg(MY),Avg(MN),"
        "Avg(FSS),Avg(FD),Avg(FY),Avg(FN),Avg(SSS),Avg(SD),Avg(SY),Avg(SN),Avg(ingSS),Avg(ingD),Avg(ingY),"
        "Avg(ingN),Avg(DinSS),Avg(DinD),Avg(DinY),Avg(DinN),Avg(TopSS),Avg(TopD),Avg(TopY),Avg(TopN),Avg(TP),"
        "Avg(MP),Avg(FP),Avg(SP),Avg(ingP),Avg(DinP),Avg(SbsPuan)Puan,Count(*)as SnvSay");
}

inline QStringList lgsClassCompareFields() {
    return selectColumns(
        "Sinavkd,Sinif,Sube,SinavTar,SinavAdi,Avg(SozSS),Avg(SozD),Avg(SozY),Avg(SozN),Avg(SaySS),Avg(SayD),"
        "Avg(SayY),Avg(SayN),Avg(TopSS),Avg(TopD),Avg(TopY),Avg(TopN),Avg(SozP),Avg(SayP),Avg(LgsPuan)Puan,"
        "Count(*)as SnvSay");
}

inline QStringList sbsExamCompareFields() {
    // Unlike the class comparison, this select has neither Sinif and Sube nor a Count column, so
    // no SnvSay appears.
    return selectColumns(
        "Sinavkd,SinavTar,SinavAdi,Avg(TSS),Avg(TD),Avg(TY),Avg(TN),Avg(MSS),Avg(MD),Avg(MY),Avg(MN),Avg(FSS),"
        "Avg(FD),Avg(FY),Avg(FN),Avg(SSS),Avg(SD),Avg(SY),Avg(SN),Avg(ingSS),Avg(ingD),Avg(ingY),Avg(ingN),"
        "Avg(TopSS),Avg(TopD),Avg(TopY),Avg(TopN),Avg(SbsPuan)Puan");
}

inline QStringList lgsExamCompareFields() {
    return selectColumns(
        "Sinavkd,SinavTar,SinavAdi,Avg(SozSS),Avg(SozD),Avg(SozY),Avg(SozN),Avg(SaySS),Avg(SayD),Avg(SayY),"
        "Avg(SayN),Avg(TopSS),Avg(TopD),Avg(TopY),Avg(TopN),Avg(LgsPuan)Puan");
}

inline QStringList kttCompareFields() {
    // Every aggregate here is aliased, so no Average Of name appears among the KTT comparison
    // columns.
    return selectColumns("Sinavkd,SinavTar,SinavAd,Ders,Avg(SS)SoruSay,Avg(D)Dogru,Avg(Y)Yanlis,Avg(N)Net,"
                         "Avg(Puan)Puan");
}

// A row in field order; fields the map does not name stay empty.
inline void add(report::MemoryDataset& ds, const QVariantMap& values) {
    // For each field the whole map is scanned with a case-insensitive compare. When two keys
    // differ only in case, the one the sorted map yields last wins. Keys naming no field are
    // dropped; for example, student() in the tests passes Sinif, which the detail select lacks.
    QVariantList row;
    for (const QString& f : ds.fieldNames()) {
        QVariant v;
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().compare(f, Qt::CaseInsensitive) == 0)
                v = it.value();
        row << v;
    }
    ds.appendRow(row);
}

inline QByteArray jpeg(const QColor& color) {
    // A 40 by 50 image of one colour, encoded in memory as JPEG; the Datasets constructor gives
    // the logo and each student photo a different colour.
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Every report dataset a built-in template reads, with "Sorgu",
// "SinavKarsilartir" and "Frekans" left for the test to fill.
struct Datasets {
    // sorgu and compare start without columns; shape gives them the columns of a kind before rows
    // are added.
    report::MemoryDataset sorgu;
    report::MemoryDataset compare;
    report::MemoryDataset frekans{frequencyFields()};
    report::MemoryDataset ayar{{"OKUL", "OGRETMEN", "Sinif", "Sube", "Sehir", "ilce", "Logo"}};
    report::MemoryDataset students{{"OgrNo", "Ad", "Soyad", "REF", "Sinif", "Sube", "Tel1", "CepTel", "VeliAdi",
                                    "VeliTel", "Adres1", "Adres2", "Adres3", "RESIMJPG", "TCkimlik"}};
    report::MemoryDataset kttExams{{"SinavKd", "SinavAdi", "REF", "SinavTar", "Ders", "CevapA", "CevapB", "CevapC",
                                    "CevapD", "MaxPuan", "DY", "OptikForm", "OptikFormS"}};
    report::MemoryDataset sbsExams{{"SinavKd", "SinavAdi", "SinavTar", "REF",   "TurkceA", "MatA",  "MatB", "FenA",
                                    "FenB",    "SosA",     "SosB",     "ingA",  "ingB",    "Taban", "TK",   "MK",
                                    "SK",      "FK",       "ingK",     "Sinif", "TurkceB", "DY"}};
    // Copies sbsExams's columns, which works because sbsExams is declared earlier and so is
    // constructed first; reordering these members would read a dataset not yet built.
    report::MemoryDataset lgsExams{sbsExams.fieldNames()};

    // Declared after the tables, so the registrations are destroyed first and never outlive the
    // datasets they point at. The unique_ptr vector also makes Datasets non-copyable, which keeps
    // the registered addresses tied to this object.
    std::vector<std::unique_ptr<report::DatasetRegistration>> registrations;

    Datasets() {
        add(ayar, {{"OKUL", "Atatürk İlköğretim Okulu"}, {"Logo", jpeg(Qt::green)}});
        // Student numbers 101 and 102 equal sampleValue's OgrNo for rows 0 and 1, so the photo
        // handler can locate them for generated result rows; row 2 gives 103, which finds no
        // student.
        add(students, {{"OgrNo", 101},
                       {"Ad", "Ali"},
                       {"Soyad", "Kaya"},
                       {"Sinif", "8"},
                       {"Sube", "A"},
                       {"RESIMJPG", jpeg(Qt::red)}});
        add(students, {{"OgrNo", 102},
                       {"Ad", "Ayşe"},
                       {"Soyad", "Çelik"},
                       {"Sinif", "8"},
                       {"Sube", "B"},
                       {"RESIMJPG", jpeg(Qt::blue)}});
        add(kttExams,
            {{"SinavKd", "K1"}, {"SinavAdi", "Ünite Testi"}, {"SinavTar", QDate(2026, 11, 20)}, {"Ders", "Türkçe"}});
        add(sbsExams,
            {{"SinavKd", "D1"}, {"SinavAdi", "Deneme Sınavı"}, {"SinavTar", QDate(2026, 12, 1)}, {"Sinif", "8"}});
        add(lgsExams,
            {{"SinavKd", "L1"}, {"SinavAdi", "LGS Denemesi"}, {"SinavTar", QDate(2026, 12, 5)}, {"Sinif", "8"}});
        reg("Sorgu", &sorgu);
        reg("SinavKarsilartir", &compare);
        reg("Frekans", &frekans);
        reg("ayar", &ayar);
        reg("Ogrenci Bilgileri", &students);
        reg("Sınav Tanımları", &kttExams);
        reg("SBS Sınav Tanımları", &sbsExams);
        reg("Lgs Sınav Tanımları", &lgsExams);
    }

    void reg(const char* name, report::MemoryDataset* ds) {
        // fromUtf8 keeps the non-ASCII letters of names such as Sınav Tanımları intact.
        registrations.push_back(std::make_unique<report::DatasetRegistration>(QString::fromUtf8(name), ds));
    }

    // What the report module's photo handler does: before "Picture1" prints,
    // the student table moves to the student of the printed result row.
    void bindPhotoHandler(report::Report& r) {
        // The lambda captures this, so the Datasets must outlive every prepare of r. Numbers are
        // compared as strings, so an int 101 in Sorgu matches a stored 101 of another type; the
        // scan stops on the first match and leaves the student table on that row.
        r.setBeforePrint([this](report::ReportObject& sender) {
            if (sender.name != QLatin1String("Picture1"))
                return;
            const QVariant number = sorgu.value("OgrNo");
            const int before = students.position();
            for (int i = 0; i < students.rowCount(); ++i) {
                students.setPosition(i);
                if (students.value("OgrNo").toString() == number.toString())
                    return;
            }
            // A failed locate leaves the table where it stood.
            students.setPosition(before);
        });
    }
};

// A plausible value for any result column, by its name.
inline QVariant sampleValue(const QString& field, int row) {
    // Lower-casing first lets SinavKD and SinavKd hit the same entry. Checks run in order, so any
    // name ending in cevap or sonuc gets an answer string before the text table is consulted; the
    // string cycles with row % 3, so row 4 gets the second one.
    const QString f = field.toLower();
    if (f.endsWith("cevap") || f.endsWith("sonuc") || f == "kontrol")
        return QStringList{"ABCDABCDAB", "AbC *ABcdA", "ABC"}.at(row % 3);
    if (f == "sinavtar")
        return QDate(2026, 10, 1 + row);
    static const QHash<QString, QStringList> texts = {{"ad", {"Ali", "Ayşe", "Can"}},
                                                      {"ograd", {"Ali", "Ayşe", "Can"}},
                                                      {"soyad", {"Kaya", "Çelik", "Demir"}},
                                                      {"ogrsoyad", {"Kaya", "Çelik", "Demir"}},
                                                      {"sinif", {"8", "8", "8"}},
                                                      {"sube", {"A", "B", "A"}},
                                                      {"ders", {"Türkçe", "Türkçe", "Matematik"}},
                                                      {"kt", {"A", "A", "B"}},
                                                      {"sinavkd", {"D1", "D2", "D3"}},
                                                      {"sinavadi", {"Deneme 1", "Deneme 2", "Deneme 3"}},
                                                      {"sinavad", {"Deneme 1", "Deneme 2", "Deneme 3"}},
                                                      {"dogrucevap", {"A", "B", "C"}}};
    if (texts.contains(f))
        return texts.value(f).at(row % 3);
    if (f == "ogrno")
        return 101 + row;
    // Any other column is numeric: 10.5, 13.5 and 16.5 for rows 0 to 2.
    return 10.5 + 3 * row;
}

// The widest value a result column holds: a 41-character name, a
// 50-character exam name, 700.000 points, 100.00 percent, negative nets,
// answer strings as long as their lesson's test, ranks in the hundreds and
// averages with every decimal.
inline QVariant widestValue(const QString& field, int row) {
    // The order of checks decides which rule a name meets: answer columns first, then texts,
    // ranks, points, percents, comparison averages, nets and the rest.
    const QString f = field.toLower();
    if (f == "dogrucevap")
        return QString("E");
    if (f.endsWith("cevap") || f.endsWith("sonuc") || f == "kontrol") {
        // Length by prefix: SozCevap gets 50, SayCevap and any Sonuc column 40, and a prefix
        // answer such as TCevap 20. The KTT columns Cevap, DCevap and Kontrol then override to 40,
        // and the fifty-character pattern is cut to that length.
        const int length = f.startsWith("soz") ? 50 : f.startsWith("say") || !f.contains("cevap") ? 40 : 20;
        const int kttLength = f == "cevap" || f == "dcevap" || f == "kontrol" ? 40 : length;
        return QString("AbC*e").repeated(10).left(kttLength);
    }
    if (f == "sinavtar")
        return QDate(2026, 12, 28);
    static const QHash<QString, QString> texts = {{"ad", "Şükrü Ömer Abdurrahman"},
                                                  {"ograd", "Şükrü Ömer Abdurrahman"},
                                                  {"soyad", "Çağlayanoğlu-İşcan"},
                                                  {"ogrsoyad", "Çağlayanoğlu-İşcan"},
                                                  {"sinif", "8"},
                                                  {"sube", "Ğ"},
                                                  {"ders", "Din Kültürü ve Ahlak Bilgisi"},
                                                  {"kt", "D"},
                                                  {"sinavkd", "DNM-2026-12"},
                                                  {"sinavadi", "1. Dönem 1. Tarama Sınavı ve Genel Değerlendirmesi"},
                                                  {"sinavad", "1. Dönem 1. Tarama Sınavı ve Genel Değerlendirmesi"},
                                                  {"dogrucevap", "E"}};
    if (texts.contains(f))
        return texts.value(f);
    if (f == "ogrno")
        return 9000 + row;
    // Sira is tested before puan and yuzde, so a name such as SnfSira gives 250 plus row.
    if (f.endsWith("sira"))
        return 250 + row;
    if (f.contains("puan"))
        return 700.0;
    if (f.contains("yuzde"))
        return 100.0;
    // Tested before the net rule so that Average Of TopN gets -8.88888888 rather than the total
    // net; averages of other columns get 38.88888888.
    if (f.startsWith("average of"))
        return f.endsWith("n") ? -8.88888888 : 38.88888888;
    // Top, Soz and Say mark whole-exam columns, which get the larger values: TopN -22.5 against TN
    // -10.0, TopSS 90 against TSS 40, or 39 on odd rows. A name ending in p, such as TP, gets 100.
    const bool total = f.startsWith("top") || f.startsWith("soz") || f.startsWith("say");
    if (f.endsWith("n") || f == "net")
        return total ? -22.5 : -10.0;
    if (f.endsWith("p"))
        return 100.0;
    return total ? 90 : 40 - row % 2;
}

// Gives "Sorgu" (or "SinavKarsilartir", or "Frekans") the columns that the
// report window's select gives the kind, and `rows` rows of sample values
// (the widest ones when `widest`).
inline void shape(Datasets& d, const QString& flag, int rows, bool widest = false) {
    // Lookup order: the result flags, the two detail flags with their score column, then the
    // comparison flags. Any other flag, SoruAnaliz for one, writes rows into Frekans with its
    // fixed columns.
    static const QHash<QString, QStringList (*)()> sorgu = {
        {"GNLListe", &kttResultFields},  {"Karne", &kttResultFields},       {"OGRTS", &kttResultFields},
        {"DETAY", &kttResultFields},     {"SnvCompare", &kttCompareFields}, {"SBSListe", &sbsResultFields},
        {"SBSKarne", &sbsResultFields},  {"SBSOGRTS", &sbsResultFields},    {"LgsListe", &lgsResultFields},
        {"LgsListeD", &lgsResultFields}, {"LgsKarne", &lgsResultFields},    {"LgsOGRTS", &lgsResultFields}};
    static const QHash<QString, QStringList (*)()> compare = {{"SubeComp", &sbsClassCompareFields},
                                                              {"SbsCompare", &sbsExamCompareFields},
                                                              {"LgsSube", &lgsClassCompareFields},
                                                              {"LgsCompare", &lgsExamCompareFields}};
    report::MemoryDataset* target = &d.sorgu;
    if (sorgu.contains(flag))
        d.sorgu.setFields(sorgu.value(flag)());
    else if (flag == "SBSDETAY")
        d.sorgu.setFields(detailFields("SbsPuan"));
    else if (flag == "LgsDETAY")
        d.sorgu.setFields(detailFields("LgsPuan"));
    else if (compare.contains(flag))
        d.compare.setFields(compare.value(flag)()), target = &d.compare;
    else
        target = &d.frekans;
    // With rows 0 only the columns change, which is how tests prepare Sorgu before adding their
    // own rows with add.
    for (int i = 0; i < rows; ++i) {
        QVariantList row;
        for (const QString& f : target->fieldNames())
            row << (widest ? widestValue(f, i) : sampleValue(f, i));
        target->appendRow(row);
    }
}

// Builds the template of a kind into a report and prepares it.
inline bool run(report::Report& r, const QString& flag, QString* error) {
    // error is written on both failure paths without a null check, so callers must pass a valid
    // pointer.
    if (!templates::forKind(flag, &r.content())) {
        *error = "no template for " + flag;
        return false;
    }
    if (!r.prepare()) {
        *error = r.errorString();
        return false;
    }
    return true;
}

inline QList<const report::PreparedItem*> items(const report::PreparedReport& p, const QString& name) {
    // Returned pointers refer into p's pages and stay valid only while p lives unchanged; order is
    // page by page, then item order, and an unknown name gives an empty list.
    QList<const report::PreparedItem*> out;
    for (const report::PreparedPage& page : p.pages)
        for (const report::PreparedItem& i : page.items)
            if (i.object.name == name)
                out << &i;
    return out;
}

// Every line of every page.
inline QStringList allLines(const report::PreparedReport& p) {
    QStringList out;
    // Page boundaries are lost in the joined list.
    for (int i = 0; i < p.pageCount(); ++i)
        out << p.pageLines(i);
    return out;
}

} // namespace fixture
