#pragma once

#include <QString>

// The program must be able to change its own folder (database, backups,
// updates). Checked by creating and removing a file there.
bool ProgramFolderWritable(const QString& folder);

// Shown when the program folder is not writable; its lines are joined by
// carriage returns.
QString RightsMessage();
