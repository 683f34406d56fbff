#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/fielddef.h"

// The program's tables, fields and indexes, declared once: used to create
// tables, to open them with their headings and widths, and by grids.
struct TableSchema {
    QString name;
    QList<db::FieldDef> fields; // in the order of the table definition
    QList<db::IndexDef> indexes;
    QStringList fieldOrder; // order of the dataset's fields when it differs
};

// The design-time text and field headings of a query of the data module.
struct QuerySchema {
    QString name;
    QString sql;
    QList<db::FieldDef> fields;
};

// A key the database keeps unique: a student's number, and a result's
// lesson (KTT) or class (SBS-TEOG, LGS) with its exam code and student number.
struct UniqueKey {
    QString table;
    db::IndexDef index;
};
const QList<UniqueKey>& uniqueKeys();

// A lesson's name as the lesson list, the exams and their results store it.
inline constexpr int LessonNameLength = 30;

// The twelve tables installed with the program, in the order start-up opens them.
const QList<TableSchema>& installedTables();
// The five tables that start-up creates when they are missing, in order.
const QList<TableSchema>& laterTables();
// Any table of either list by name (case-insensitive); nullptr when unknown.
const TableSchema* tableSchema(const QString& name);
// QSube, Qilkod, QOgrenci, QFrekans (design-time SQL and field headings).
const QList<QuerySchema>& moduleQueries();
const QuerySchema* querySchema(const QString& name);
