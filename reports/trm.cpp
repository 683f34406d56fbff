/*
 * Builds the one report module and makes it reachable through the global RM. The constructor fills
 * a map of template components, one per report kind, built from each kind's built-in template and
 * keyed by lower-cased component name. It binds the photo handler to the templates that print a
 * student photo and registers the report datasets under the names templates read. It also sets the
 * PDF document information. Template and KindTemplate look components up in that map.
 * RKarneBeforePrint runs before each object of a bound template prints and uses StudentPhoto to
 * read the printed row's photo from the student table.
 */
#include "reports/trm.h"

#include "schooldb/tdm.h"
#include "platform/db/query.h"
#include "platform/report/db_dataset.h"
#include "platform/report/report_export.h"
#include "reports/exposeddataset.h"
#include "reports/reportkinds.h"

TRM* RM = nullptr;

namespace {

using FieldList = QList<QPair<QString, QString>>;

// Pairs each name with an empty second name, e.g. {"OgrNo", "Ad"} gives ("OgrNo", "") and ("Ad",
// ""). Where a second name must differ, as for Sinif and SINIF below, the pairs are written out by
// hand.
FieldList sameNames(const QStringList& names) {
    FieldList fields;
    for (const QString& name : names)
        fields.append({name, QString()});
    return fields;
}

// The field names of the SBS-TEOG definitions; the LGS definitions show the
// same list, of which their table has only some.
const QStringList ClassExamFields = {"SinavKd", "SinavAdi", "SinavTar", "REF",   "TurkceA", "MatA",  "MatB", "FenA",
                                     "FenB",    "SosA",     "SosB",     "ingA",  "ingB",    "Taban", "TK",   "MK",
                                     "SK",      "FK",       "ingK",     "Sinif", "TurkceB", "DY"};

// Compared without regard to case before print, so a design that writes the field in other case
// still gets the photo.
const QString StudentPhotoField = QStringLiteral("<Ogrenci Bilgileri.\"RESIMJPG\">");

// Templates whose student photo follows the printed result row.
const char* const PhotoTemplates[] = {"RKarne", "ROgrTS", "ROgrSBSTS", "ROgrLgsTS", "RSBSKarne", "RLgsKarne"};

} // namespace

TRM::TRM(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("RM"));
    RM = this;

    // Each kind's template is built once. A second kind whose component differs only in case would
    // not replace the first, since emplace leaves an existing key alone.
    for (const ReportKind& kind : ReportKinds()) {
        auto slot = std::make_unique<report::Report>();
        BuiltInTemplate(kind.flag, &slot->content());
        m_templates.emplace(kind.component.toLower(), std::move(slot));
    }
    // Every template named here forwards each object's before-print to RKarneBeforePrint; the
    // other templates get no handler.
    for (const char* component : PhotoTemplates)
        Template(QString::fromLatin1(component))->setBeforePrint([this](report::ReportObject& sender) {
            RKarneBeforePrint(sender);
        });

    addDataset(QStringLiteral("Ogrenci Bilgileri"),
               std::make_unique<ExposedDataset>(
                   DM->Togrenci, sameNames({"OgrNo", "Ad", "Soyad", "REF", "Sinif", "Sube", "Tel1", "CepTel", "VeliAdi",
                                            "VeliTel", "Adres1", "Adres2", "Adres3", "RESIMJPG", "TCkimlik"})));
    addDataset(QStringLiteral("SBS Sınav Tanımları"),
               std::make_unique<ExposedDataset>(DM->TSbsSnv, sameNames(ClassExamFields)));
    addDataset(QStringLiteral("Lgs Sınav Tanımları"),
               std::make_unique<ExposedDataset>(DM->TLgsSnv, sameNames(ClassExamFields)));
    addDataset(QStringLiteral("Sınav Tanımları"),
               std::make_unique<ExposedDataset>(
                   DM->TSnvTanim, sameNames({"SinavKd", "SinavAdi", "REF", "SinavTar", "Ders", "CevapA", "CevapB",
                                             "CevapC", "CevapD", "MaxPuan", "DY", "OptikForm", "OptikFormS"})));
    addDataset(
        QStringLiteral("Frekans"),
        std::make_unique<ExposedDataset>(
            DM->QFrekans, sameNames({"Ref", "KT", "SoruNo", "DogruCevap", "DogruToplam", "YanlisToplam", "AToplam",
                                     "BToplam", "Ctoplam", "DToplam", "EToplam", "Toplam", "BosToplam"})));
    // The comparison and the scratch query show whatever their last select
    // named, under the names the select gave.
    addDataset(QStringLiteral("SinavKarsilartir"), std::make_unique<report::DbDataset>(DM->QCompare));
    // Most settings fields keep their own name; Sinif, Sube and Logo are paired with a second name
    // that differs from the first.
    FieldList settings = sameNames({"OKUL", "OGRETMEN"});
    settings += FieldList{{"Sinif", "SINIF"}, {"Sube", "SUBE"}};
    settings += sameNames({"MinOkuma", "Ciftark", "OgrKayit", "Sesuyari", "kotu", "orta", "iyi", "pekiyi", "Sehir",
                           "ilce", "CepTel", "GSMTel", "EPosta1", "Eposta2", "Adres1"});
    settings += FieldList{{"Logo", "logo"}};
    addDataset(QStringLiteral("ayar"), std::make_unique<ExposedDataset>(DM->TAyar, settings));
    addDataset(QStringLiteral("Sorgu"), std::make_unique<report::DbDataset>(DM->Query1));

    const QString program = QStringLiteral("Kalevra İlköğretim");
    // Reads the current document information and writes it back with three fields changed, so the
    // fields not set here keep their values.
    report::DocumentInfo info = report::documentInfo();
    info.author = program;
    info.subject = QStringLiteral("Kalevra İlköğretim PDF");
    info.creator = program;
    report::setDocumentInfo(info);
}

