/*
 * Extends ExamFixture with helpers that each insert one row into one of the three result tables
 * (TSnvSonuc, TSBSSonuc, TLgsSonuc) through put. Each helper fills the columns the report queries
 * read and derives the rest from its arguments. count and run then read the database back. count
 * asks for a table's row count. run opens a line-wise SQL text on the shared query dm->Query1 and
 * flattens each row into a string of "|"-joined columns. Because run reuses Query1, each call
 * replaces the previous result set, and a failing query or unknown column ends the process through
 * qFatal instead of returning.
 */
#pragma once

#include <QDate>

#include "reports/reportsql.h"
#include "tests/records-exams/examfixture.h"

// The data module of the record tests with helpers that store result rows of
// the three exam kinds, as the scoring would have written them.
struct ResultFixture : ExamFixture {
    // The surname is always the first name plus "oğlu". The question count SS is the key's length,
    // D is the net cut toward zero (net 3 stores D 3, net -1 stores D -1) and Y is always 0, so
    // these counts need not agree with the answers.
    void addKttResult(int ogrNo, const QString& ad, const QString& sinif, const QString& sube, const QString& ders,
                      const QString& exam, const QDate& date, double net, double puan, double yuzde,
                      const QString& kt = "A", const QString& cevap = {}, const QString& key = {}) {
        put(*dm->TSnvSonuc, {{"OgrNo", ogrNo},
                             {"Ad", ad},
                             {"Soyad", ad + "oğlu"},
                             {"Sinif", sinif},
                             {"Sube", sube},
                             {"Ders", ders},
                             {"SinavKd", exam},
                             {"SinavAd", "Sınav " + exam},
                             {"SinavTar", date},
                             {"SS", int(key.size())},
                             {"D", int(net)},
                             {"Y", 0},
                             {"N", net},
                             {"Puan", puan},
                             {"Yuzde", yuzde},
                             {"KT", kt},
                             {"Cevap", cevap},
                             {"DCevap", key}});
    }

    // Only the number, names, class, branch, exam, total net, points, booklet and Turkish answers
    // vary. The date, the Turkish key "ABCD" and its counts (2 right, 1 wrong, net 1.67, 50
    // percent) are the same for every row.
    void addSbsResult(int ogrNo, const QString& ad, const QString& sinif, const QString& sube, const QString& exam,
                      double topN, double puan, const QString& kt = "A", const QString& tCevap = {}) {
        put(*dm->TSBSSonuc, {{"OgrNo", ogrNo},
                             {"OgrAd", ad},
                             {"OgrSoyad", ad + "oğlu"},
                             {"Sinif", sinif},
                             {"Sube", sube},
                             {"SinavKd", exam},
                             {"Sinavadi", "Deneme " + exam},
                             {"SinavTar", QDate(2026, 11, 20)},
                             {"TopN", topN},
                             {"SBSPuan", puan},
                             {"KT", kt},
                             {"TCevap", tCevap},
                             {"TDCevap", "ABCD"},
                             {"TD", 2},
                             {"TY", 1},
                             {"TN", 1.67},
                             {"TYuzde", 50}});
    }

    // The verbal and numeric nets are each half of topN, so topN 30 stores SozN and SayN of 15.
    // Their points and keys are not set.
    void addLgsResult(int ogrNo, const QString& ad, const QString& sinif, const QString& sube, const QString& exam,
                      double topN, double puan, const QString& kt = "A", const QString& sozCevap = {},
                      const QString& sayCevap = {}) {
        put(*dm->TLgsSonuc, {{"OgrNo", ogrNo},
                             {"OgrAd", ad},
                             {"OgrSoyad", ad + "oğlu"},
                             {"Sinif", sinif},
                             {"Sube", sube},
                             {"SinavKd", exam},
                             {"Sinavadi", "LGS " + exam},
                             {"SinavTar", QDate(2026, 11, 20)},
                             {"TopN", topN},
                             {"LgsPuan", puan},
                             {"KT", kt},
                             {"SozCevap", sozCevap},
                             {"SayCevap", sayCevap},
                             {"SozN", topN / 2},
                             {"SayN", topN / 2}});
    }

    int count(const QString& table) const {
        // The table name is pasted into the SQL as it stands. If rows() gives nothing, value(0) is
        // an empty string and the count reads as 0.
        return rows(QStringLiteral("select count(*) from ") + table).value(0).toInt();
    }

    // Runs the lines on the scratch query and gives its rows as rows() does.
    QStringList run(const QStringList& lines, const QString& columns = {}) {
        QString error;
        // qFatal aborts the whole test process, so a bad SQL text shows as a crash with the
        // engine's error rather than as a row mismatch.
        if (!OpenWithLines(dm->Query1, lines, &error))
            qFatal("query: %s", qPrintable(error));
        QStringList out;
        // Without columns every row becomes an empty string, so only the number of rows can be
        // compared. With "OgrNo,Puan" a row reads like "2|90".
        const QStringList names = columns.isEmpty() ? QStringList() : columns.split(',');
        for (dm->Query1->First(); !dm->Query1->Eof(); dm->Query1->Next()) {
            QStringList cols;
            for (const QString& name : names) {
                db::Field* f = dm->Query1->field(name);
                // A misspelled or unselected column is fatal instead of giving an empty cell that
                // could still match an expected value.
                if (!f)
                    qFatal("no column %s", qPrintable(name));
                cols << f->AsString();
            }
            out << cols.join('|');
        }
        return out;
    }
};
