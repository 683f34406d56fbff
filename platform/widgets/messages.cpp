/*
 * Sends every message box, file and folder dialog, and text prompt through one function-local
 * responder per kind. When a responder is set, it answers instead of a real dialog; when it is
 * empty, a modal Qt dialog runs. The Set functions replace the responders. ScriptedDialogs saves
 * the previous responders, installs lambdas that answer from queues and record what was asked, and
 * puts the saved ones back when it is destroyed, so scripted instances can nest. MakeMessageBox
 * builds the real box with normalised line breaks, plain text, custom captions and a spacer wide
 * enough for the title.
 */
#include "platform/widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QStandardPaths>
#include <QInputDialog>

namespace widgets {

namespace {

// Function-local statics are built on first use, so they are ready even when a dialog is asked for
// during static initialisation elsewhere; each starts empty, meaning real dialogs.
MessageResponder& messageResponder() {
    static MessageResponder responder;
    return responder;
}

OpenFileResponder& fileResponder() {
    static OpenFileResponder responder;
    return responder;
}

FolderResponder& folderResponder() {
    static FolderResponder responder;
    return responder;
}

SaveFileResponder& saveResponder() {
    static SaveFileResponder responder;
    return responder;
}

TextResponder& textResponder() {
    static TextResponder responder;
    return responder;
}

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Plain:
        return QMessageBox::NoIcon;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    // A value outside the enumerators, reached through a cast, gets no icon.
    return QMessageBox::NoIcon;
}

} // namespace

// The 1.2 factor and the bold font approximate a title bar's font. Example: a title 150 px wide
// gives 150 + 128 + 24 = 302 px.
int MessageBoxTitleRoom(const QString& title) {
    // Title bars commonly draw their text in a bold font somewhat larger than
    // the window's, beside an icon and three buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    constexpr int iconAndButtons = 4 * 32;
    return QFontMetrics(font).horizontalAdvance(title) + iconAndButtons + 24;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, MessageKind kind, const QString& text,
                                            QMessageBox::StandardButtons buttons, const ButtonCaptions& captions) {
    // Messages may join their lines with carriage returns; Qt's labels break
    // lines only at line feeds.
    QString shown = text;
    // The pairs are replaced first; otherwise "a\r\nb" would become "a\n\nb", with a blank line
    // between.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString title = QApplication::applicationDisplayName();
    auto box = std::make_unique<QMessageBox>(iconOf(kind), title, shown, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    // A caption for a button the box does not have is ignored, because button() finds nothing.
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* shownButton = box->button(button))
            shownButton->setText(caption);
    // The spacer fills a new row spanning every column, which gives the box a least width without
    // changing its other rows.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(MessageBoxTitleRoom(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, MessageKind kind, const QString& text,
                                           QMessageBox::StandardButtons buttons, const ButtonCaptions& captions) {
    // A responder gets the request instead; no box is built, and parent is not used.
    if (messageResponder())
        return messageResponder()({kind, text, buttons, captions});
    return QMessageBox::StandardButton(MakeMessageBox(parent, kind, text, buttons, captions)->exec());
}

void ShowMessage(QWidget* parent, const QString& text, MessageKind kind) {
    ShowMessageBox(parent, kind, text, QMessageBox::Ok);
}

QString ShownOutsideText(const OutsideText& outside) {
    // Example: a 600-character reply shows as its first 500 characters plus "…", 501 in all.
    if (outside.text.size() <= OutsideTextLimit)
        return outside.text;
    return outside.text.left(OutsideTextLimit) + QChar(0x2026);
}

void ShowMessage(QWidget* parent, const QString& own, const OutsideText& outside, MessageKind kind) {
    // Only the outside part is cut; the program's own text is shown whole.
    ShowMessageBox(parent, kind, own + ShownOutsideText(outside), QMessageBox::Ok);
}

