/*
 * Builds the list and editor windows shared by the two class exam kinds. Each kind is a static
 * ClassExamKind that names its table members, its table and window names, the DY value of a new
 * row and the fields copied from per-class defaults. The list filters the kind's shared
 * definitions table by class and puts the current row into insert or edit state. It then opens or
 * re-shows the editor, which works on that same row, so the state must be set before showEditor
 * runs. The editor checks the head fields, refuses a taken class and code on insert, posts, and
 * closes back to the list. A delete from the list removes the result rows by class and code before
 * the definition row itself.
 */
#include "records/classexam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/valuecombo.h"
#include "platform/widgets/windowregistry.h"
#include "records/examrules.h"

using widgets::CharCase;
using widgets::MessageKind;

const ClassExamKind& SbsExamKind() {
    // The static is built once, on the first call, and lives for the rest of the program. This
    // matters because the editor and the list keep the kind by reference in m_kind, so a temporary
    // would not do.
    static const ClassExamKind kind{&TDM::TSbsSnv,
                                    &TDM::DSbsSnv,
                                    &TDM::TSBSFormul,
                                    QStringLiteral("SbsSnv"),
                                    QStringLiteral("SbsSonuc"),
                                    QStringLiteral("SBSSnvAlt"),
                                    QStringLiteral("SBSSnv"),
                                    0,
                                    false,
                                    records::SbsDefaultFields()};
    return kind;
}

const ClassExamKind& LgsExamKind() {
    // Differs from the SBS kind in its tables and window names, in giving a new definition DY 3
    // rather than 0, and in trimming the code before the duplicate select. The editor and list
    // names here are the ones FindWindow looks up.
    static const ClassExamKind kind{&TDM::TLgsSnv,
                                    &TDM::DLgsSnv,
                                    &TDM::TLgsFormul,
                                    QStringLiteral("LgsSnv"),
                                    QStringLiteral("LgsSonuc"),
                                    QStringLiteral("LgsSnvAlt"),
                                    QStringLiteral("LgsSnv"),
                                    3,
                                    true,
                                    records::LgsDefaultFields()};
    return kind;
}

// The no-choice item is added after classes 1 to 8 and then selected. With withNoChoice false,
// this function selects nothing.
void FillClassCombo(widgets::ValueComboBox* combo, bool withNoChoice) {
    for (int i = 1; i <= 8; ++i)
        combo->addValueItem(QStringLiteral("%1. Sınıf").arg(i), QString::number(i));
    if (withNoChoice) {
        combo->addValueItem(QStringLiteral("Sınıf Seçiniz."), QStringLiteral("0"));
        combo->setValue(QStringLiteral("0"));
    }
}

namespace {

// Used for failures reported by a dataset or query, shown as an error. Refused checks use a plain
// ShowMessage instead.
void reportFailure(QWidget* parent, const QString& error) { widgets::ShowMessage(parent, error, MessageKind::Error); }

} // namespace

// Editor

ClassExamEditor::ClassExamEditor(const ClassExamKind& kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}

// Must run before the editor is shown. It stores the controls that checkAndSave, setHeadEnabled
// and copyDefaults read, and fills the class combo before binding it to Sinif. Code and name are
// forced to upper case.
void ClassExamEditor::setUpHead(const HeadControls& head) {
    m_head = head;
    FillClassCombo(head.SnfCombo, false);
    head.SnfCombo->bind(source(), QStringLiteral("Sinif"));
    bind(head.SinavKd, QStringLiteral("SinavKd"), true);
    bind(head.SinavAdi, QStringLiteral("SinavAdi"), true);
    head.SinavTar->bind(source(), QStringLiteral("SinavTar"));
    connect(head.SnfCombo, &widgets::ValueComboBox::valueChanged, this, &ClassExamEditor::SnfComboChange);
    // Picking a class from the open list also runs the classListClosed hook after the copy; a
    // plain value change only copies.
    connect(head.SnfCombo, &widgets::CloseUpComboBox::closedUp, this, &ClassExamEditor::SnfComboCloseUp);
    connect(head.save, &QAbstractButton::clicked, this, &ClassExamEditor::RzToolButton1Click);
    connect(head.close, &widgets::PictureBox::clicked, this, &ClassExamEditor::Image3Click);
}

void ClassExamEditor::bind(widgets::DBEdit* edit, const QString& field, bool upperCase) {
    edit->bind(source(), field);
    edit->setCharCase(upperCase ? CharCase::Upper : CharCase::Normal);
}

void ClassExamEditor::bindByName(const QList<widgets::DBEdit*>& edits, bool upperCase) {
    for (widgets::DBEdit* edit : edits)
        bind(edit, edit->objectName(), upperCase);
}

