/*
 * Describes every table and named query of the school database as field lists, index definitions
 * and display settings. Each table function builds its fields with the small str and num builders,
 * marks which fields a grid hides, and attaches indexes, including the unique key looked up in
 * uniqueKeys by table name. installedTables, laterTables and moduleQueries build their lists once,
 * into function-local statics. tableSchema and querySchema search those lists by name, ignoring
 * case, and return pointers into them that stay valid for the rest of the run.
 */
#include "schooldb/schema.h"

using db::FieldDef;
using db::FieldType;
using db::IndexDef;

namespace {

// Gives a default IndexDef when the table has no entry. Every table that calls this (Ogrenci,
// SnvSonuc, SBSSonuc, LgsSonuc) is listed in uniqueKeys.
IndexDef uniqueKeyOf(const char* table) {
    for (const UniqueKey& key : uniqueKeys())
        if (key.table == QLatin1String(table))
            return key.index;
    return {};
}

// Small builders that keep the field lists readable.
FieldDef str(const char* name, int size, const QString& label = {}, int width = 0) {
    // size is the declared text width. A missing label or width stays empty or zero, leaving the
    // FieldDef's defaults for display.
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = FieldType::String;
    f.size = size;
    f.label = label;
    f.displayWidth = width;
    return f;
}

// No size is set here, so numeric, date, blob and auto-increment fields keep FieldDef's default
// size.
FieldDef num(const char* name, FieldType type, const QString& label = {}, int width = 0) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.label = label;
    f.displayWidth = width;
    return f;
}

FieldDef autoinc(const char* name) { return num(name, FieldType::AutoInc); }
FieldDef integer(const char* name) { return num(name, FieldType::Integer); }
FieldDef smallint(const char* name) { return num(name, FieldType::SmallInt); }
FieldDef real(const char* name) { return num(name, FieldType::Float); }
FieldDef date(const char* name) { return num(name, FieldType::Date); }
FieldDef blob(const char* name) { return num(name, FieldType::Blob); }

FieldDef score(const char* name) {
    FieldDef f = real(name);
    // Scores are shown with three decimals, whereas plain real fields carry no display format.
    f.displayFormat = QStringLiteral("0.000");
    return f;
}

// Marks every field hidden except the named ones.
QList<FieldDef> showOnly(QList<FieldDef> fields, const QStringList& shown) {
    // A field not named is hidden even if it was shown before. Names match without regard to case.
    for (FieldDef& f : fields)
        f.hidden = !shown.contains(f.name, Qt::CaseInsensitive);
    return fields;
}

// Unlike showOnly, this only ever sets hidden and leaves every other field as it was.
QList<FieldDef> hide(QList<FieldDef> fields, const QStringList& hidden) {
    for (FieldDef& f : fields)
        if (hidden.contains(f.name, Qt::CaseInsensitive))
            f.hidden = true;
    return fields;
}

void perLessonString(QList<FieldDef>& out, const QStringList& prefixes, const QString& suffix, int size) {
    // Example: prefixes T and M with suffix Cevap add the fields TCevap and MCevap, each size
    // wide.
    for (const QString& p : prefixes)
        out << str(qPrintable(p + suffix), size);
}

TableSchema ayar() {
    QList<FieldDef> f{str("OKUL", 50),     str("OGRETMEN", 50), str("SINIF", 10),    str("SUBE", 10),
                      integer("MinOkuma"), integer("Ciftark"),  str("OgrKayit", 10), str("Sesuyari", 10),
                      blob("kotu"),        blob("orta"),        blob("iyi"),         blob("pekiyi"),
                      str("Sehir", 20),    str("ilce", 20),     str("CepTel", 15),   str("GSMTel", 15),
                      str("EPosta1", 50),  str("Eposta2", 50),  str("Adres1", 100),  blob("logo"),
                      str("Brans", 50),    str("ZumreB", 10),   str("KTT1", 150),    str("KTT2", 150),
                      str("SBS1", 150),    str("SBS2", 150),    str("ACK2", 50),     str("ACK3", 50)};
    // The image folder, and the phone's address, that the reading windows
    // read as a camera.
    f << str("ResimKlasoru", 255) << str("KameraAdresi", 255);
    return {QStringLiteral("Ayar"), f, {}, {}};
}

TableSchema dersler() {
    // DersAdi uses the same LessonNameLength as the Ders columns of SnvTanim and SnvSonuc, so a
    // lesson's whole name fits wherever it is copied.
    QList<FieldDef> f{str("DersAdi", LessonNameLength, {}, 20), autoinc("REF"), str("Derskd", 10)};
    return {QStringLiteral("Dersler"), hide(f, {"REF", "Derskd"}), {}, {}};
}

