#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// Content installed with the program, compiled into the library from the
// project's Data folder.

// Rows of a seed file: ';'-separated UTF-8 text whose first line names the
// columns. Empty result when the file is missing.
QList<QStringList> readSeedFile(const QString& fileName);

// Inserts every row of the seed file into the table (empty cells stay NULL).
bool seedTable(db::Database* database, const QString& table, const QString& fileName, QString* error);

// The JPEG bytes of a grade picture of the settings row: "kotu", "orta",
// "iyi" or "pekiyi" (the field names). Empty for another name. The settings
// row is created empty of them; whoever creates it puts these in.
QByteArray gradePicture(const QString& field);
const QStringList& gradePictureFields();
