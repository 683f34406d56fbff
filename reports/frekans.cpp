/*
 * Builds the question frequency table. A reader turns each selected row into a FrekansInput:
 * ReadKttFrekansRow for KTT rows, or SeviyeFrekansReader using the definition's key of booklet A
 * or B. RebuildFrekans reads all rows, CountFrekans tallies them per booklet and question, and
 * WriteFrekans replaces the Frekans table with the tallies in one script. SbsLessonFields and
 * LgsLessonFields supply the field names for each lesson index.
 */
#include "reports/frekans.h"

#include <QHash>
#include <QPair>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"

namespace {

// Past the end of the text there is no character, so the result is an empty string.
QString charAt(const QString& text, int i) { return i < text.size() ? QString(text.at(i)) : QString(); }

bool sameAnswer(const QString& a, const QString& c, FrekansRule rule) {
    if (rule == FrekansRule::Ktt)
        return a.toUpper() == c.toUpper();
    return a.compare(c, Qt::CaseInsensitive) == 0;
}

QString sqlInt(int value) { return QString::number(value); }

} // namespace

// There is one output row per (booklet, question number), in first-seen order; place maps each
// pair to its index in out. Example: booklet A, key "AB", answers "Ac": question 1 counts as
// correct with A incremented; question 2 counts as wrong with C incremented.
QList<FrekansRow> CountFrekans(const QList<FrekansInput>& rows, FrekansRule rule) {
    QList<FrekansRow> out;
    QHash<QPair<QString, int>, int> place;
    // Only KTT counts answer E; an E under the level rule counts as wrong with no letter column.
    const QString letters = rule == FrekansRule::Ktt ? QStringLiteral("ABCDE") : QStringLiteral("ABCD");
    for (const FrekansInput& in : rows) {
        for (int i = 1; i <= in.n; ++i) {
            const auto slot = qMakePair(in.kt, i);
            auto found = place.constFind(slot);
            if (found == place.constEnd()) {
                FrekansRow fresh;
                fresh.KT = in.kt;
                fresh.SoruNo = i;
                // The correct answer is taken from the key of the first input that creates the
                // slot.
                fresh.DogruCevap = charAt(in.key, i - 1);
                // The number of all inputs, across every booklet.
                fresh.Toplam = int(rows.size());
                // Only the level rule counts blanks; under KTT BosToplam stays empty and is
                // written as NULL.
                if (rule == FrekansRule::Seviye)
                    fresh.BosToplam = 0;
                out << fresh;
                found = place.insert(slot, int(out.size()) - 1);
            }
            FrekansRow& r = out[found.value()];
            const QString a = charAt(in.answers, i - 1);
            const QString c = charAt(in.key, i - 1);
            if (sameAnswer(a, c, rule))
                ++r.DogruToplam;
            else
                ++r.YanlisToplam;
            // Wrong answers are stored in lower case and still count under their letter.
            int* counts[] = {&r.AToplam, &r.BToplam, &r.Ctoplam, &r.DToplam, &r.EToplam};
            for (int k = 0; k < letters.size(); ++k)
                if (a.compare(QString(letters.at(k)), Qt::CaseInsensitive) == 0)
                    ++*counts[k];
            if (rule == FrekansRule::Seviye && a.trimmed().isEmpty())
                *r.BosToplam += 1;
        }
    }
    return out;
}