// Both the Ogrenci table and the QOgrenci query use this list, so a field added here appears in
// both.
QList<FieldDef> ogrenciFields() {
    return {str("Sinif", 10, QStringLiteral("SINIF")),
            str("Sube", 10, QStringLiteral("ŞUBE")),
            num("OgrNo", FieldType::Integer, QStringLiteral("Numara"), 6),
            str("Ad", 20, QStringLiteral("AD")),
            str("Soyad", 20, QStringLiteral("SOYAD")),
            str("TCkimlik", 11, QStringLiteral("T.C Kimlik No"), 15),
            str("VeliTel", 15),
            autoinc("REF"),
            str("Tel1", 15),
            str("CepTel", 15),
            str("VeliAdi", 20),
            str("Adres1", 30),
            str("Adres2", 30),
            str("Adres3", 30),
            blob("RESIMJPG")};
}

TableSchema ogrenci() {
    // Two indexes: IDXRef on REF, and the TekNumara key from uniqueKeys, which makes OgrNo unique.
    return {QStringLiteral("Ogrenci"),
            hide(ogrenciFields(), {"REF", "Tel1", "CepTel", "VeliAdi", "Adres1", "Adres2", "Adres3", "RESIMJPG"}),
            {{QStringLiteral("IDXRef"), QStringLiteral("REF"), true}, uniqueKeyOf("Ogrenci")},
            {}};
}

TableSchema rapor() {
    return {QStringLiteral("RAPOR"), {autoinc("REF"), str("AD", 45), blob("DESIGN"), str("FLAG", 10)}, {}, {}};
}

TableSchema ilkod() {
    QList<FieldDef> f{str("ilceadi", 20, {}, 20), str("ilKd", 10), str("ilcekd", 10), str("ilAdi", 20)};
    return {QStringLiteral("ilkod"), hide(f, {"ilKd", "ilcekd", "ilAdi"}), {}, {}};
}

TableSchema brans() {
    QList<FieldDef> f{str("KOD", 10), str("ACK", 100, {}, 100)};
    return {QStringLiteral("Brans"),
            hide(f, {"KOD"}),
            {{QStringLiteral("DBISAMTable1DBISA1"), QStringLiteral("RecordID"), true}},
            {QStringLiteral("ACK"), QStringLiteral("KOD")}};
}

TableSchema snvTanim() {
    // The grid shows only the exam code and name; every other field is hidden by showOnly.
    QList<FieldDef> f{str("SinavKd", 30, QStringLiteral("Sınav Kodu"), 30),
                      str("SinavAdi", 50, QStringLiteral("Sınav Adı"), 50),
                      autoinc("REF"),
                      date("SinavTar"),
                      str("Ders", LessonNameLength, {}, 20),
                      str("CevapA", 100),
                      str("CevapB", 100),
                      str("CevapC", 100),
                      str("CevapD", 100),
                      real("MaxPuan"),
                      smallint("DY"),
                      str("OptikForm", 10),
                      str("OptikFormS", 20)};
    return {QStringLiteral("SnvTanim"),
            showOnly(f, {"SinavKd", "SinavAdi"}),
            {{QStringLiteral("IDXSinavKD"), QStringLiteral("SinavKd")}},
            {}};
}

// "True" on a result corrected by hand in the sheet view; the upgrade adds
// it last to older tables.
FieldDef handCorrected() {
    FieldDef f = str("ElleDuzeltildi", 5);
    f.hidden = true;
    return f;
}

TableSchema snvSonuc() {
    // handCorrected comes last, so a newly made table has its columns in the same order as an
    // upgraded one.
    QList<FieldDef> f{
        autoinc("REF"),     str("SinavKd", 30),  str("SinavAd", 50),  date("SinavTar"),   str("Ders", LessonNameLength),
        integer("OgrRef"),  integer("OgrNo"),    str("TcKimlik", 11), str("Ad", 20),      str("Soyad", 20),
        str("Sinif", 10),   str("Sube", 10),     str("Tel1", 15),     str("CepTel", 15),  str("VeliTel", 15),
        str("Adres1", 30),  str("Adres2", 30),   str("Adres3", 30),   str("KT", 10),      str("Cevap", 100),
        str("DCevap", 100), str("Kontrol", 100), smallint("SS"),      smallint("D"),      smallint("Y"),
        real("N"),          real("Puan"),        real("Yuzde"),       integer("SnfSira"), real("SnfOrt"),
        handCorrected()};
    return {QStringLiteral("SnvSonuc"),
            f,
            {{QStringLiteral("IDXRef"), QStringLiteral("REF"), true}, uniqueKeyOf("SnvSonuc")},
            {}};
}

