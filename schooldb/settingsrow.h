#pragma once

namespace db {
class Dataset;
}

// The program's one settings row (table Ayar). Whatever window or step first
// needs the row creates it whole through these functions, so no row ever
// lacks the values the reading and the KTT scoring rely on.

// Gives the current row of the settings table, a new one, its values:
// MinOkuma and Ciftark as readingdefaults gives them, Sesuyari and OgrKayit
// "False", and the grade pictures installed with the program.
bool fillNewSettingsRow(db::Dataset& ayar);

// Puts the settings row into edit state; an empty table gets a new row
// filled by fillNewSettingsRow. False when the table refuses.
bool editSettingsRow(db::Dataset& ayar);

// At start: a stored row whose MinOkuma or Ciftark is NULL, which is no value
// anybody chose, gets the default of readingdefaults and is saved; every other
// stored value stays. False when the row could not be saved.
bool settleReadingThresholds(db::Dataset& ayar);
