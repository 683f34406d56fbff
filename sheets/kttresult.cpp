/*
 * Maps between SnvSonuc rows and KTT scoring. definitionOf reads an exam's keys and scoring
 * values, storeResult hands resultstore::store a callback that fills a row from the exam, the
 * student and the scored sheet, and reevaluate scores every row of a view again. Both paths go
 * through writeScores, so a read and a re-evaluation write the same fields.
 */
#include "sheets/kttresult.h"

#include "platform/db/dataset.h"
#include "platform/db/table.h"

namespace kttresult {

namespace {

bool writeScores(db::Dataset& results, const scoring::KttResult& r) {
    // Each setter runs even after an earlier one fails, since &= does not short-circuit; the
    // result is false if any of them failed.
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
    // The raw Value is copied, and the result is false when the target refuses it.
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

StoreOutcome storeResult(db::Table& results, db::Dataset& students, db::Dataset& definitions, const KttExam& exam,
                         const KttSheet& sheet, const resultstore::Hooks& hooks) {
    StoreOutcome outcome;
    const resultstore::Key key{QStringLiteral("Ders"), exam.lesson, exam.examCode,
                               students.FieldByName(QStringLiteral("OgrNo"))->AsLargeInt()};
    // outcome.result is filled only when store runs this callback, so on an early failure it stays
    // default.
    const auto compose = [&](db::Dataset& row) {
        bool ok = row.FieldByName(QStringLiteral("SinavKd"))->setAsString(exam.examCode);
        ok &= copy(row, QStringLiteral("SinavAd"), definitions, QStringLiteral("SinavAdi"));
        ok &= copy(row, QStringLiteral("SinavTar"), definitions, QStringLiteral("SinavTar"));
        ok &= row.FieldByName(QStringLiteral("Ders"))->setAsString(exam.lesson);
        for (const char* name : {"Ad", "Soyad", "CepTel", "OgrNo"})
            ok &= copy(row, QLatin1String(name), students, QLatin1String(name));
        ok &= copy(row, QStringLiteral("OgrRef"), students, QStringLiteral("REF"));
        ok &= copy(row, QStringLiteral("Sinif"), students, QStringLiteral("Sinif"));
        ok &= copy(row, QStringLiteral("Sube"), students, QStringLiteral("Sube"));
        // Reading uses scoreKttSheet, with the booklet settling the header describes; reevaluate
        // uses scoreKtt on the stored booklet.
        outcome.result = scoring::scoreKttSheet(sheet.booklet, sheet.answers, definitionOf(definitions));
        ok &= writeScores(row, outcome.result);
        return ok;
    };
    outcome.written = resultstore::store(results, key, compose, hooks);
    outcome.stored = outcome.written.stored;
    // A store that replaced no existing row counts as a new row.
    outcome.newRow = !outcome.written.replaced;
    outcome.error = outcome.written.error;
    return outcome;
}

ReevaluationOutcome reevaluate(db::Dataset& results, const scoring::KttDefinition& definition) {
    ReevaluationOutcome outcome;
    // The walk starts at the first row of the current view. On a failure, Cancel drops the pending
    // edit, the cursor stays on that row, and rows counts only the rows posted before it.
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
