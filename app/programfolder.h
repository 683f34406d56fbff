#pragma once

#include <QString>

struct ProgramPlaces;

// The program must be able to change its own folder (database, backups,
// updates). Checked by creating and removing a file there.
bool ProgramFolderWritable(const QString& folder);

// Shown when the program folder is not writable; its lines are joined by
// carriage returns.
QString RightsMessage();

// Shown when a packaged program cannot write in the teacher's data folder.
QString DataFolderRightsMessage(const QString& folder);

// The database file in a data folder; empty for an empty folder name.
QString DatabaseFileIn(const QString& dataFolder);

// Shown on a packaged program's first start when a database lies in the
// program folder's "Data", where a program run from its own folder kept it:
// where it is, where the data is kept now, and that it was left alone.
QString OldDatabaseNotice(const ProgramPlaces& places);
