#pragma once

#include "app/data/tdm.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A data module on a temporary program folder with the rows the reading
// windows need: students, lessons, exam definitions, the settings row.
struct ReadWinFixture {
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;

    ReadWinFixture()
    {
        dm = std::make_unique<TDM>(dir.path());
        if (!dm->lastError().isEmpty())
            qFatal("data module: %s", qPrintable(dm->lastError()));
    }

    static void put(db::Dataset &table, const QList<QPair<QString, QVariant>> &values)
    {
        if (!table.Append())
            qFatal("append: %s", qPrintable(table.lastError()));
        for (const auto &[name, value] : values) {
            if (!table.FieldByName(name)->setValue(value))
                qFatal("%s: %s", qPrintable(name), qPrintable(table.lastError()));
        }
        if (!table.Post())
            qFatal("post: %s", qPrintable(table.lastError()));
    }

    void addStudent(int number, const QString &sinif, const QString &sube, const QString &ad,
                    const QString &soyad)
    {
        put(*dm->Togrenci, {{"OgrNo", number}, {"Sinif", sinif}, {"Sube", sube}, {"Ad", ad},
                            {"Soyad", soyad}, {"CepTel", "5550001122"}});
    }

    void addLesson(const QString &name) { put(*dm->TDers, {{"DersAdi", name}}); }

    void addKttExam(const QString &lesson, const QString &code, const QString &name,
                    const QString &keyA, const QString &keyB = {}, double maxPuan = 100, int dy = 0)
    {
        put(*dm->TSnvTanim, {{"Ders", lesson}, {"SinavKd", code}, {"SinavAdi", name},
                             {"SinavTar", QDate(2026, 11, 20)}, {"CevapA", keyA}, {"CevapB", keyB},
                             {"MaxPuan", maxPuan}, {"DY", dy}});
    }

    void setSettings(int minOkuma, int ciftark, const QString &sesuyari)
    {
        db::Table &ayar = *dm->TAyar;
        ayar.First();
        if (ayar.IsEmpty())
            ayar.Append();
        else
            ayar.Edit();
        ayar.FieldByName("MinOkuma")->setValue(minOkuma);
        ayar.FieldByName("Ciftark")->setValue(ciftark);
        ayar.FieldByName("Sesuyari")->setValue(sesuyari);
        if (!ayar.Post())
            qFatal("settings: %s", qPrintable(ayar.lastError()));
    }
};
