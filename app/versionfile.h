#pragma once

#include <QString>

// The local version file "rezavoduve.xml" holds the installed version number
// in characters 10 to 18 of its second line (right behind "Versiyon=" when
// the file is laid out like the remote version file).
inline const QString LocalVersionFileName = QStringLiteral("rezavoduve.xml");

struct LocalVersion {
    qint32 number = 0;
    // Turkish text of the conversion error; empty when the number is valid.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads the version number from the file at fileName. A missing file is
// version 0. A file of fewer than two lines, or one whose characters 10 to 18
// of the second line are not an integer (digits followed by a blank are not),
// gives an error and number 0.
LocalVersion ReadLocalVersionFile(const QString& fileName);

// The integer rule of the version text: optional leading blanks, an optional
// sign, digits, nothing after them, within the 32-bit range.
bool ParseVersionInteger(const QString& text, qint32* value);
