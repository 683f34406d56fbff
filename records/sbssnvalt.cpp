/*
 * Edits one SBS-TEOG definition on the shared class-exam editor and keeps the TopPuan label
 * showing its maximum point. The twelve answer keys are bound one by one to their fields, and the
 * coefficients, Taban and DY are bound by name. A change to a key, a coefficient or Taban, a click
 * on LPuan, or the closing of the class list runs LPuanClick. LPuanClick reads the coefficients
 * from the definition row and the question counts from the lengths of the booklet A keys, then
 * hands both to the exam rules.
 */
#include "records/sbssnvalt.h"

#include "platform/widgets/scrollinplace.h"
#include "ui_sbssnvalt.h"

#include <QMouseEvent>

#include "records/examrules.h"
#include "records/fixedpitch.h"

TSBSSnvAlt::TSBSSnvAlt(QWidget* parent)
    : ClassExamEditor(SbsExamKind(), parent), ui(std::make_unique<Ui::TSBSSnvAlt>()) {
    ui->setupUi(this);
    KeepFixedPitch(this);
    setObjectName(QStringLiteral("SBSSnvAlt"));
    ui->Image3->setImage(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(32).toImage());
    // At 1024 x 768 the keys and coefficients scroll under the bar with
    // "Kaydet" and the close picture.
    widgets::ScrollInPlace(ui->EditorBody);
    setUpHead({ui->SnfCombo, ui->SinavKd, ui->SinavAdi, ui->SinavTar, ui->TACevap, ui->RzToolButton1, ui->Image3});

    // The keys keep their letters as typed.
    const QList<std::pair<widgets::DBEdit*, const char*>> keys{
        {ui->TACevap, "TurkceA"}, {ui->TBCevap, "TurkceB"}, {ui->MACevap, "MatA"},   {ui->MBCevap, "MatB"},
        {ui->DACevap, "DinA"},    {ui->DBCevap, "DinB"},    {ui->FACevap, "FenA"},   {ui->FBCevap, "FenB"},
        {ui->SACevap, "SosA"},    {ui->SBCevap, "SosB"},    {ui->ingACevap, "ingA"}, {ui->ingBCevap, "ingB"}};
    for (const auto& [edit, field] : keys)
        bind(edit, QString::fromLatin1(field), false);
    const QList<widgets::DBEdit*> coefficients{ui->TK,  ui->MK,  ui->DinK, ui->FK,  ui->SK,  ui->ingK,
                                               ui->TTK, ui->TMK, ui->TDK,  ui->TFK, ui->TSK, ui->TingK};
    bindByName(coefficients, true);
    bindByName({ui->Taban, ui->DY}, true);

    // Connected after binding, so the label shows "0" until something changes.
    for (const auto& [edit, field] : keys)
        connect(edit, &QLineEdit::textChanged, this, &TSBSSnvAlt::TACevapChange);
    for (widgets::DBEdit* edit : coefficients)
        connect(edit, &QLineEdit::textChanged, this, &TSBSSnvAlt::TACevapChange);
    connect(ui->Taban, &QLineEdit::textChanged, this, &TSBSSnvAlt::TACevapChange);
    ui->LPuan->installEventFilter(this);
    ui->LPuan->setCursor(Qt::PointingHandCursor);
}

TSBSSnvAlt::~TSBSSnvAlt() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

bool TSBSSnvAlt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->LPuan && event->type() == QEvent::MouseButtonRelease) {
        LPuanClick();
        // Returning true swallows the release, so the base filter never sees the click on LPuan.
        return true;
    }
    return ClassExamEditor::eventFilter(watched, event);
}

void TSBSSnvAlt::classListClosed() { LPuanClick(); }

void TSBSSnvAlt::TACevapChange() { LPuanClick(); }

void TSBSSnvAlt::LPuanClick() {
    db::Table* exams = definitions();
    // value reads each field with AsFloat; shown gives the display text only when the table has a
    // current row, and empty text otherwise.
    auto value = [exams](const char* field) { return exams->FieldByName(QString::fromLatin1(field))->AsFloat(); };
    auto shown = [exams](const char* field) {
        return exams->currentIndex() >= 0 ? exams->FieldByName(QString::fromLatin1(field))->DisplayText() : QString();
    };
    records::SbsMaxPointTerms terms;
    terms.taban = value("Taban");
    terms.tk = value("TK");
    terms.mk = value("MK");
    terms.fk = value("FK");
    terms.sk = value("SK");
    terms.ingK = value("ingK");
    // Question counts come only from the lengths of the booklet A keys, so a Turkish key of 20
    // letters counts as 20 questions; booklet B keys and the Din key and coefficient are not read
    // here.
    terms.turkce = int(ui->TACevap->text().size());
    terms.mat = int(ui->MACevap->text().size());
    terms.fen = int(ui->FACevap->text().size());
    terms.sos = int(ui->SACevap->text().size());
    terms.ing = int(ui->ingACevap->text().size());
    // TopPuan gets the six displayed values alongside the computed point, laid out by
    // SbsMaxPointText.
    ui->TopPuan->setText(
        records::SbsMaxPointText({shown("Taban"), shown("TK"), shown("MK"), shown("FK"), shown("SK"), shown("ingK")},
                                 records::SbsMaxPoint(terms)));
}
