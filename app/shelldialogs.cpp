/*
 * Qt versions of the ShellDialogs virtuals, each titled with ProgramTitle. Message texts pass
 * through displayText first, so lines joined with carriage returns still break in the boxes.
 */
#include "app/shelldialogs.h"

#include "app/programtitle.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

// Messages join their lines with carriage returns; Qt's labels break lines
// only at line feeds.
QString displayText(QString text)
{
    // "\r\n" is replaced first so that the pair becomes one line feed, not two; for example,
    // "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

bool ShellDialogs::Confirm(QWidget *parent, const QString &text)
{
    // Ok is the default button; any result other than Ok, including closing the box, gives false.
    return QMessageBox::question(parent, ProgramTitle, displayText(text),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}

QString ShellDialogs::SaveFileName(QWidget *parent, const QString &filter,
                                   const QString &defaultSuffix, const QString &folder)
{
    QFileDialog dialog(parent, ProgramTitle, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Checking for an empty selection keeps constFirst from running on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void ShellDialogs::Message(QWidget *parent, const QString &text)
{
    // NoIcon keeps a plain message apart from Error's critical icon.
    QMessageBox box(QMessageBox::NoIcon, ProgramTitle, displayText(text), QMessageBox::Ok, parent);
    box.exec();
}

void ShellDialogs::Error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, ProgramTitle, displayText(text));
}

void ShellDialogs::OpenUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}
