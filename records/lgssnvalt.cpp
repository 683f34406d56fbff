/*
 * Edits one LGS definition on the shared class-exam editor. The head controls go to setUpHead, and
 * the keys, question counts and points are bound by field name. The four key edits show their
 * current length: their key releases reach SozAKeyUp through the event filter. FormShow sets the
 * lengths from the stored row when a definition is being edited.
 */
#include "records/lgssnvalt.h"

#include "platform/widgets/scrollinplace.h"
#include "ui_lgssnvalt.h"

#include "records/fixedpitch.h"

TLgsSnvAlt::TLgsSnvAlt(QWidget* parent)
    : ClassExamEditor(LgsExamKind(), parent), ui(std::make_unique<Ui::TLgsSnvAlt>()) {
    ui->setupUi(this);
    KeepFixedPitch(this);
    setObjectName(QStringLiteral("LgsSnvAlt"));
    ui->Image3->setImage(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(32).toImage());
    // At 1024 x 768 the keys and coefficients scroll under the bar with
    // "Kaydet" and the close picture.
    widgets::ScrollInPlace(ui->EditorBody);
    setUpHead({ui->SnfCombo, ui->SinavKd, ui->SinavAdi, ui->SinavTar, ui->SozA, ui->RzToolButton1, ui->Image3});
    bindByName({ui->SozA, ui->SayA, ui->SozB, ui->SayB, ui->TurSS, ui->SosSS, ui->DinSS, ui->ingSS, ui->MatSS,
                ui->FenSS, ui->Taban, ui->MaxP, ui->DY},
               true);
    for (QWidget* key : {ui->SozA, ui->SayA, ui->SozB, ui->SayB})
        key->installEventFilter(this);
}

TLgsSnvAlt::~TLgsSnvAlt() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

bool TLgsSnvAlt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease)
        SozAKeyUp(watched);
    return ClassExamEditor::eventFilter(watched, event);
}

void TLgsSnvAlt::SozAKeyUp(QObject* keyEdit) {
    auto* edit = qobject_cast<QLineEdit*>(keyEdit);
    // The label's name is the edit's name plus "SS", so SozA goes with SozASS; nothing changes
    // when the watched object is no QLineEdit or has no such label.
    auto* count = findChild<QLabel*>(keyEdit->objectName() + QStringLiteral("SS"));
    if (edit && count)
        count->setText(QString::number(edit->text().size()));
}

void TLgsSnvAlt::FormShow() {
    db::Table* exams = definitions();
    const bool editing = exams->state() == db::Dataset::State::Edit;
    const std::pair<QLabel*, const char*> counts[] = {
        {ui->SozASS, "SozA"}, {ui->SozBSS, "SozB"}, {ui->SayASS, "SayA"}, {ui->SayBSS, "SayB"}};
    for (const auto& [label, field] : counts) {
        // Outside Edit state every label reads 0, even when the current row already holds keys.
        const int length = editing ? int(exams->FieldByName(QString::fromLatin1(field))->AsString().size()) : 0;
        label->setText(QString::number(length));
    }
}
