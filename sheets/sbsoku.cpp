/*
 * TSBSOku is the SBS/TEOG reading window built on SinifOkuForm. It supplies the SBS definition and
 * result tables, the score field, the lesson prefixes and the sheet kind. It also manages three
 * form-type radio buttons whose choice decides how each sheet is scored. The buttons are not
 * auto-exclusive, so none needs to be checked; their click handler keeps at most one checked. A
 * passing checkFormType disables the buttons, and scanningStopped enables them again.
 * sessionAllowed compares each sheet's session with the chosen form. Kept sheets carry the form as
 * a name (formName), which scoreSheet and keysOf turn back into a type with formOfName before
 * scoring or showing keys.
 */
#include "sheets/sbsoku.h"

#include "ui_sbsoku.h"

#include "schooldb/tdm.h"
#include "platform/db/table.h"
#include "sheets/sbsresult.h"

#include <QRadioButton>

TSBSOku::TSBSOku(QWidget* parent) : SinifOkuForm(parent), ui(std::make_unique<Ui::TSBSOku>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("SBSOku"));
    bindSinifControls(ui->RzToolButton1, ui->RzToolButton3, ui->RzToolButton2, ui->RzToolButton4);
    connect(ui->RzToolButton5, &QAbstractButton::clicked, this, &TSBSOku::RzToolButton5Click);
    // Scanning stops with no form type chosen, which exclusive buttons
    // cannot show; the handler keeps one checked at a time.
    for (QRadioButton* button : formTypeButtons()) {
        button->setAutoExclusive(false);
        // The clicked button is set checked again here, so a second click on it cannot leave the
        // group with nothing chosen.
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            for (QRadioButton* other : formTypeButtons())
                other->setChecked(other == button);
            SBSOkuClick();
        });
    }
    paint(ui->FTip, panelColor());
    for (QRadioButton* button : formTypeButtons())
        paint(button, panelColor());
    // This runs after the widgets exist and are painted, so the base setup sees the finished
    // window.
    FormCreate();
}

TSBSOku::~TSBSOku() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

QColor TSBSOku::panelColor() { return QColor(11, 102, 131); }

// Both Window and Button roles are set, and auto-fill is switched on, so the colour shows behind
// labels and radio buttons alike.
void TSBSOku::paint(QWidget* widget, const QColor& color) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
}

QList<QRadioButton*> TSBSOku::formTypeButtons() const { return {ui->SBSOku, ui->TEOG1OKU, ui->TEOG2OKU}; }

// The buttons are checked in a fixed order. With the click handler keeping one at most, the first
// checked one is the choice.
std::optional<scoring::SbsFormType> TSBSOku::formType() const {
    if (ui->SBSOku->isChecked())
        return scoring::SbsFormType::Sbs;
    if (ui->TEOG1OKU->isChecked())
        return scoring::SbsFormType::Teog1;
    if (ui->TEOG2OKU->isChecked())
        return scoring::SbsFormType::Teog2;
    return std::nullopt;
}

db::Table& TSBSOku::definitions() const { return *DM->TSbsSnv; }

db::Table& TSBSOku::results() const { return *DM->TSBSSonuc; }

db::DataSource* TSBSOku::resultSource() const { return DM->DTSBSSonuc; }

QString TSBSOku::scoreField() const { return QStringLiteral("SBSPuan"); }

QString TSBSOku::resultTableName() const { return QStringLiteral("SbsSonuc"); }

reader::SheetKind TSBSOku::sheetKind() const { return reader::SheetKind::SBS; }

// This also resets FTip from the red warning that checkFormType may have left.
void TSBSOku::SBSOkuClick() {
    for (QRadioButton* button : formTypeButtons())
        paint(button, button->isChecked() ? QColor(Qt::red) : panelColor());
    paint(ui->FTip, panelColor());
}

bool TSBSOku::checkFormType() {
    if (!formType()) {
        // The whole group turns red, so the teacher sees where a choice is missing.
        paint(ui->FTip, Qt::red);
        for (QRadioButton* button : formTypeButtons())
            paint(button, Qt::red);
        inform(QStringLiteral("Lütfen Okuma Yapacağınız Form Tipini Seçiniz."), widgets::MessageKind::Plain);
        return false;
    }
    paint(ui->FTip, panelColor());
    for (QRadioButton* button : formTypeButtons()) {
        paint(button, button->isChecked() ? QColor(Qt::red) : panelColor());
        // The form cannot be changed mid-scan. scanningStopped enables the buttons again.
        button->setEnabled(false);
    }
    return true;
}

QStringList TSBSOku::lessonPrefixes() const {
    return {QStringLiteral("T"), QStringLiteral("M"),   QStringLiteral("F"),
            QStringLiteral("S"), QStringLiteral("ing"), QStringLiteral("Din")};
}

// The form type stays chosen for the next start.
void TSBSOku::scanningStopped() {
    for (QRadioButton* button : formTypeButtons())
        button->setEnabled(true);
}

void TSBSOku::clearFormType() {
    for (QRadioButton* button : formTypeButtons()) {
        button->setChecked(false);
        paint(button, panelColor());
    }
}