QList<FieldDef> frekansFields() {
    // Four key fields followed by nine counters make thirteen fields in all; the QFrekans query
    // reuses this list.
    QList<FieldDef> f{autoinc("Ref"), str("KT", 1), integer("SoruNo"), str("DogruCevap", 1)};
    for (const char* n :
         {"DogruToplam", "YanlisToplam", "AToplam", "BToplam", "Ctoplam", "DToplam", "EToplam", "Toplam", "BosToplam"})
        f << integer(n);
    return f;
}

TableSchema frekans() {
    // A semicolon separates the fields of a compound index, so IDXFr covers KT and then SoruNo.
    return {QStringLiteral("Frekans"), frekansFields(), {{QStringLiteral("IDXFr"), QStringLiteral("KT;SoruNo")}}, {}};
}

TableSchema sbsFormul() {
    QList<FieldDef> f{autoinc("REF"), str("ACK", 50), str("Sinif", 30), real("Taban")};
    for (const char* n : {"TK", "MK", "FK", "SK", "ingK"})
        f << real(n);
    for (const char* n : {"TSS", "MSS", "FSS", "SSS", "ingSS"})
        f << smallint(n);
    f << real("DinK") << integer("DinSS");
    return {QStringLiteral("SBSFormul"), f, {}, {}};
}

TableSchema sbsSnv() {
    QList<FieldDef> f{autoinc("REF"), str("SinavKd", 10, QStringLiteral("Kod"), 10),
                      str("SinavAdi", 50, QStringLiteral("Sınav Adı"), 50),
                      num("SinavTar", FieldType::Date, QStringLiteral("Sınav Tarihi"), 10)};
    for (const char* n : {"TurkceA", "TurkceB", "MatA", "MatB", "FenA", "FenB", "SosA", "SosB", "ingA", "ingB"})
        f << str(n, 40);
    f << real("Taban");
    for (const char* n : {"TK", "MK", "SK", "FK", "ingK"})
        f << real(n);
    f << str("Sinif", 10) << integer("DY");
    for (const char* n : {"TSS", "MSS", "FSS", "SSS", "ingSS"})
        f << smallint(n);
    f << str("DinA", 40) << str("DinB", 40) << real("DinK");
    for (const char* n : {"TTK", "TMK", "TFK", "TSK", "TingK", "TDK"})
        f << real(n);
    f << integer("DinSS");
    return {QStringLiteral("SbsSnv"),
            showOnly(f, {"SinavKd", "SinavAdi"}),
            {},
            {"SinavKd", "SinavAdi", "DinA", "DinB", "DinK", "DinSS", "TTK", "TMK", "TFK", "TSK", "TingK", "TDK",
             "SinavTar"}};
}

// Identity columns shared by the SBS-TEOG and LGS result tables.
QList<FieldDef> resultHead() {
    // Every field here is shown, because sbsSonuc and lgsSonuc never hide fields.
    return {autoinc("Ref"),  str("SinavKd", 10), str("Sinavadi", 50), date("SinavTar"), str("Sinif", 10),
            str("Sube", 10), integer("OgrNo"),   str("Tckimlik", 10), str("OgrAd", 20), str("OgrSoyad", 20)};
}

QList<FieldDef> rankFields() {
    QList<FieldDef> f;
    for (const char* n : {"OklSira", "SubeSira", "GnlSira", "ilSira", "ilceSira"})
        f << integer(n);
    return f;
}

TableSchema sbsSonuc() {
    const QStringList lessons{"T", "M", "F", "S", "ing"};
    const QStringList withTotal = lessons + QStringList{"Top"};
    QList<FieldDef> f = resultHead();
    // The outer loop runs over the suffix, so the fields group by measure: TSS through TopSS, then
    // TD through TopD, then TY through TopY.
    for (const char* suffix : {"SS", "D", "Y"})
        for (const QString& p : withTotal)
            f << integer(qPrintable(p + suffix));
    for (const QString& p : withTotal)
        f << real(qPrintable(p + "N"));
    f << str("KT", 1);
    // These per-lesson answer strings use lessons without Top, so there is no TopCevap.
    perLessonString(f, lessons, "Cevap", 40);
    perLessonString(f, lessons, "DCevap", 40);
    perLessonString(f, lessons, "Sonuc", 40);
    // The three-decimal score comes after the answer strings, ahead of the five rank fields.
    f << score("SBSPuan");
    f << rankFields();
    for (const char* n : {"TYuzde", "MYuzde", "Fyuzde", "SYuzde", "ingYuzde", "TopYuzde"})
        f << real(n);
    f << integer("DinSS") << integer("DinD") << integer("DinY") << real("DinN") << str("DinCevap", 40)
      << str("DinDCevap", 40) << str("DinSonuc", 40) << real("DinYuzde");
    for (const char* n : {"TP", "MP", "FP", "SP", "ingP", "DinP"})
        f << real(n);
    f << handCorrected();
    // Five indexes: the record id, class and branch by exam and number, the score, the branch by
    // score, and the TekSonuc key from uniqueKeys.
    return {QStringLiteral("SBSSonuc"),
            f,
            {{QStringLiteral("TSBSSonucDBISA1"), QStringLiteral("RecordID"), true},
             {QStringLiteral("SBSSnc"), QStringLiteral("Sinif;Sube;SinavKd;OgrNo")},
             {QStringLiteral("SBSPuan"), QStringLiteral("SBSPuan")},
             {QStringLiteral("Sube"), QStringLiteral("Sinif;Sube;SBSPuan")},
             uniqueKeyOf("SBSSonuc")},
            {}};
}

