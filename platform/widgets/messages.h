#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QPair>
#include <QMessageBox>
#include <QString>

class QWidget;

namespace widgets {

// Every message box and file dialog of a window goes through these functions,
// never through QMessageBox or QFileDialog directly. Tests replace the real
// boxes with a responder (ScriptedDialogs below), so windows run offscreen
// without a modal loop: the test decides each answer and reads every text
// that was shown.

enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

// Captions of a box's buttons in place of their standard texts, for answers
// that Yes and No do not name ("Üzerine Yaz", "Yeniden Yükle").
using ButtonCaptions = QList<QPair<QMessageBox::StandardButton, QString>>;

struct MessageRequest {
    MessageKind kind = MessageKind::Plain;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    ButtonCaptions captions;
};

// Every box shows its text as plain text, never as rich text or HTML. The
// program's own words are shown whole; text that comes from outside the
// program (a server's reply, a file) is marked as OutsideText and cut after
// OutsideTextLimit characters, so no reply can make a box larger than the
// screen.
struct OutsideText {
    QString text;
};
inline constexpr int OutsideTextLimit = 500;
// The outside text as it is shown: at most OutsideTextLimit characters, and
// "…" where it was cut.
QString ShownOutsideText(const OutsideText& outside);

// Shows a modal message box and returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, MessageKind kind, const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           const ButtonCaptions& captions = {});
// The box ShowMessageBox shows: the program's title, the kind's icon, plain
// text with carriage returns as line breaks, buttons with the given captions,
// and never narrower than the room its title needs in a window manager's title
// bar beside the window's own buttons, so that a short message never has its
// title cut to "Ka…tim".
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, MessageKind kind, const QString& text,
                                            QMessageBox::StandardButtons buttons, const ButtonCaptions& captions = {});
// The least width of a box whose title is title.
int MessageBoxTitleRoom(const QString& title);
// A box with the text and an OK button.
void ShowMessage(QWidget* parent, const QString& text, MessageKind kind = MessageKind::Plain);
// The program's own words followed by text from outside.
void ShowMessage(QWidget* parent, const QString& own, const OutsideText& outside,
                 MessageKind kind = MessageKind::Plain);
// A box with Yes and No buttons; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text, MessageKind kind = MessageKind::Confirmation);

// A file-open dialog; the chosen path, or "" when cancelled. An empty filter
// lists every file.
QString ChooseOpenFile(QWidget* parent, const QString& caption = {}, const QString& filter = {});
// A file-save dialog offering `suggested` (a path, or a name in the teacher's
// documents folder); the chosen path, or "" when cancelled.
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);
// A folder dialog offering the folder start, chosen in its parent folder;
// the chosen folder, or "" when cancelled.
QString ChooseFolder(QWidget* parent, const QString& caption = {}, const QString& start = {});

// A one-line text asked for, offering start; a null text when cancelled.
QString AskText(QWidget* parent, const QString& caption, const QString& label, const QString& start = {});

using MessageResponder = std::function<QMessageBox::StandardButton(const MessageRequest&)>;
using TextResponder = std::function<QString(const QString& label, const QString& start)>;
using OpenFileResponder = std::function<QString(const QString& caption, const QString& filter)>;
using FolderResponder = std::function<QString(const QString& caption, const QString& start)>;
using SaveFileResponder = std::function<QString(const QString& caption, const QString& suggested)>;
// An empty function brings back the real dialogs.
void SetMessageResponder(MessageResponder responder);
void SetOpenFileResponder(OpenFileResponder responder);
void SetFolderResponder(FolderResponder responder);
void SetSaveFileResponder(SaveFileResponder responder);
void SetTextResponder(TextResponder responder);

// For tests: while it lives, message boxes are recorded and answered from a
// queue of buttons (Yes, then the box's default when the queue is empty),
// file and folder dialogs answer from one queue of paths ("" = cancelled),
// the save dialogs' suggestions kept in order, and questions for a text from
// a queue of texts (none left = cancelled). When it ends, the responders
// that were in place before it come back.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void answer(QMessageBox::StandardButton button) { m_answers << button; }
    void chooseFile(const QString& path) { m_files << path; }
    void typeText(const QString& text) { m_typed << text; }
    // What each question for a text offered, in order.
    const QStringList& offeredTexts() const { return m_offered; }

    const QList<MessageRequest>& messages() const { return m_messages; }
    QStringList texts() const;
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    int fileDialogs() const { return m_fileDialogs; }
    const QStringList& suggestedFiles() const { return m_suggested; }
    void clear() { m_messages.clear(); }

private:
    QList<QMessageBox::StandardButton> m_answers;
    QStringList m_files;
    QStringList m_typed;
    QStringList m_offered;
    QList<MessageRequest> m_messages;
    QStringList m_suggested;
    int m_fileDialogs = 0;
    MessageResponder m_previousMessages;
    OpenFileResponder m_previousFiles;
    FolderResponder m_previousFolders;
    SaveFileResponder m_previousSaves;
    TextResponder m_previousTexts;
};

} // namespace widgets
