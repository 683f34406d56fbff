/*
 * Builds the changed-row question from the fields that differ and asks it in a warning box whose
 * Save and Reset buttons are relabelled. InstallChangedRowQuestion registers that asking through
 * db::Dataset's static setter.
 */
#include "platform/widgets/changedrowquestion.h"

#include <QApplication>
#include <QStringList>

#include "platform/widgets/messages.h"

namespace widgets {

QString ChangedRowText(const db::ChangedRow& row) {
    QStringList lines{QStringLiteral("Bu kayıt, siz açtıktan sonra başka bir programda değiştirildi:")};
    // One line per changed field, the other program's value first, then this window's.
    for (const db::ChangedRow::Change& change : row.changes)
        lines << QStringLiteral("%1: diğer programda \u201c%2\u201d, bu pencerede \u201c%3\u201d")
                     .arg(change.label, change.theirs, change.mine);
    lines << QString()
          << QStringLiteral("Üzerine Yaz: bu penceredeki değişiklikler kaydedilir; sizin değiştirmediğiniz alanlar "
                            "diğer programdaki haliyle kalır.")
          << QStringLiteral("Yeniden Yükle: kayıt diğer programdaki haliyle gösterilir; bu penceredeki "
                            "değişiklikler kaydedilmez.");
    return lines.join(QLatin1Char('\n'));
}

db::ChangedRowChoice AskAboutChangedRow(QWidget* parent, const db::ChangedRow& row) {
    const QMessageBox::StandardButton answer = ShowMessageBox(
        parent, MessageKind::Warning, ChangedRowText(row), QMessageBox::Save | QMessageBox::Reset,
        {{QMessageBox::Save, QStringLiteral("Üzerine Yaz")}, {QMessageBox::Reset, QStringLiteral("Yeniden Yükle")}});
    // Only Save means Overwrite; any other button the box returns becomes Reload.
    return answer == QMessageBox::Save ? db::ChangedRowChoice::Overwrite : db::ChangedRowChoice::Reload;
}

void InstallChangedRowQuestion() {
    db::Dataset::setChangedRowQuestion(
        [](const db::ChangedRow& row) { return AskAboutChangedRow(QApplication::activeWindow(), row); });
}

} // namespace widgets
