#include "sheets/lgsresult.h"

#include "platform/db/dataset.h"
#include "sheets/reader/marks.h"
#include "sheets/scoring/answercheck.h"
#include "sheets/scoring/decimals.h"
#include "sheets/scoring/scoringtexts.h"

#include <QLocale>

namespace lgsresult {

namespace {

using scoring::LgsLesson;
using scoring::LgsLessonCount;

constexpr std::array<LgsLesson, LgsLessonCount> kLessons{LgsLesson::Tur, LgsLesson::Sos,
                                                         LgsLesson::Din, LgsLesson::Ing,
                                                         LgsLesson::Mat, LgsLesson::Fen};

QString twoDecimals(double value) { return scoring::formatFixed(value, 2, QLocale()); }

db::Field *fieldOf(db::Dataset &table, const QString &prefix, const char *suffix)
{
    return table.FieldByName(prefix + QLatin1String(suffix));
}

scoring::LgsSessionValues storedSession(db::Dataset &results, const QString &p)
{
    scoring::LgsSessionValues s;
    s.SS = fieldOf(results, p, "SS")->AsInteger();
    s.D = fieldOf(results, p, "D")->AsInteger();
    s.Y = fieldOf(results, p, "Y")->AsInteger();
    s.N = fieldOf(results, p, "N")->AsFloat();
    s.Cevap = fieldOf(results, p, "Cevap")->AsString();
    s.DCevap = fieldOf(results, p, "DCevap")->AsString();
    s.Sonuc = fieldOf(results, p, "Sonuc")->AsString();
    s.Yuzde = fieldOf(results, p, "Yuzde")->AsFloat();
    return s;
}

scoring::LgsRow storedRow(db::Dataset &results)
{
    scoring::LgsRow row;
    row.KT = results.FieldByName(QStringLiteral("KT"))->AsString();
    row.Soz = storedSession(results, QStringLiteral("Soz"));
    row.Say = storedSession(results, QStringLiteral("Say"));
    for (const LgsLesson l : kLessons) {
        const QString p = scoring::lgsLessonPrefix(l);
        scoring::LgsLessonValues &v = row.lesson(l);
        v.SS = fieldOf(results, p, "SS")->AsInteger();
        v.D = fieldOf(results, p, "D")->AsInteger();
        v.Y = fieldOf(results, p, "Y")->AsInteger();
        v.N = fieldOf(results, p, "N")->AsFloat();
    }
    row.TopSS = results.FieldByName(QStringLiteral("TopSS"))->AsInteger();
    row.TopD = results.FieldByName(QStringLiteral("TopD"))->AsInteger();
    row.TopY = results.FieldByName(QStringLiteral("TopY"))->AsInteger();
    row.TopN = results.FieldByName(QStringLiteral("TopN"))->AsFloat();
    row.TopYuzde = results.FieldByName(QStringLiteral("TopYuzde"))->AsFloat();
    row.LgsPuan = results.FieldByName(QStringLiteral("LgsPuan"))->AsFloat();
    return row;
}

// A percent is written only where there are questions: otherwise the stored
// one stays, and a new row keeps it empty.
bool writeSession(db::Dataset &results, const QString &p, const scoring::LgsSessionValues &s)
{
    bool ok = fieldOf(results, p, "SS")->setAsInteger(s.SS);
    ok &= fieldOf(results, p, "D")->setAsInteger(s.D);
    ok &= fieldOf(results, p, "Y")->setAsInteger(s.Y);
    ok &= fieldOf(results, p, "N")->setAsFloat(s.N);
    ok &= fieldOf(results, p, "Cevap")->setAsString(s.Cevap);
    ok &= fieldOf(results, p, "DCevap")->setAsString(s.DCevap);
    ok &= fieldOf(results, p, "Sonuc")->setAsString(s.Sonuc);
    if (s.SS > 0)
        ok &= fieldOf(results, p, "Yuzde")->setAsFloat(s.Yuzde);
    return ok;
}

bool writeRow(db::Dataset &results, const scoring::LgsRow &row)
{
    bool ok = results.FieldByName(QStringLiteral("KT"))->setAsString(row.KT);
    ok &= writeSession(results, QStringLiteral("Soz"), row.Soz);
    ok &= writeSession(results, QStringLiteral("Say"), row.Say);
    for (const LgsLesson l : kLessons) {
        const QString p = scoring::lgsLessonPrefix(l);
        const scoring::LgsLessonValues &v = row.lesson(l);
        ok &= fieldOf(results, p, "SS")->setAsInteger(v.SS);
        ok &= fieldOf(results, p, "D")->setAsInteger(v.D);
        ok &= fieldOf(results, p, "Y")->setAsInteger(v.Y);
        ok &= fieldOf(results, p, "N")->setAsFloat(v.N);
    }
    ok &= results.FieldByName(QStringLiteral("TopSS"))->setAsInteger(row.TopSS);
    ok &= results.FieldByName(QStringLiteral("TopD"))->setAsInteger(row.TopD);
    ok &= results.FieldByName(QStringLiteral("TopY"))->setAsInteger(row.TopY);
    ok &= results.FieldByName(QStringLiteral("TopN"))->setAsFloat(row.TopN);
    if (row.TopSS > 0)
        ok &= results.FieldByName(QStringLiteral("TopYuzde"))->setAsFloat(row.TopYuzde);
    ok &= results.FieldByName(QStringLiteral("LgsPuan"))->setAsFloat(row.LgsPuan);
    return ok;
}

bool copy(db::Dataset &to, const QString &toField, db::Dataset &from, const QString &fromField)
{
    return to.FieldByName(toField)->setValue(from.FieldByName(fromField)->Value());
}

bool copyExamAndStudent(db::Dataset &results, db::Dataset &students, db::Dataset &definitions,
                        const QString &examCode)
{
    bool ok = results.FieldByName(QStringLiteral("SinavKd"))->setAsString(examCode);
    ok &= copy(results, QStringLiteral("Sinavadi"), definitions, QStringLiteral("SinavAdi"));
    ok &= copy(results, QStringLiteral("SinavTar"), definitions, QStringLiteral("SinavTar"));
    ok &= copy(results, QStringLiteral("Sinif"), students, QStringLiteral("Sinif"));
    ok &= copy(results, QStringLiteral("Sube"), students, QStringLiteral("Sube"));
    ok &= copy(results, QStringLiteral("OgrNo"), students, QStringLiteral("OgrNo"));
    ok &= copy(results, QStringLiteral("Tckimlik"), students, QStringLiteral("TCkimlik"));
    ok &= copy(results, QStringLiteral("OgrAd"), students, QStringLiteral("Ad"));
    ok &= copy(results, QStringLiteral("OgrSoyad"), students, QStringLiteral("Soyad"));
    return ok;
}

void setSessionLabels(QString &ss, QString &d, QString &y, QString &n,
                      const scoring::LgsSessionValues &s)
{
    ss = QString::number(s.SS);
    d = QString::number(s.D);
    y = QString::number(s.Y);
    n = twoDecimals(s.N);
}

}  // namespace

scoring::LgsDefinition definitionOf(db::Dataset &definitions)
{
    scoring::LgsDefinition def;
    def.SozA = definitions.FieldByName(QStringLiteral("SozA"))->AsString();
    def.SozB = definitions.FieldByName(QStringLiteral("SozB"))->AsString();
    def.SayA = definitions.FieldByName(QStringLiteral("SayA"))->AsString();
    def.SayB = definitions.FieldByName(QStringLiteral("SayB"))->AsString();
    for (const LgsLesson l : kLessons)
        def.SS[std::size_t(l)] =
            fieldOf(definitions, scoring::lgsLessonPrefix(l), "SS")->AsInteger();
    def.Taban = definitions.FieldByName(QStringLiteral("Taban"))->AsFloat();
    def.MaxP = definitions.FieldByName(QStringLiteral("MaxP"))->AsFloat();
    def.DY = definitions.FieldByName(QStringLiteral("DY"))->AsInteger();
    return def;
}

QString settleBooklet(const QString &read, const scoring::LgsSheet &sheet,
                      const scoring::LgsDefinition &definition)
{
    QString letter = read.trimmed();
    if (letter.isEmpty() || letter == QLatin1String("*")) {
        const int n = int(sheet.verbal.size());
        const int m = int(sheet.numerical.size());
        letter = reader::DetectBooklet(
            scoring::detectionPiece(definition.SozA, n) + scoring::detectionPiece(definition.SayA, m),
            scoring::detectionPiece(definition.SozB, n) + scoring::detectionPiece(definition.SayB, m),
            sheet.verbal + sheet.numerical);
    }
    if (letter == QLatin1String("B") && definition.SozB.trimmed().isEmpty()
        && definition.SayB.trimmed().isEmpty())
        letter = QStringLiteral("A");
    // A letter the sheet cannot carry is read as booklet A.
    if (letter != QLatin1String("B"))
        letter = QStringLiteral("A");
    return letter;
}

QList<QPair<QString, QString>> LgsLabels::texts() const
{
    return {{QStringLiteral("LOgrAd"), LOgrAd},       {QStringLiteral("LOgrNo"), LOgrNo},
            {QStringLiteral("LSube"), LSube},         {QStringLiteral("LKT"), LKT},
            {QStringLiteral("SozCevap"), SozCevap},   {QStringLiteral("SozDCevap"), SozDCevap},
            {QStringLiteral("SayCevap"), SayCevap},   {QStringLiteral("SayDCevap"), SayDCevap},
            {QStringLiteral("SozSS1"), SozSS1},       {QStringLiteral("SozD1"), SozD1},
            {QStringLiteral("SozY1"), SozY1},         {QStringLiteral("SozN1"), SozN1},
            {QStringLiteral("SaySS1"), SaySS1},       {QStringLiteral("SayD1"), SayD1},
            {QStringLiteral("SayY1"), SayY1},         {QStringLiteral("SayN1"), SayN1},
            {QStringLiteral("TopSS"), TopSS},         {QStringLiteral("TopD"), TopD},
            {QStringLiteral("TopY"), TopY},           {QStringLiteral("TopN"), TopN},
            {QStringLiteral("LgsPuan"), LgsPuan},     {QStringLiteral("LOgrSay"), LOgrSay}};
}

LgsOutcome storeResult(db::Dataset &results, db::Dataset &students, db::Dataset &definitions,
                       const QString &examCode, const reader::SheetTexts &sheet)
{
    LgsOutcome outcome;
    const bool found = results.Locate(QStringLiteral("OgrNo"), sheet.SheetNumber.trimmed().toInt());
    if (!found && !results.lastError().isEmpty()) {
        outcome.error = results.lastError();
        return outcome;
    }
    outcome.newRow = !found;
    const scoring::LgsRow stored = found ? storedRow(results) : scoring::LgsRow{};
    if (!(found ? results.Edit() : results.Append())) {
        outcome.error = results.lastError();
        return outcome;
    }

    bool ok = copyExamAndStudent(results, students, definitions, examCode);

    const scoring::LgsDefinition def = definitionOf(definitions);
    scoring::LgsSheet lgsSheet;
    lgsSheet.session = sheet.SheetSession.trimmed();
    lgsSheet.booklet = sheet.SheetBooklet;
    lgsSheet.verbal = scoring::lgsCarriesVerbal(lgsSheet.session) ? sheet.SheetVerbal : QString();
    lgsSheet.numerical =
        scoring::lgsCarriesNumerical(lgsSheet.session) ? sheet.SheetNumerical : QString();
    const QString booklet = settleBooklet(sheet.SheetBooklet, lgsSheet, def);
    outcome.row = scoring::scoreLgs(stored, lgsSheet, booklet, def);
    ok &= writeRow(results, outcome.row);

    if (!ok || !results.Post()) {
        outcome.error = results.lastError();
        results.Cancel();
        return outcome;
    }
    outcome.stored = true;

    LgsLabels &labels = outcome.labels;
    labels.LOgrAd = students.FieldByName(QStringLiteral("Ad"))->AsString() + QLatin1Char(' ')
                    + students.FieldByName(QStringLiteral("Soyad"))->AsString();
    labels.LOgrNo = sheet.SheetNumber;
    labels.LSube = students.FieldByName(QStringLiteral("Sinif"))->AsString() + QLatin1Char('-')
                   + students.FieldByName(QStringLiteral("Sube"))->AsString();
    labels.LKT = scoring::bookletLabel(booklet);
    // The strings as the row held them before this scoring marked them.
    const bool verbal = scoring::lgsCarriesVerbal(lgsSheet.session);
    const bool numerical = scoring::lgsCarriesNumerical(lgsSheet.session);
    labels.SozCevap = verbal ? lgsSheet.verbal : stored.Soz.Cevap;
    labels.SozDCevap = outcome.row.Soz.DCevap;
    labels.SayCevap = numerical ? lgsSheet.numerical : stored.Say.Cevap;
    labels.SayDCevap = outcome.row.Say.DCevap;
    setSessionLabels(labels.SozSS1, labels.SozD1, labels.SozY1, labels.SozN1, outcome.row.Soz);
    setSessionLabels(labels.SaySS1, labels.SayD1, labels.SayY1, labels.SayN1, outcome.row.Say);
    labels.TopSS = QString::number(outcome.row.TopSS);
    labels.TopD = QString::number(outcome.row.TopD);
    labels.TopY = QString::number(outcome.row.TopY);
    labels.TopN = twoDecimals(outcome.row.TopN);
    labels.LgsPuan = scoring::formatFixed(outcome.row.LgsPuan, 3, QLocale());
    labels.LOgrSay = scoring::readCountText(results.RecordCount());
    outcome.photo = students.FieldByName(QStringLiteral("RESIMJPG"))->AsBytes();
    return outcome;
}

}  // namespace lgsresult