void ClassExamEditor::setHeadEnabled(bool enabled) {
    m_head.SnfCombo->setEnabled(enabled);
    m_head.SinavKd->setEnabled(enabled);
}

void ClassExamEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

// Copies the kind's default fields for the chosen class into the current definition row.
// NoDefaults, meaning the class has no defaults row, stays silent; only Failed is shown. Its error
// is read from the definitions table, because that is the dataset CopyClassDefaults puts into
// edit.
void ClassExamEditor::copyDefaults() {
    const records::CopyResult result =
        records::CopyClassDefaults(DM->*m_kind.defaults, definitions(), m_head.SnfCombo->value(), m_kind.defaultFields);
    if (result == records::CopyResult::Failed)
        reportFailure(this, definitions()->lastError());
}

void ClassExamEditor::SnfComboChange() { copyDefaults(); }

void ClassExamEditor::SnfComboCloseUp() {
    copyDefaults();
    classListClosed();
}

void ClassExamEditor::RzToolButton1Click() {
    if (!checkAndSave())
        // Seen refused, the row is dropped rather than saved by the next move.
        definitions()->MarkRefused();
}

// The checks run in the order class, code, name, first key and stop at the first empty one. Focus
// moves to that control, except for the key. A code of only spaces counts as empty. For example,
// class 7 chosen with a blank code shows the code message, focuses SinavKd and returns false.
bool ClassExamEditor::checkAndSave() {
    if (m_head.SnfCombo->value().isEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("Lütfen Öncelikle Sınıf Seçiniz."));
        m_head.SnfCombo->setFocus();
        return false;
    }
    if (m_head.SinavKd->text().trimmed().isEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("Lütfen Öncelikle Sınav Kodunu Giriniz"));
        m_head.SinavKd->setFocus();
        return false;
    }
    if (m_head.SinavAdi->text().trimmed().isEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("Lütfen Öncelikle Sınav Adını Giriniz"));
        m_head.SinavAdi->setFocus();
        return false;
    }
    if (m_head.firstKey->text().trimmed().isEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("Lütfen Öncelikle Cevap Anahtarlarını Giriniz."));
        return false;
    }
    db::Table* exams = definitions();
    // The duplicate select runs only for a new row. For a stored definition the list disables
    // class and code, so they cannot be changed into a taken pair here.
    if (exams->state() == db::Dataset::State::Insert) {
        // With trimCodeForTest, " A1 " is looked up as "A1". The other kind looks the code up with
        // its spaces, as typed.
        const QString code = m_kind.trimCodeForTest ? m_head.SinavKd->text().trimmed() : m_head.SinavKd->text();
        const QString select = records::ClassExamDuplicateSql(m_kind.definitionTable, m_head.SnfCombo->value(), code);
        // Uses the shared Query1. SelectFindsRow counts a failing select as no row, and the save
        // then goes on.
        if (records::SelectFindsRow(DM->Query1, select)) {
            widgets::ShowMessage(this, records::ClassExamDuplicateMessage());
            m_head.SinavKd->setFocus();
            return false;
        }
    }
    // A row that is not being edited or inserted is not posted, and the editor still closes.
    if (exams->isEditing() && !exams->Post()) {
        reportFailure(this, exams->lastError());
        return true; // the database refused it, not the check: the row stays
    }
    closeToList();
    return true;
}

// Cancel drops an unsaved new row, or undoes the edits to a stored one, before the window closes.
void ClassExamEditor::Image3Click() {
    definitions()->Cancel();
    closeToList();
}

void ClassExamEditor::closeToList() {
    // The editor is closed first, so the MDI area has already picked its next window by the time
    // the list is brought forward over it.
    close();
    // The MDI area would bring forward whichever window was used before the
    // editor (often the students); the teacher came from the exam list.
    if (QWidget* list = FindWindow(m_kind.listName))
        ShowExistingWindow(list);
}

// List

ClassExamList::ClassExamList(const ClassExamKind& kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}

// The class combo starts on the no-choice item, so the list starts unfiltered. The grid reads the
// kind's data source, the same one the editor binds to, so both follow one current row.
void ClassExamList::setUpList(widgets::ValueComboBox* classCombo, widgets::DBGrid* grid, QAbstractButton* newButton,
                              QAbstractButton* editButton, QAbstractButton* deleteButton) {
    m_classCombo = classCombo;
    FillClassCombo(classCombo, true);
    connect(classCombo, &widgets::ValueComboBox::valueChanged, this, &ClassExamList::SinifComboChange);
    grid->setDataSource(DM->*m_kind.source);
    using widgets::GridColumn;
    grid->setColumns({GridColumn::pixels(QStringLiteral("SinavKd"), 78),
                      GridColumn::pixels(QStringLiteral("SinavAdi"), 319),
                      GridColumn::pixels(QStringLiteral("SinavTar"), 94, QStringLiteral("Sınav Tarihi")),
                      GridColumn::pixels(QStringLiteral("Sinif"), 62, QStringLiteral("Sınıf"))});
    connect(newButton, &QAbstractButton::clicked, this, &ClassExamList::RzBitBtn1Click);
    connect(editButton, &QAbstractButton::clicked, this, &ClassExamList::RzBitBtn2Click);
    connect(deleteButton, &QAbstractButton::clicked, this, &ClassExamList::RzBitBtn3Click);
}