bool AskYesNo(QWidget* parent, const QString& text, MessageKind kind) {
    // Any answer but Yes, closing the box included, counts as No.
    return ShowMessageBox(parent, kind, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& filter) {
    if (fileResponder())
        return fileResponder()(caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
    // The responder gets the suggestion as passed, before a relative name is placed in the
    // documents folder. Example: "list.csv" becomes the documents folder's path joined with
    // "list.csv".
    if (saveResponder())
        return saveResponder()(caption, suggested);
    const QString start =
        QFileInfo(suggested).isAbsolute()
            ? suggested
            : QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(suggested);
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start) {
    if (folderResponder())
        return folderResponder()(caption, start);
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The folder itself is offered, chosen among its neighbours, so that
    // accepting keeps it: a dialog opened inside it would offer only its
    // subfolders.
    const QFileInfo info(start);
    // Example: "/data/class" opens "/data" with "class" selected. A path ending in a slash has an
    // empty file name, so it is opened directly.
    if (info.isDir() && !info.fileName().isEmpty()) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else if (!start.isEmpty()) {
        dialog.setDirectory(start);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // When nothing is selected, value(0) gives an empty string.
    return dialog.selectedFiles().value(0);
}

QString AskText(QWidget* parent, const QString& caption, const QString& label, const QString& start) {
    // The responder gets the label and the start text, but not the caption.
    if (textResponder())
        return textResponder()(label, start);
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TextDialog"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextValue(start);
    dialog.setOkButtonText(QStringLiteral("Tamam"));
    dialog.setCancelButtonText(QStringLiteral("İptal"));
    // A cancelled dialog gives a null string, which the caller can tell apart from an accepted
    // empty text.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

void SetTextResponder(TextResponder responder) { textResponder() = std::move(responder); }

void SetMessageResponder(MessageResponder responder) { messageResponder() = std::move(responder); }

void SetOpenFileResponder(OpenFileResponder responder) { fileResponder() = std::move(responder); }

void SetFolderResponder(FolderResponder responder) { folderResponder() = std::move(responder); }

void SetSaveFileResponder(SaveFileResponder responder) { saveResponder() = std::move(responder); }

// The previous responders are copied in the initialiser list, before the constructor body replaces
// them. The lambdas capture this, which the destructor's restore makes unreachable once the object
// is gone.
ScriptedDialogs::ScriptedDialogs()
    : m_previousMessages(messageResponder()), m_previousFiles(fileResponder()), m_previousFolders(folderResponder()),
      m_previousSaves(saveResponder()), m_previousTexts(textResponder()) {
    SetTextResponder([this](const QString&, const QString& start) {
        m_offered << start;
        // An empty queue gives a null string, which reads as a cancelled question.
        return m_typed.isEmpty() ? QString() : m_typed.takeFirst();
    });
    SetMessageResponder([this](const MessageRequest& request) {
        m_messages << request;
        // A queued answer is used up even when the box lacks that button. Example: with No queued
        // and a box showing only Ok, No is taken from the queue and Ok is returned.
        if (!m_answers.isEmpty()) {
            const QMessageBox::StandardButton b = m_answers.takeFirst();
            if (request.buttons.testFlag(b))
                return b;
        }
        if (request.buttons.testFlag(QMessageBox::Yes))
            return QMessageBox::Yes;
        if (request.buttons.testFlag(QMessageBox::Ok))
            return QMessageBox::Ok;
        return QMessageBox::NoButton;
    });
    // The open, folder and save dialogs share one path queue and one counter, so their answers
    // come in the order the dialogs are asked.
    const auto nextPath = [this](const QString&, const QString&) {
        ++m_fileDialogs;
        return m_files.isEmpty() ? QString() : m_files.takeFirst();
    };
    SetOpenFileResponder(nextPath);
    SetFolderResponder(nextPath);
    SetSaveFileResponder([this, nextPath](const QString& caption, const QString& suggested) {
        m_suggested << suggested;
        return nextPath(caption, suggested);
    });
}

ScriptedDialogs::~ScriptedDialogs() {
    // The saved responders go back in place, so dialogs return to whatever answered them before
    // this object existed.
    SetMessageResponder(std::move(m_previousMessages));
    SetOpenFileResponder(std::move(m_previousFiles));
    SetFolderResponder(std::move(m_previousFolders));
    SetSaveFileResponder(std::move(m_previousSaves));
    SetTextResponder(std::move(m_previousTexts));
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const MessageRequest& m : m_messages)
        out << m.text;
    return out;
}

} // namespace widgets
