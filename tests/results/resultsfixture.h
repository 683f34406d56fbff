#pragma once

#include "app/data/tdm.h"
#include "platform/db/sqltext.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A data module on a temporary program folder, with helpers to put students
// and exam definitions in and to filter a result view the way the reading
// windows do.
struct ResultsFixture {
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;

    ResultsFixture()
    {
        dm = std::make_unique<TDM>(dir.path());
        if (!dm->lastError().isEmpty())
            qFatal("data module: %s", qPrintable(dm->lastError()));
    }

    using Values = QList<QPair<QString, QVariant>>;

    static void put(db::Dataset &table, const Values &values)
    {
        if (!table.Append())
            qFatal("append: %s", qPrintable(table.lastError()));
        set(table, values);
        if (!table.Post())
            qFatal("post: %s", qPrintable(table.lastError()));
    }

    static void set(db::Dataset &table, const Values &values)
    {
        for (const auto &[name, value] : values) {
            if (!table.FieldByName(name)->setValue(value))
                qFatal("%s: %s", qPrintable(name), qPrintable(table.lastError()));
        }
    }

    // Adds a student and leaves it the current row.
    void addStudent(int number, const QString &sinif, const QString &sube, const QString &ad = "Ada",
                    const QString &soyad = "Yıldız", const QString &tc = "12345678901")
    {
        put(*dm->Togrenci, {{"OgrNo", number}, {"Sinif", sinif}, {"Sube", sube}, {"Ad", ad},
                            {"Soyad", soyad}, {"TCkimlik", tc}});
        if (!dm->Togrenci->Locate("OgrNo", number))
            qFatal("student %d not found", number);
    }

    bool chooseStudent(int number) { return dm->Togrenci->Locate("OgrNo", number); }

    // Filters a result table as the reading windows do: exam code and class,
    // and branch when one is given.
    static void filterResults(db::Table &results, const QString &exam, const QString &sinif,
                              const QString &sube = {})
    {
        QString filter = "SinavKd =" + db::quoteString(exam);
        if (!sube.isEmpty())
            filter += " And Sube =" + db::quoteString(sube);
        filter += " And Sinif =" + db::quoteString(sinif);
        results.setFiltered(false);
        results.setFilter(filter);
        if (!results.setFiltered(true))
            qFatal("filter: %s", qPrintable(results.lastError()));
    }

    // The row of a student in a result view, made current.
    static bool rowOf(db::Table &results, int number) { return results.Locate("OgrNo", number); }

    static QString text(db::Dataset &table, const QString &field)
    {
        return table.FieldByName(field)->AsString();
    }
    static int integer(db::Dataset &table, const QString &field)
    {
        return table.FieldByName(field)->AsInteger();
    }
    static double number(db::Dataset &table, const QString &field)
    {
        return table.FieldByName(field)->AsFloat();
    }
};