// Value "0", the no-choice item, sets an empty filter, which shows every class. Any other value,
// such as "5", filters the shared table to Sinif 5 through m_filters, which closeEvent later
// restores.
void ClassExamList::SinifComboChange() {
    const QString classValue = m_classCombo->value();
    m_filters.set(*definitions(), classValue == QLatin1String("0") ? QString() : records::ClassFilter(classValue));
}

void ClassExamList::closeEvent(QCloseEvent* event) {
    if (!openEditor())
        m_filters.restore();
    QWidget::closeEvent(event);
}

// Looks the editor up by the kind's editor name. The result is nullptr when no such window is open
// or when the window is not a ClassExamEditor.
ClassExamEditor* ClassExamList::openEditor() const {
    return qobject_cast<ClassExamEditor*>(FindWindow(m_kind.editorName));
}

// wasOpen must be read before OpenWindow, since afterwards the editor always exists. A new editor
// gets FormShow from its showEvent, while one already open is reloaded here for the row now
// current.
ClassExamEditor* ClassExamList::showEditor() {
    const bool wasOpen = openEditor() != nullptr;
    QMdiSubWindow* ownSub = SubWindowOf(this);
    // The editor is created as an MDI child. When the list sits in a subwindow, the editor goes
    // into that same MDI area.
    QWidget* window = OpenWindow(
        m_kind.editorName, WindowKind::MdiChild, [this] { return createEditor(); },
        ownSub ? ownSub->mdiArea() : nullptr);
    auto* editor = qobject_cast<ClassExamEditor*>(window);
    if (wasOpen)
        editor->FormShow();
    return editor;
}

void ClassExamList::RzBitBtn1Click() {
    db::Table* exams = definitions();
    // A new definition still open in the editor is brought back rather than
    // posted unchecked by the next append; one that was refused is dropped.
    if (exams->Refused())
        exams->Cancel();
    // A pending insert is reopened as it stands, with its typed values, rather than starting a
    // second new row.
    if (exams->state() != db::Dataset::State::Insert) {
        if (!exams->Append()) {
            reportFailure(this, exams->lastError());
            return;
        }
        // Only a freshly appended row gets today's date and the kind's newDy in DY; a reopened
        // insert keeps its values.
        exams->FieldByName(QStringLiteral("SinavTar"))->setAsDate(QDate::currentDate());
        exams->FieldByName(QStringLiteral("DY"))->setAsInteger(m_kind.newDy);
    }
    showEditor()->setHeadEnabled(true);
}

void ClassExamList::RzBitBtn2Click() {
    db::Table* exams = definitions();
    // Edit is skipped when the row is already being edited or inserted. A pending new row
    // therefore opens as new, with class and code enabled.
    if (!exams->isEditing() && !exams->Edit()) {
        reportFailure(this, exams->lastError());
        return;
    }
    // Class and code of a stored definition cannot be changed; those of a
    // new one still being typed can.
    showEditor()->setHeadEnabled(exams->state() == db::Dataset::State::Insert);
}

void ClassExamList::RzBitBtn3Click() {
    db::Table* exams = definitions();
    // A delete acts on stored rows only: a new or changed row not saved is
    // dropped first, so that the stored definition's code and class are the
    // ones asked about and whose results are deleted.
    exams->Cancel();
    const QString code = exams->FieldByName(QStringLiteral("SinavKd"))->AsString();
    if (!widgets::AskYesNo(this, records::ClassExamDeleteQuestion(code), MessageKind::Warning))
        return;
    // With no definition listed there is nothing to delete: a delete of the
    // results under an empty class and code would hit rows of no exam.
    if (exams->IsEmpty())
        return;
    const QString classValue = exams->FieldByName(QStringLiteral("Sinif"))->AsString();
    // The results are deleted first. If that fails, the definition row is kept and the error from
    // Query1 is shown.
    if (!records::RunLines(DM->Query1, records::ClassExamResultDeleteSql(m_kind.resultTable, classValue, code))) {
        reportFailure(this, DM->Query1->lastError());
        return;
    }
    if (!exams->Delete())
        reportFailure(this, exams->lastError());
}
