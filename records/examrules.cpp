/*
 * Builds the filter and SQL texts, the messages and the per-kind default field lists of the exam
 * definition windows. It also runs selects or multi-line commands on a scratch query. Lesson,
 * class and code values go in through db::quoteString, while table names and the REF number are
 * inserted as they are. The copy of per-class defaults and the SBS maximum-point sum and label
 * text live here too.
 */
#include "records/examrules.h"

#include "platform/db/field.h"
#include "platform/db/sqltext.h"

namespace records {

using db::quoteString;

QString LessonFilter(const QString& lesson) { return QStringLiteral("Ders =") + quoteString(lesson); }

QString LessonFilterOnExit(const QString& lesson) { return QStringLiteral("Ders=") + quoteString(lesson); }

QString ClassFilter(const QString& classValue) { return QStringLiteral("Sinif =") + quoteString(classValue); }

QString KttDuplicateSql(const QString& lesson, const QString& code) {
    return QStringLiteral("Select *  from snvtanim where (Ders=") + quoteString(lesson) +
           QStringLiteral(") and (SinavKd=") + quoteString(code) + QStringLiteral(")");
}

// The REF condition is appended after the last bracket. For example, ref 12 adds " and (REF<>12)",
// so the row with REF 12 is not taken for its own duplicate.
QString KttDuplicateSqlExcept(const QString& lesson, const QString& code, qint64 ref) {
    return KttDuplicateSql(lesson, code) + QStringLiteral(" and (REF<>") + QString::number(ref) + QStringLiteral(")");
}

// Returns two lines, the second beginning with And, for RunLines to add as separate lines of one
// statement.
QStringList KttResultDeleteSql(const QString& code, const QString& lesson) {
    return {QStringLiteral("Delete From SnvSonuc Where (SinavKd=") + quoteString(code) + QStringLiteral(")"),
            QStringLiteral("And (Ders=") + quoteString(lesson) + QStringLiteral(")")};
}

QString ClassExamDuplicateSql(const QString& table, const QString& classValue, const QString& code) {
    return QStringLiteral("Select *  from ") + table + QStringLiteral(" where (Sinif=") + quoteString(classValue) +
           QStringLiteral(") and (SinavKd=") + quoteString(code) + QStringLiteral(")");
}

QStringList ClassExamResultDeleteSql(const QString& resultTable, const QString& classValue, const QString& code) {
    // Same two-line shape as the KTT delete, with class taking the place of lesson and the result
    // table given by the kind.
    return {QStringLiteral("Delete From ") + resultTable + QStringLiteral(" where (Sinif =") + quoteString(classValue) +
                QStringLiteral(")"),
            QStringLiteral("AND (Sinavkd =") + quoteString(code) + QStringLiteral(")")};
}

// The query is closed first so it can take new text even if an earlier select left it open. When
// Open fails, the && stops there, so IsEmpty is never asked of an unopened query.
bool SelectFindsRow(db::Query* query, const QString& select) {
    query->Close();
    query->SQL().clear();
    query->SQL().add(select);
    return query->Open() && !query->IsEmpty();
}

// Lines are added in list order, so the first line must begin the statement.
bool RunLines(db::Query* query, const QStringList& lines) {
    query->Close();
    query->SQL().clear();
    for (const QString& line : lines)
        query->SQL().add(line);
    return query->ExecSQL();
}

QString KttDuplicateMessage(const QString& lesson, const QString& code) {
    return lesson + QStringLiteral(" Dersi İçin ") + code + QStringLiteral(" Kodlu Başka Bir Sınav Tanımlanmış") +
           MessageLineBreak + QStringLiteral("Lütfen Bu Sınava Başka Bir Kod Vermeyi Deneyin");
}

QString ClassExamDuplicateMessage() {
    return QStringLiteral("Bu Sınav Kodu Daha Önce Kullanılmıştır.") + MessageLineBreak +
           QStringLiteral("Lütfen Sınav Kodunu Değiştirip Tekrar Deneyiniz.");
}

QString ClassExamDeleteQuestion(const QString& code) {
    return code + QStringLiteral(" Nolu Sınavın Tüm Bilgileri ve Öğrenci Sonuçları SİLİNECEK EMİN MİSİNİZ ?");
}

const QStringList& SbsDefaultFields() {
    static const QStringList fields{QStringLiteral("Taban"), QStringLiteral("TK"), QStringLiteral("MK"),
                                    QStringLiteral("FK"),    QStringLiteral("SK"), QStringLiteral("ingK")};
    return fields;
}

const QStringList& LgsDefaultFields() {
    static const QStringList fields{QStringLiteral("Taban"), QStringLiteral("MaxP"),  QStringLiteral("TurSS"),
                                    QStringLiteral("MatSS"), QStringLiteral("FenSS"), QStringLiteral("SosSS"),
                                    QStringLiteral("ingSS"), QStringLiteral("DinSS")};
    return fields;
}

// Locate runs first, so a class with no defaults row leaves the target's state untouched. A
// failure on a later field leaves the earlier fields already set and the row in edit. For example,
// the SBS list copies Taban, TK, MK, FK, SK and ingK, in that order.
CopyResult CopyClassDefaults(db::Dataset* defaults, db::Dataset* target, const QString& classValue,
                             const QStringList& fields) {
    if (!defaults->Locate(QStringLiteral("Sinif"), classValue))
        return CopyResult::NoDefaults;
    if (!target->isEditing() && !target->Edit())
        return CopyResult::Failed;
    for (const QString& name : fields) {
        if (!target->FieldByName(name)->setValue(defaults->FieldByName(name)->Value()))
            return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

double KttMaxPoint(double typed) { return typed == 0 ? 100 : typed; }

// Each product is widened to long double before it is added. For example, taban 100, tk 4 with 20
// Türkçe questions and every other term 0 gives 100 + 80 = 180.
long double SbsMaxPoint(const SbsMaxPointTerms& t) {
    return (long double)t.taban + (long double)t.tk * t.turkce + (long double)t.mk * t.mat + (long double)t.fk * t.fen +
           (long double)t.sk * t.sos + (long double)t.ingK * t.ing;
}

// The shown texts are put in as typed, so the label repeats what the edits show. Only the maximum
// is formatted, narrowed to double and written with pattern 0.000.
QString SbsMaxPointText(const SbsMaxPointTexts& shown, long double maximum) {
    return QStringLiteral("MAX PUAN :(") + shown.taban + QStringLiteral("+(Türkçe Net x ") + shown.tk +
           QStringLiteral(")+") + LabelLineBreak + QStringLiteral("(MAT. Net x ") + shown.mk + QStringLiteral(")+") +
           LabelLineBreak + QStringLiteral("(FEN/H.Bil. Net x ") + shown.fk + QStringLiteral(")+") + LabelLineBreak +
           QStringLiteral("(Sos. Net x ") + shown.sk + QStringLiteral(")+") + LabelLineBreak +
           QStringLiteral("(İngilizce. Net x ") + shown.ingK + QStringLiteral(")=") +
           db::formatNumber(double(maximum), QStringLiteral("0.000"));
}

} // namespace records