// A sheet of another form type stops scanning and goes no further: scored
// with no form type chosen it would replace the stored score by one made
// with the wrong formula.
bool TSBSOku::sessionAllowed() {
    const std::optional<scoring::SbsFormType> form = formType();
    if (!form)
        return false;
    // An empty text means the sheet's session agrees with the chosen form.
    const QString mismatch = scoring::sbsSessionMismatch(texts.SheetSession, *form);
    if (mismatch.isEmpty())
        return true;
    // The sheet says the form type is wrong: scanning stops and the teacher
    // chooses the form type again before the next start.
    BaslaClick();
    // Unchecking the form forces a fresh choice, since checkFormType refuses to start with none.
    clearFormType();
    inform(mismatch);
    return false;
}

// A null def clears every count and key label. Otherwise, for example, a 20-character TurkceA key
// sets TSS1 to "20" and TDCevap to the key, and TopSS gets the sum of all key lengths.
void TSBSOku::showKeys(db::Dataset* def) {
    int total = 0;
    const QList<std::pair<QString, QString>> lessons = {
        {QStringLiteral("T"), QStringLiteral("TurkceA")}, {QStringLiteral("M"), QStringLiteral("MatA")},
        {QStringLiteral("F"), QStringLiteral("FenA")},    {QStringLiteral("S"), QStringLiteral("SosA")},
        {QStringLiteral("ing"), QStringLiteral("ingA")},  {QStringLiteral("Din"), QStringLiteral("DinA")}};
    for (const auto& [prefix, keyField] : lessons) {
        const QString key = def ? def->FieldByName(keyField)->AsString() : QString();
        total += int(key.size());
        findChild<QLabel*>(prefix + QStringLiteral("SS1"))->setText(def ? QString::number(key.size()) : QString());
        findChild<QLabel*>(prefix + QStringLiteral("DCevap"))->setText(key);
    }
    ui->TopSS->setText(def ? QString::number(total) : QString());
}

QString TSBSOku::formName() const {
    const std::optional<scoring::SbsFormType> form = formType();
    if (!form)
        return {};
    // The switch has no default, so TEOG2 breaks out to the shared return below it.
    switch (*form) {
    case scoring::SbsFormType::Sbs:
        return QStringLiteral("SBS");
    case scoring::SbsFormType::Teog1:
        return QStringLiteral("TEOG1");
    case scoring::SbsFormType::Teog2:
        break;
    }
    return QStringLiteral("TEOG2");
}

std::optional<scoring::SbsFormType> TSBSOku::formOfName(const QString& name) {
    if (name == QLatin1String("SBS"))
        return scoring::SbsFormType::Sbs;
    if (name == QLatin1String("TEOG1"))
        return scoring::SbsFormType::Teog1;
    if (name == QLatin1String("TEOG2"))
        return scoring::SbsFormType::Teog2;
    return std::nullopt;
}

resultstore::Stored TSBSOku::scoreSheet(db::Dataset& student, const reader::SheetTexts& sheet, const QString& form,
                                        const resultstore::Hooks& hooks) {
    // Every early return gives a Stored with stored and busy false and only the error set.
    resultstore::Stored failed;
    const std::optional<scoring::SbsFormType> type = formOfName(form);
    if (!type) {
        failed.error = QStringLiteral("Lütfen Okuma Yapcağınız Form Tipini Seçiniz.");
        return failed;
    }
    if (const QString error = loadChosenExam(); !error.isEmpty()) {
        failed.error = error;
        return failed;
    }
    const sbsresult::SbsOutcome outcome =
        sbsresult::storeResult(results(), student, chosenExam(), examCode(), *type, sheet, hooks);
    if (outcome.refused) {
        failed.error = outcome.error;
        return failed;
    }
    return showOutcome(outcome);
}

void TSBSOku::RzToolButton5Click() { rank(ranking::ResultKind::Sbs); }

// The result has five slots, one per answer block, and a slot with no lesson scored from it stays
// empty.
QStringList TSBSOku::keysOf(db::Dataset& row, const keptsheet::Kept& kept) const {
    QStringList keys(5);
    const std::optional<scoring::SbsFormType> form = formOfName(kept.form);
    if (!form)
        return keys;
    // Which lesson each block was scored as, by the scoring's own layout:
    // the blocks handed over are their own indexes.
    const std::array<QString, scoring::SbsLessonCount> blockOfLesson =
        scoring::sbsLessonAnswers(*form, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("3"), QStringLiteral("4")});
    // For example, if lesson l took block "2", keys[2] gets that lesson's DCevap. A lesson left
    // empty by the form took no block.
    for (int l = 0; l < scoring::SbsLessonCount; ++l) {
        if (!blockOfLesson[std::size_t(l)].isEmpty())
            keys[blockOfLesson[std::size_t(l)].toInt()] =
                row.FieldByName(scoring::sbsLessonPrefix(scoring::SbsLesson(l)) + QStringLiteral("DCevap"))->AsString();
    }
    return keys;
}
