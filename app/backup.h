#pragma once

#include <QString>

// Writes a ZIP archive of everything under folder (files, hidden ones too,
// and subfolders, recursively) to archivePath, with paths relative to folder
// and the fastest deflate compression. An existing file at archivePath is
// replaced only when the new archive is complete, and never goes into the
// archive itself, so the archive may be saved inside the folder. Returns an
// empty text on success, else the reason in Turkish; a failed run leaves no
// file behind.
QString ZipFolder(const QString& folder, const QString& archivePath);
