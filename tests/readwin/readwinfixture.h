/*
 * Fills the shared data module with the rows the reading-window tests need: students, lessons,
 * KTT, SBS and LGS exam definitions, and the settings row. Each add method passes one list of
 * field-name and value pairs to put for one table of dm. Fields the tests never vary, such as the
 * exam date and the phone number, get fixed values. setSettings works on the settings table
 * directly and edits its first row when there is one, so repeated calls change the same row
 * instead of adding rows.
 */
#pragma once

#include <QDate>

#include "tests/common/datamodule.h"

// A data module with the rows the reading windows need: students, lessons,
// exam definitions, the settings row.
struct ReadWinFixture : DataModuleFixture {
    void addStudent(int number, const QString& sinif, const QString& sube, const QString& ad, const QString& soyad) {
        put(*dm->Togrenci, {{"OgrNo", number},
                            {"Sinif", sinif},
                            {"Sube", sube},
                            {"Ad", ad},
                            {"Soyad", soyad},
                            {"CepTel", "5550001122"}});
    }

    void addLesson(const QString& name) { put(*dm->TDers, {{"DersAdi", name}}); }

    // keyB, maxPuan and dy default to an empty booklet-B key, 100 and 0, so a test that only cares
    // about booklet A passes a single key.
    void addKttExam(const QString& lesson, const QString& code, const QString& name, const QString& keyA,
                    const QString& keyB = {}, double maxPuan = 100, int dy = 0) {
        put(*dm->TSnvTanim, {{"Ders", lesson},
                             {"SinavKd", code},
                             {"SinavAdi", name},
                             {"SinavTar", QDate(2026, 11, 20)},
                             {"CevapA", keyA},
                             {"CevapB", keyB},
                             {"MaxPuan", maxPuan},
                             {"DY", dy}});
    }

    // An SBS-TEOG exam whose booklet-A keys are the given texts, lessons in
    // the order T, M, F, S, ing, Din.
    void addSbsExam(const QString& sinif, const QString& code, const QStringList& keysA) {
        const QStringList fields = {"TurkceA", "MatA", "FenA", "SosA", "ingA", "DinA"};
        QList<QPair<QString, QVariant>> values = {
            {"Sinif", sinif}, {"SinavKd", code}, {"SinavAdi", "Deneme " + code}, {"SinavTar", QDate(2026, 11, 20)},
            {"Taban", 100},   {"DY", 3}};
        // QStringList::value gives an empty string past the end, so with fewer than six keys the
        // remaining lessons get empty keys instead of the call failing.
        for (int i = 0; i < fields.size(); ++i)
            values.append({fields.at(i), keysA.value(i)});
        for (const char* k : {"TK", "MK", "FK", "SK", "ingK", "DinK"})
            values.append({k, 4});
        put(*dm->TSbsSnv, values);
    }

    void addLgsExam(const QString& sinif, const QString& code, const QString& verbalA, const QString& numericalA) {
        put(*dm->TLgsSnv, {{"Sinif", sinif},
                           {"SinavKd", code},
                           {"SinavAdi", "LGS " + code},
                           {"SinavTar", QDate(2026, 11, 20)},
                           {"SozA", verbalA},
                           {"SayA", numericalA},
                           {"TurSS", 20},
                           {"SosSS", 10},
                           {"DinSS", 10},
                           {"ingSS", 10},
                           {"MatSS", 25},
                           {"FenSS", 25},
                           {"Taban", 100},
                           {"MaxP", 500},
                           {"DY", 3}});
    }

    void setSettings(int minOkuma, int ciftark, const QString& sesuyari) {
        db::Table& ayar = *dm->TAyar;
        // The table is positioned on its first row before checking IsEmpty, so an existing row is
        // edited in place and a row is appended only when the table has none.
        ayar.First();
        if (ayar.IsEmpty())
            ayar.Append();
        else
            ayar.Edit();
        ayar.FieldByName("MinOkuma")->setValue(minOkuma);
        ayar.FieldByName("Ciftark")->setValue(ciftark);
        ayar.FieldByName("Sesuyari")->setValue(sesuyari);
        // A failed Post stops the whole run with the table's error, so later reads never run
        // against stale settings.
        if (!ayar.Post())
            qFatal("settings: %s", qPrintable(ayar.lastError()));
    }
};
