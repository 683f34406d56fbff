/*
 * Turns one exam's results into e-Okul's layout. ReadEOkulRows fills EOkulRow values from a single
 * query. EOkulSheet turns them into a three-column report sheet, and EOkulClipboardText into a
 * paste column. EOkulScore rounds each stored score, and EOkulTitle names the file.
 */
#include "reports/eokul.h"

#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/report/export_sheet.h"

#include <algorithm>
#include <cmath>

int EOkulScore(double puan) {
    // Scores are stored to two decimals: 84.5 may be kept as 84.4999...
    const double clamped = std::clamp(puan, 0.0, 100.0);
    // The small extra keeps a stored 84.49999999 at 85 after flooring, while 84.49 still gives 84;
    // values are first clamped to 0..100.
    return int(std::floor(clamped + 0.5 + 1e-7));
}

bool ReadEOkulRows(db::Database* data, const QString& lesson, const QString& exam, const QString& sinif,
                   const QString& sube, QList<EOkulRow>* rows, QString* error) {
    // The exam condition and the class condition are each used in both halves of the Union.
    const QString result =
        QStringLiteral("(s.Ders = %1) And (s.SinavKd = %2)").arg(db::quoteString(lesson), db::quoteString(exam));
    const QString classOf =
        QStringLiteral("(Sinif = %1) And (Sube = %2)").arg(db::quoteString(sinif), db::quoteString(sube));
    db::Query q;
    q.setDatabase(data);
    // The first half takes each student of the class with the highest result in the exam, or NULL.
    // The second half adds the class's results whose number is not in Ogrenci. Order By 1 sorts
    // everything by school number.
    q.setText(QStringLiteral("Select o.OgrNo, o.Ad, o.Soyad, "
                             "(Select Max(s.Puan) From SnvSonuc s Where (s.OgrNo = o.OgrNo) And %1) "
                             "From Ogrenci o Where %2 "
                             "Union All "
                             "Select s.OgrNo, s.Ad, s.Soyad, s.Puan From SnvSonuc s Where %1 And %2 "
                             "And Not Exists (Select 1 From Ogrenci o Where o.OgrNo = s.OgrNo) "
                             "Order By 1")
                  .arg(result, classOf));
    if (!q.Open()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    rows->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        EOkulRow row;
        row.number = q.field(0)->AsLargeInt();
        // Trimmed again after joining, so a missing first or last name leaves no stray space.
        row.name = (q.field(1)->AsString().trimmed() + QLatin1Char(' ') + q.field(2)->AsString().trimmed()).trimmed();
        if (!q.field(3)->IsNull())
            row.score = EOkulScore(q.field(3)->AsFloat());
        *rows << row;
    }
    return true;
}

report::Sheet EOkulSheet(const QList<EOkulRow>& rows) {
    report::Sheet sheet;
    sheet.columnLefts = {0, 80, 330};
    sheet.columnWidths = {80, 250, 60};
    report::SheetRow head;
    const QStringList headings = {QStringLiteral("Öğrenci No"), QStringLiteral("Adı Soyadı"), QStringLiteral("Puan")};
    for (int c = 0; c < headings.size(); ++c)
        head.cells << report::SheetCell{c, headings[c], false, 0, true};
    sheet.rows << head;
    for (const EOkulRow& r : rows) {
        report::SheetRow row;
        row.cells << report::SheetCell{0, QString::number(r.number), true, double(r.number), false}
                  << report::SheetCell{1, r.name, false, 0, false};
        // A student without a result gets no third cell, leaving the score blank.
        if (r.score)
            row.cells << report::SheetCell{2, QString::number(*r.score), true, double(*r.score), false};
        sheet.rows << row;
    }
    return sheet;
}

QString EOkulClipboardText(const QList<EOkulRow>& rows) {
    QString text;
    // One line per row in the given order, so pasted scores line up with a list in the same order;
    // a missing score leaves its line empty.
    for (const EOkulRow& r : rows)
        text += (r.score ? QString::number(*r.score) : QString()) + QLatin1Char('\n');
    return text;
}

QString EOkulTitle(const QString& sinif, const QString& sube, const QString& lesson, const QString& exam) {
    return QStringLiteral("e-Okul %1-%2 %3 %4").arg(sinif, sube, lesson, exam);
}
