#pragma once

#include <QDate>

#include "platform/db/sqltext.h"
#include "tests/common/datamodule.h"

// A data module with helpers to put students and exam definitions in and to
// filter a result view the way the reading windows do.
struct ResultsFixture : DataModuleFixture {
    // Adds a student and leaves it the current row.
    void addStudent(int number, const QString& sinif, const QString& sube, const QString& ad = "Ada",
                    const QString& soyad = "Yıldız", const QString& tc = "12345678901") {
        put(*dm->Togrenci,
            {{"OgrNo", number}, {"Sinif", sinif}, {"Sube", sube}, {"Ad", ad}, {"Soyad", soyad}, {"TCkimlik", tc}});
        if (!dm->Togrenci->Locate("OgrNo", number))
            qFatal("student %d not found", number);
    }

    bool chooseStudent(int number) { return dm->Togrenci->Locate("OgrNo", number); }

    // Filters a result table as the reading windows do: exam code and class,
    // and branch when one is given.
    static void filterResults(db::Table& results, const QString& exam, const QString& sinif, const QString& sube = {}) {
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
    static bool rowOf(db::Table& results, int number) { return results.Locate("OgrNo", number); }

    static QString text(db::Dataset& table, const QString& field) { return table.FieldByName(field)->AsString(); }
    static int integer(db::Dataset& table, const QString& field) { return table.FieldByName(field)->AsInteger(); }
    static double number(db::Dataset& table, const QString& field) { return table.FieldByName(field)->AsFloat(); }
};
