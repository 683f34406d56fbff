/*
 * Keeps the single Ayar row complete. editSettingsRow reuses an edit already in progress, edits
 * the stored row, or appends a row and fills it through fillNewSettingsRow.
 * settleReadingThresholds repairs a stored row whose thresholds are NULL and posts it.
 */
#include "schooldb/settingsrow.h"

#include "platform/db/dataset.h"
#include "schooldb/readingdefaults.h"
#include "schooldb/seed.h"

bool fillNewSettingsRow(db::Dataset& ayar) {
    // The results are combined with &=, so every field is still set after a failure; the result is
    // false if any setter failed.
    bool ok = ayar.FieldByName(QStringLiteral("MinOkuma"))->setAsInteger(readingdefaults::MinOkuma);
    ok &= ayar.FieldByName(QStringLiteral("Ciftark"))->setAsInteger(readingdefaults::Ciftark);
    ok &= ayar.FieldByName(QStringLiteral("Sesuyari"))->setAsString(QStringLiteral("False"));
    ok &= ayar.FieldByName(QStringLiteral("OgrKayit"))->setAsString(QStringLiteral("False"));
    for (const QString& name : gradePictureFields())
        ok &= ayar.FieldByName(name)->setAsBytes(gradePicture(name));
    return ok;
}

bool editSettingsRow(db::Dataset& ayar) {
    // A row already in edit or insert state is not put through Edit a second time.
    if (ayar.isEditing())
        return true;
    if (!ayar.IsEmpty())
        return ayar.Edit();
    // The new row is filled only when Append succeeded.
    return ayar.Append() && fillNewSettingsRow(ayar);
}

bool settleReadingThresholds(db::Dataset& ayar) {
    if (ayar.IsEmpty())
        return true;
    ayar.First();
    const struct {
        const char* field;
        int value;
    } thresholds[] = {{"MinOkuma", readingdefaults::MinOkuma}, {"Ciftark", readingdefaults::Ciftark}};
    bool changed = false;
    for (const auto& t : thresholds) {
        db::Field* f = ayar.FieldByName(QString::fromLatin1(t.field));
        if (!f->IsNull())
            continue;
        // Edit is called once, at the first NULL threshold; a second NULL threshold reuses that
        // edit.
        if (!changed && !ayar.Edit())
            return false;
        changed = true;
        f->setAsInteger(t.value);
    }
    if (!changed)
        return true;
    if (ayar.Post())
        return true;
    // A refused Post is cancelled, leaving the row as it was stored.
    ayar.Cancel();
    return false;
}
