/*
 * Qt versions of the two ShellServices virtuals. One is a modal save dialog titled with
 * ProgramTitle that takes the given filter, start folder and default suffix; the other hands a URL
 * to QDesktopServices and drops its result.
 */
#include "app/shellservices.h"

#include "app/programtitle.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

QString ShellServices::SaveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                                    const QString& folder) {
    QFileDialog dialog(parent, ProgramTitle, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Returns empty on cancel and also when an accepted dialog has no selection, so constFirst
    // never runs on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void ShellServices::OpenUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }
