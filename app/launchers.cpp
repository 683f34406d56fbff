/*
 * Keeps the main window's launcher table as one function-local static list, built on the first
 * call and then shared and changeable for the rest of the run. FindLaunchEntry scans it in order
 * and returns a pointer into it. SetWindowFactory rewrites factories in place, so later lookups
 * see the new factory. A returned pointer stays usable only while no row is added to or removed
 * from the list, since QList may then reallocate.
 */
#include "app/launchers.h"

#include "app/ayar.h"
#include "records/kttsnvfrm.h"
#include "records/lgssnv.h"
#include "records/ogrfrm.h"
#include "records/sbssnv.h"

#include "reports/kttrapfrm.h"
#include "reports/seviyerapor.h"

#include "sheets/formlar.h"
#include "sheets/kttoku.h"
#include "sheets/lgsoku.h"
#include "sheets/sbsoku.h"

#include "sms/smsgonderim.h"
#include "sms/smskullanicifrm.h"
#include "sms/smssablon.h"

QList<LaunchEntry>& LaunchTable() {
    // Rows for RzToolButton1, RzToolButton2 and RzToolButton4 differ by exam kind 0, 1 and 2. The
    // rest use AnyExamKind, so one row serves every kind. Each factory builds a new window with
    // new; the table itself holds no window.
    static QList<LaunchEntry> table = {
        {QStringLiteral("RzToolButton1"), 0, QStringLiteral("KTTSNVFRM"), WindowKind::MdiChild,
         [] { return new TKTTSNVFRM; }},
        {QStringLiteral("RzToolButton1"), 1, QStringLiteral("SBSSnv"), WindowKind::MdiChild,
         [] { return new TSBSSnv; }},
        {QStringLiteral("RzToolButton1"), 2, QStringLiteral("LgsSnv"), WindowKind::MdiChild,
         [] { return new TLgsSnv; }},
        {QStringLiteral("RzToolButton2"), 0, QStringLiteral("KTTOkuFrm"), WindowKind::TopLevel,
         [] { return new TKTTOkuFrm; }},
        {QStringLiteral("RzToolButton2"), 1, QStringLiteral("SBSOKU"), WindowKind::TopLevel,
         [] { return new TSBSOku; }},
        {QStringLiteral("RzToolButton2"), 2, QStringLiteral("LgsOKU"), WindowKind::TopLevel,
         [] { return new TLgsOku; }},
        {QStringLiteral("RzToolButton4"), 0, QStringLiteral("KTTRAPFrm"), WindowKind::MdiChild,
         [] { return new TKTTRAPFrm; }},
        {QStringLiteral("RzToolButton4"), 1, QStringLiteral("SBSRapor"), WindowKind::MdiChild,
         [] { return new TSBSRapor; }},
        {QStringLiteral("RzToolButton4"), 2, QStringLiteral("LgsRapor"), WindowKind::MdiChild,
         [] { return new TLgsRapor; }},
        {QStringLiteral("RzToolButton3"), AnyExamKind, QStringLiteral("OgrFrm"), WindowKind::MdiChild,
         [] { return new TOgrFrm; }},
        {QStringLiteral("RzToolButton7"), AnyExamKind, QStringLiteral("Formlar"), WindowKind::MdiChild,
         [] { return new TFormlar; }},
        {QStringLiteral("SmsKullancBilgileri1"), AnyExamKind, QStringLiteral("SMSKullanicifrm"), WindowKind::TopLevel,
         [] { return new TSMSKullanicifrm; }},
        {QStringLiteral("SMSSnavSonu1"), AnyExamKind, QStringLiteral("SmsSablon"), WindowKind::TopLevel,
         [] { return new TSmsSablon; }},
        {QStringLiteral("MesajGnderimi1"), AnyExamKind, QStringLiteral("SMSgonderim"), WindowKind::MdiChild,
         [] { return new TSMSgonderim; }},
        // The settings window is never looked up: every click runs a new one.
        {QStringLiteral("RzToolButton5"), AnyExamKind, QStringLiteral("Ayar"), WindowKind::Modal,
         [] { return new TAyar; }},
    };
    // A reference is returned so that SetWindowFactory's changes reach every later
    // FindLaunchEntry.
    return table;
}

LaunchEntry* FindLaunchEntry(const QString& trigger, int examKind) {
    for (LaunchEntry& entry : LaunchTable()) {
        // The first matching row wins, so a kind-specific row placed before an AnyExamKind row for
        // the same trigger takes precedence. For example, "RzToolButton2" with kind 1 returns the
        // SBSOKU row. A kind with no row, such as 5 for RzToolButton1, gives nullptr.
        if (entry.trigger == trigger && (entry.examKind == examKind || entry.examKind == AnyExamKind))
            return &entry;
    }
    // Reached for an unknown trigger as well.
    return nullptr;
}

int SetWindowFactory(const QString& windowName, const WindowFactory& factory) {
    int changed = 0;
    for (LaunchEntry& entry : LaunchTable()) {
        // Case is ignored, so "ayar" also matches the Ayar row.
        if (entry.windowName.compare(windowName, Qt::CaseInsensitive) == 0) {
            entry.factory = factory;
            // Every matching row is counted, not just the first; 0 means the factory went nowhere.
            ++changed;
        }
    }
    return changed;
}