TableSchema smsSablon() {
    // Of the four fields, only MESAJTIP and ADI stay visible, and MESAJTIP is given a display
    // width of 8.
    QList<FieldDef> f{autoinc("ID"), str("MESAJTIP", 20, {}, 8), str("ADI", 50), str("MESAJ", 255)};
    return {QStringLiteral("SMSSABLON"), hide(f, {"ID", "MESAJ"}), {}, {}};
}

TableSchema smsUser() {
    return {QStringLiteral("SMSUSER"),
            {str("BASLIK", 15), str("SIFRE", 20), str("XML", 250), integer("KONTUR"), str("GID", 50), str("KAD", 20),
             str("SUNUCU", 100)},
            {},
            {}};
}

TableSchema lgsSnv() {
    QList<FieldDef> f{str("SinavKd", 10, QStringLiteral("Kod"), 10),
                      str("SinavAdi", 50, QStringLiteral("Sınav Adı"), 50),
                      str("SozA", 50),
                      str("SozB", 50),
                      str("SayA", 50),
                      str("SayB", 50),
                      smallint("SozSS"),
                      smallint("SaySS"),
                      integer("DinSS"),
                      real("Taban"),
                      real("MaxP"),
                      num("SinavTar", FieldType::Date, QStringLiteral("Sınav Tarihi"), 10),
                      autoinc("REF"),
                      str("Sinif", 10),
                      integer("DY")};
    for (const char* n : {"TurSS", "SosSS", "ingSS", "MatSS", "FenSS"})
        f << smallint(n);
    return {QStringLiteral("LgsSnv"), showOnly(f, {"SinavKd", "SinavAdi"}), {}, {}};
}

TableSchema lgsFormul() {
    QList<FieldDef> f{autoinc("REF"),    str("ACK", 50),    str("Sinif", 30),  real("Taban"),     real("MaxP"),
                      smallint("SozSS"), smallint("SaySS"), smallint("TurSS"), smallint("SosSS"), integer("DinSS"),
                      smallint("ingSS"), smallint("MatSS"), smallint("FenSS")};
    return {QStringLiteral("LgsFormul"), f, {}, {}};
}

TableSchema lgsSonuc() {
    QList<FieldDef> f = resultHead();
    // Here the loop runs over the prefix first, so each of Soz and Say gets its SS, D, Y, N and P
    // together, unlike the grouping by suffix in sbsSonuc.
    for (const QString& p : {QStringLiteral("Soz"), QStringLiteral("Say")})
        f << smallint(qPrintable(p + "SS")) << smallint(qPrintable(p + "D")) << smallint(qPrintable(p + "Y"))
          << real(qPrintable(p + "N")) << real(qPrintable(p + "P"));
    // Each name is turned into a QString p, so p + "SS" gives a QString such as TurSS; Top makes
    // it a total like the other six.
    for (const QString p : {"Tur", "Sos", "Din", "ing", "Mat", "Fen", "Top"})
        f << integer(qPrintable(p + "SS")) << integer(qPrintable(p + "D")) << integer(qPrintable(p + "Y"))
          << real(qPrintable(p + "N"));
    f << str("KT", 1);
    for (const char* n : {"SozCevap", "SayCevap", "SozDCevap", "SayDCevap", "SozSonuc", "SaySonuc"})
        f << str(n, 50);
    // LgsPuan gets the same three-decimal display and rank fields as SBSPuan.
    f << score("LgsPuan");
    f << rankFields();
    for (const char* n : {"SozYuzde", "SayYuzde", "TopYuzde"})
        f << real(n);
    f << handCorrected();
    return {QStringLiteral("LgsSonuc"),
            f,
            {{QStringLiteral("LgsPuan"), QStringLiteral("LgsPuan")},
             {QStringLiteral("LgsSnc"), QStringLiteral("Sinif;Sube;SinavKd;OgrNo")},
             {QStringLiteral("Sube"), QStringLiteral("Sinif;Sube;LgsPuan")},
             uniqueKeyOf("LgsSonuc")},
            {}};
}

} // namespace