bool WriteFrekans(db::Database* database, const QList<FrekansRow>& rows, db::Table* frekans, QString* error) {
    // The whole table is deleted and refilled in one script run by a single ExecSQL; on failure
    // the error comes from the query.
    QStringList script{QStringLiteral("Delete From Frekans;")};
    for (const FrekansRow& r : rows) {
        script << "Insert Into Frekans (KT,SoruNo,DogruCevap,DogruToplam,YanlisToplam,AToplam,BToplam,Ctoplam,"
                  "DToplam,EToplam,Toplam,BosToplam) Values (" +
                      QStringList{db::quoteString(r.KT),
                                  sqlInt(r.SoruNo),
                                  db::quoteString(r.DogruCevap),
                                  sqlInt(r.DogruToplam),
                                  sqlInt(r.YanlisToplam),
                                  sqlInt(r.AToplam),
                                  sqlInt(r.BToplam),
                                  sqlInt(r.Ctoplam),
                                  sqlInt(r.DToplam),
                                  sqlInt(r.EToplam),
                                  sqlInt(r.Toplam),
                                  r.BosToplam ? sqlInt(*r.BosToplam) : QStringLiteral("NULL")}
                          .join(',') +
                      ");";
    }
    db::Query writer;
    writer.setDatabase(database);
    writer.setText(script.join('\n'));
    if (!writer.ExecSQL()) {
        if (error)
            *error = writer.lastError();
        return false;
    }
    // An open Frekans table is refreshed so its views show the new rows.
    if (frekans && frekans->Active())
        frekans->Refresh();
    return true;
}

bool ReadKttFrekansRow(db::Dataset& row, FrekansInput* out, QString* error) {
    Q_UNUSED(error);
    out->kt = row.FieldByName(QStringLiteral("KT"))->AsString();
    out->answers = row.FieldByName(QStringLiteral("Cevap"))->AsString();
    out->key = row.FieldByName(QStringLiteral("DCevap"))->AsString();
    out->n = row.FieldByName(QStringLiteral("SS"))->AsInteger();
    return true;
}

FrekansRowReader SeviyeFrekansReader(db::Dataset* definition, const QString& answersField, const QString& keyPrefix,
                                     const QString& lengthField) {
    // Captured by value, so the definition pointer and field names must stay valid as long as the
    // reader is used.
    return [=](db::Dataset& row, FrekansInput* out, QString* error) {
        out->kt = row.FieldByName(QStringLiteral("KT"))->AsString();
        // Only booklets A and B have keys; another letter would name a key
        // field that does not exist.
        db::Field* key = (out->kt == QLatin1String("A") || out->kt == QLatin1String("B"))
                             ? definition->field(keyPrefix + out->kt)
                             : nullptr;
        if (!key) {
            if (error)
                *error = QStringLiteral("%1 numaralı öğrencinin kitapçık türü (%2) A ya da B değil; "
                                        "soru frekansları hesaplanamadı.")
                             .arg(row.FieldByName(QStringLiteral("OgrNo"))->AsString(), out->kt);
            return false;
        }
        out->answers = row.FieldByName(answersField)->AsString();
        out->key = key->AsString();
        // The question count is the length of the text in the definition's length field, not a
        // number stored in it.
        out->n = int(definition->FieldByName(lengthField)->AsString().size());
        return true;
    };
}

bool RebuildFrekans(db::Query* selection, const FrekansRowReader& reader, FrekansRule rule, db::Table* frekans,
                    const std::function<void(int done)>& progress, QString* error) {
    QList<FrekansInput> inputs;
    int done = 0;
    // All rows are read before anything is written, so a reader failure stops here and leaves
    // Frekans as it was.
    for (selection->First(); !selection->Eof(); selection->Next()) {
        FrekansInput in;
        if (!reader(*selection, &in, error))
            return false;
        inputs << in;
        if (progress)
            progress(++done);
    }
    return WriteFrekans(selection->database(), CountFrekans(inputs, rule), frekans, error);
}

// Indexes 0 to 5 pick a lesson; any other index gives default-constructed fields through value().
SeviyeLessonFields SbsLessonFields(int lessonIndex) {
    static const QList<SeviyeLessonFields> lessons{{"TCevap", "Turkce", "TurkceA"}, {"MCevap", "Mat", "MatA"},
                                                   {"DinCevap", "Din", "DinA"},     {"FCevap", "Fen", "FenA"},
                                                   {"SCevap", "Sos", "SosA"},       {"ingCevap", "ing", "ingA"}};
    return lessons.value(lessonIndex);
}

// Only indexes 0 and 1 are listed; others give default-constructed fields.
SeviyeLessonFields LgsLessonFields(int lessonIndex) {
    static const QList<SeviyeLessonFields> lessons{{"SozCevap", "Soz", "SozA"}, {"SayCevap", "Say", "SayA"}};
    return lessons.value(lessonIndex);
}
