/*
 * Builds an open database in a fresh temporary folder with one table, Ogr, of ten typed fields and
 * two indexes, inserts five pupils through plain SQL and only then opens the table as a view, so
 * each test starts in browse mode on record 1 with all five rows. numbers reads the view and
 * stored reads the database directly, letting a test compare what is shown with what is saved.
 */
#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "platform/db/database.h"
#include "platform/db/table.h"
#include "tests/common/fixture.h"
#include "tests/common/sql.h"

// A database in a temporary folder with one table of pupils:
//   OgrNo Sinif Sube Ad
//   3     5     A    Ali
//   1     5     B    Ayşe
//   2     6     A    O'Brien
//   5     5     A    ali
//   4     6     B    Zeki
struct Fixture {
    // Declared first, so the folder exists before the members below use it and is removed only
    // after they are destroyed.
    QTemporaryDir dir;
    db::Database database;
    db::Table table;

    static QList<db::FieldDef> fields() {
        using db::FieldType;
        return {
            {"REF", FieldType::AutoInc, 0, {}, 0, true},
            {"Sinif", FieldType::String, 10, "SINIF"},
            {"Sube", FieldType::String, 10, "ŞUBE"},
            {"OgrNo", FieldType::Integer, 0, "Numara", 6},
            {"Ad", FieldType::String, 20, "AD"},
            {"Tc", FieldType::String, 10},
            {"Puan", FieldType::Float, 0, {}, 0, false, "0.000"},
            {"Tar", FieldType::Date},
            {"Foto", FieldType::Blob, 0, {}, 0, true},
            {"Aktif", FieldType::String, 5},
        };
    }

    Fixture() {
        database.setFolder(dir.filePath("Data"));
        QVERIFY2(database.Open(), qPrintable(database.lastError()));
        table.setDatabase(&database);
        table.setTableName("Ogr");
        // IDXNo, with true as its third value, is unique on OgrNo; IDXSinif orders by the
        // semicolon-separated Sinif, Sube and OgrNo.
        table.setDefinitions(fields(), {{"IDXNo", "OgrNo", true}, {"IDXSinif", "Sinif;Sube;OgrNo"}});
        QVERIFY2(table.CreateTable(), qPrintable(table.lastError()));
        const QList<QStringList> rows = {{"5", "A", "3", "Ali"},
                                         {"5", "B", "1", "Ayşe"},
                                         {"6", "A", "2", "O'Brien"},
                                         {"5", "A", "5", "ali"},
                                         {"6", "B", "4", "Zeki"}};
        QSqlQuery q(database.connection());
        for (const QStringList& r : rows) {
            q.prepare("INSERT INTO Ogr (Sinif, Sube, OgrNo, Ad) VALUES (?, ?, ?, ?)");
            for (const QString& v : r)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QVERIFY2(table.Open(), qPrintable(table.lastError()));
    }

    // OgrNo of every row of the view, in view order.
    static QList<int> numbers(db::Dataset& ds) {
        // Walks rowCount, which also counts a new row not yet posted, unlike RecordCount.
        QList<int> out;
        for (int i = 0; i < ds.rowCount(); ++i)
            out << ds.rowValue(i, ds.field("OgrNo")->Index()).toInt();
        return out;
    }

    QVariant stored(const QString& sql) const { return selectValue(database.connection(), sql); }
};
