/*
 * Builds two window labels: "KT:" before a booklet letter, and the read-count sentence around a
 * row count.
 */
#include "sheets/scoring/scoringtexts.h"

namespace scoring {

QString bookletLabel(const QString& booklet) { return QStringLiteral("KT:") + booklet; }

QString readCountText(int rows) {
    return QStringLiteral("Okunan Öğrenci Sayısı ") + QString::number(rows) + QStringLiteral(" Adet");
}

} // namespace scoring