const QList<UniqueKey>& uniqueKeys() {
    // SnvSonuc's key includes Ders, allowing one row per lesson, exam code and pupil number. The
    // SBS and LGS result tables use Sinif in its place.
    static const QList<UniqueKey> keys{
        {QStringLiteral("Ogrenci"), {QStringLiteral("TekNumara"), QStringLiteral("OgrNo"), true}},
        {QStringLiteral("SnvSonuc"), {QStringLiteral("TekSonuc"), QStringLiteral("Ders;SinavKd;OgrNo"), true}},
        {QStringLiteral("SBSSonuc"), {QStringLiteral("TekSonuc"), QStringLiteral("Sinif;SinavKd;OgrNo"), true}},
        {QStringLiteral("LgsSonuc"), {QStringLiteral("TekSonuc"), QStringLiteral("Sinif;SinavKd;OgrNo"), true}},
    };
    return keys;
}

const QList<TableSchema>& installedTables() {
    // tableSchema searches this list before laterTables; the first name that matches, ignoring
    // case, is returned.
    static const QList<TableSchema> tables{ayar(),     dersler(),  ogrenci(), rapor(),     ilkod(),  brans(),
                                           snvTanim(), snvSonuc(), frekans(), sbsFormul(), sbsSnv(), sbsSonuc()};
    return tables;
}

const QList<TableSchema>& laterTables() {
    static const QList<TableSchema> tables{smsSablon(), smsUser(), lgsSnv(), lgsFormul(), lgsSonuc()};
    return tables;
}

// Example: "sbssonuc" finds the SBSSonuc schema; an unknown name gives nullptr.
const TableSchema* tableSchema(const QString& name) {
    for (const QList<TableSchema>* list : {&installedTables(), &laterTables()})
        for (const TableSchema& t : *list)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

const QList<QuerySchema>& moduleQueries() {
    // The lambda runs only on the first call, when the static is initialised.
    static const QList<QuerySchema> queries = [] {
        QList<FieldDef> students = ogrenciFields();
        for (FieldDef& f : students) {
            // Only the five listed fields stay visible. contains is case-sensitive here, which
            // works because the names are spelled exactly as ogrenciFields spells them.
            f.hidden = !QStringList{"OgrNo", "Sinif", "Sube", "Ad", "Soyad"}.contains(f.name);
            // Every label and width from ogrenciFields is cleared first. Then only three fields
            // get a label, and OgrNo's width becomes 10 instead of the table's 6.
            f.label.clear();
            f.displayWidth = 0;
            if (f.name == "OgrNo") {
                f.label = QStringLiteral("Numara");
                f.displayWidth = 10;
            } else if (f.name == "Sinif") {
                f.label = QStringLiteral("Sınıf");
            } else if (f.name == "Sube") {
                f.label = QStringLiteral("Şube");
            }
        }
        // The code column stays in the query's field list but is hidden, so only the city name is
        // shown.
        FieldDef ilkd = str("ilkd", 10);
        ilkd.hidden = true;
        return QList<QuerySchema>{
            {QStringLiteral("QSube"),
             QStringLiteral("Select distinct(Sinif),Sube  from Ogrenci Where Sube<>''"),
             {str("Sube", 10, QStringLiteral("Şube")), str("Sinif", 10, QStringLiteral("Sınıf"))}},
            {QStringLiteral("Qilkod"),
             QStringLiteral("Select distinct(ilkd),iladi  from ilkod "),
             {str("iladi", 20, QStringLiteral("Şehir"), 20), ilkd}},
            {QStringLiteral("QOgrenci"), QStringLiteral("Select * From Ogrenci Order By Sinif,Sube,OgrNo"), students},
            {QStringLiteral("QFrekans"), QStringLiteral("select * from SbsFrekans"), frekansFields()},
        };
    }();
    return queries;
}

// Matches the name ignoring case and returns a pointer into the static list, or nullptr when no
// query has that name.
const QuerySchema* querySchema(const QString& name) {
    for (const QuerySchema& q : moduleQueries())
        if (q.name.compare(name, Qt::CaseInsensitive) == 0)
            return &q;
    return nullptr;
}
