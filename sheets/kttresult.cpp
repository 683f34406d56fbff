#include "sheets/kttresult.h"

#include "platform/db/dataset.h"

#include <QVariantList>

namespace kttresult {

namespace {

// The value as the field stores it (strings cut to the field's width), so
// that a lesson name longer than the result's `Ders` still finds its row.
QVariant stored(db::Dataset& table, const QString& field, const QVariant& value) {
    db::Field* f = table.field(field);
    if (!f)
        return value;
    bool ok = false;
    const QVariant normal = f->normalized(value, &ok);
    return ok ? normal : value;
}

bool writeScores(db::Dataset& results, const scoring::KttResult& r) {
    bool ok = true;
    ok &= results.FieldByName(QStringLiteral("KT"))->setAsString(r.KT);
    ok &= results.FieldByName(QStringLiteral("DCevap"))->setAsString(r.DCevap);
    ok &= results.FieldByName(QStringLiteral("Cevap"))->setAsString(r.Cevap);
    ok &= results.FieldByName(QStringLiteral("Kontrol"))->setAsString(r.Kontrol);
    ok &= results.FieldByName(QStringLiteral("SS"))->setAsInteger(r.SS);
    ok &= results.FieldByName(QStringLiteral("D"))->setAsInteger(r.D);
    ok &= results.FieldByName(QStringLiteral("Y"))->setAsInteger(r.Y);
    ok &= results.FieldByName(QStringLiteral("N"))->setAsFloat(r.N);
    ok &= results.FieldByName(QStringLiteral("Puan"))->setAsFloat(r.Puan);
    ok &= results.FieldByName(QStringLiteral("Yuzde"))->setAsFloat(r.Yuzde);
    return ok;
}

bool copy(db::Dataset& to, const QString& toField, db::Dataset& from, const QString& fromField) {
    return to.FieldByName(toField)->setValue(from.FieldByName(fromField)->Value());
}

} // namespace

scoring::KttDefinition definitionOf(db::Dataset& definitions) {
    scoring::KttDefinition def;
    def.CevapA = definitions.FieldByName(QStringLiteral("CevapA"))->AsString();
    def.CevapB = definitions.FieldByName(QStringLiteral("CevapB"))->AsString();
    def.CevapC = definitions.FieldByName(QStringLiteral("CevapC"))->AsString();
    def.CevapD = definitions.FieldByName(QStringLiteral("CevapD"))->AsString();
    def.MaxPuan = definitions.FieldByName(QStringLiteral("MaxPuan"))->AsFloat();
    def.DY = definitions.FieldByName(QStringLiteral("DY"))->AsInteger();
    return def;
}

StoreOutcome storeResult(db::Dataset& results, db::Dataset& students, db::Dataset& definitions, const KttExam& exam,
                         const KttSheet& sheet) {
    StoreOutcome outcome;
    const QVariantList key{stored(results, QStringLiteral("Ders"), exam.lesson),
                           stored(results, QStringLiteral("SinavKd"), exam.examCode), sheet.number.toInt()};
    const bool found = results.Locate(QStringLiteral("Ders;SinavKd;OgrNo"), key);
    outcome.newRow = !found;
    if (!(found ? results.Edit() : results.Append())) {
        outcome.error = results.lastError();
        return outcome;
    }

    bool ok = true;
    ok &= results.FieldByName(QStringLiteral("SinavKd"))->setAsString(exam.examCode);
    ok &= copy(results, QStringLiteral("SinavAd"), definitions, QStringLiteral("SinavAdi"));
    ok &= copy(results, QStringLiteral("SinavTar"), definitions, QStringLiteral("SinavTar"));
    ok &= results.FieldByName(QStringLiteral("Ders"))->setAsString(exam.lesson);
    for (const char* name : {"Ad", "Soyad", "CepTel", "OgrNo"})
        ok &= copy(results, QLatin1String(name), students, QLatin1String(name));
    ok &= copy(results, QStringLiteral("OgrRef"), students, QStringLiteral("REF"));
    ok &= copy(results, QStringLiteral("Sinif"), students, QStringLiteral("Sinif"));
    ok &= copy(results, QStringLiteral("Sube"), students, QStringLiteral("Sube"));

    const scoring::KttDefinition def = definitionOf(definitions);
    outcome.result = scoring::scoreKttSheet(sheet.booklet, sheet.answers, def);
    ok &= writeScores(results, outcome.result);

    if (!ok || !results.Post()) {
        outcome.error = results.lastError();
        results.Cancel();
        return outcome;
    }
    outcome.stored = true;
    return outcome;
}

ReevaluationOutcome reevaluate(db::Dataset& results, const scoring::KttDefinition& definition) {
    ReevaluationOutcome outcome;
    results.First();
    while (!results.Eof()) {
        const QString booklet = results.FieldByName(QStringLiteral("KT"))->AsString();
        const QString answers = results.FieldByName(QStringLiteral("Cevap"))->AsString();
        const scoring::KttResult scored = scoring::scoreKtt(booklet, answers, definition);
        if (!results.Edit() || !writeScores(results, scored) || !results.Post()) {
            outcome.error = results.lastError();
            results.Cancel();
            return outcome;
        }
        ++outcome.rows;
        results.Next();
    }
    return outcome;
}

} // namespace kttresult