// Registrations are dropped first, while the datasets they point at still exist. RM is reset only
// if it still names this instance.
TRM::~TRM() {
    m_registrations.clear();
    if (RM == this)
        RM = nullptr;
}

// The registration takes the raw pointer before ownership moves into m_datasets. The heap object
// does not move, so the pointer stays valid as long as m_datasets holds it.
void TRM::addDataset(const QString& userName, std::unique_ptr<report::Dataset> dataset) {
    m_registrations.push_back(std::make_unique<report::DatasetRegistration>(userName, dataset.get()));
    m_datasets.push_back(std::move(dataset));
}

report::Report* TRM::Template(const QString& component) const {
    const auto it = m_templates.find(component.toLower());
    return it == m_templates.end() ? nullptr : it->second.get();
}

report::Report* TRM::KindTemplate(const QString& flag) const {
    const ReportKind* kind = FindReportKind(flag);
    return kind ? Template(kind->component) : nullptr;
}

void TRM::SetFrMemo(report::Report* Report, const QString& ObjName, const QString& Value) {
    if (Report)
        Report->setMemoText(ObjName, Value);
}

// The number must parse as an integer first, e.g. " 0105 " gives 105. Text that is not a number,
// or is empty, returns an empty array without a query, and only the parsed integer is written into
// the select.
QByteArray TRM::StudentPhoto(const QString& number) {
    bool isNumber = false;
    const qlonglong n = number.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return {};
    db::Query photo;
    photo.setDatabase(DM->Data);
    photo.setText(QStringLiteral("Select RESIMJPG From Ogrenci Where OgrNo = %1").arg(n));
    if (!photo.Open() || photo.RecordCount() == 0)
        return {};
    return photo.FieldByName(QStringLiteral("RESIMJPG"))->AsBytes();
}

// The student number is read from the current row of Query1. A missing OgrNo field gives empty
// text, which finds no photo and does not move the table.
void TRM::RKarneBeforePrint(report::ReportObject& sender) {
    db::Field* number = DM->Query1->field(QStringLiteral("OgrNo"));
    const QString text = number ? number->AsString().trimmed() : QString();
    if (sender.type == report::ObjectType::Picture &&
        sender.dataField.compare(StudentPhotoField, Qt::CaseInsensitive) == 0) {
        // The photo is the printed row's student's, read from the whole
        // student table: a filter another window left on the table, or a
        // student deleted since, must not show someone else's face.
        sender.dataField.clear();
        // With dataField cleared, the picture prints the bytes set here rather than the field of
        // the possibly filtered student table.
        sender.pictureData = StudentPhoto(text);
    }
    if (sender.name != QLatin1String("Picture1"))
        return;
    // A row without a student number names no student: the table stays on
    // the student it stands on.
    if (text.isEmpty())
        return;
    DM->Togrenci->Locate(QStringLiteral("OgrNo"), text);
}
