#pragma once

#include <QString>

namespace scoring {

// The booklet label of the SBS-TEOG and LGS windows: "KT:" and the letter.
QString bookletLabel(const QString& booklet);

// The count label of the reading windows: "Okunan Öğrenci Sayısı ", the
// number of rows in the result view and " Adet".
QString readCountText(int rows);

} // namespace scoring
