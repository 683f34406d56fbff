/*
 * Builds the LGS reading window on SinifOkuForm. It supplies the DM tables LgsSnv and LgsSonuc,
 * the score field, the table name, the lesson prefixes Soz and Say, the key display and the stored
 * keys. Scoring goes through lgsresult::storeResult, and showOutcome presents what was stored.
 */
#include "sheets/lgsoku.h"

#include "ui_lgsoku.h"

#include "schooldb/tdm.h"
#include "platform/db/table.h"
#include "sheets/lgsresult.h"

TLgsOku::TLgsOku(QWidget* parent) : SinifOkuForm(parent), ui(std::make_unique<Ui::TLgsOku>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("LgsOku"));
    bindSinifControls(ui->RzToolButton1, ui->RzToolButton3, ui->RzToolButton2, ui->RzToolButton4);
    connect(ui->RzToolButton5, &QAbstractButton::clicked, this, &TLgsOku::RzToolButton5Click);
    FormCreate();
}

TLgsOku::~TLgsOku() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

db::Table& TLgsOku::definitions() const { return *DM->TLgsSnv; }

db::Table& TLgsOku::results() const { return *DM->TLgsSonuc; }

db::DataSource* TLgsOku::resultSource() const { return DM->DLgsSonuc; }

QString TLgsOku::scoreField() const { return QStringLiteral("LgsPuan"); }

QString TLgsOku::resultTableName() const { return QStringLiteral("LgsSonuc"); }

reader::SheetKind TLgsOku::sheetKind() const { return reader::SheetKind::LGS; }

void TLgsOku::showKeys(db::Dataset* def) {
    // With a null definition every count and key label is cleared. Otherwise the counts are the
    // lengths of the A keys: keys of 20 and 20 characters show 20, 20 and 40.
    const QString verbal = def ? def->FieldByName(QStringLiteral("SozA"))->AsString() : QString();
    const QString numerical = def ? def->FieldByName(QStringLiteral("SayA"))->AsString() : QString();
    const auto count = [def](qsizetype n) { return def ? QString::number(n) : QString(); };
    ui->SozSS1->setText(count(verbal.size()));
    ui->SozDCevap->setText(verbal);
    ui->SaySS1->setText(count(numerical.size()));
    ui->SayDCevap->setText(numerical);
    ui->TopSS->setText(count(verbal.size() + numerical.size()));
}

QStringList TLgsOku::lessonPrefixes() const { return {QStringLiteral("Soz"), QStringLiteral("Say")}; }

resultstore::Stored TLgsOku::scoreSheet(db::Dataset& student, const reader::SheetTexts& sheet, const QString&,
                                        const resultstore::Hooks& hooks) {
    // The exam row is loaded again for each sheet. If that fails, an unstored result carrying the
    // error is returned and nothing is written.
    if (const QString error = loadChosenExam(); !error.isEmpty()) {
        resultstore::Stored failed;
        failed.error = error;
        return failed;
    }
    return showOutcome(lgsresult::storeResult(results(), student, chosenExam(), examCode(), sheet, hooks));
}

// Ranks with the Lgs result kind.
void TLgsOku::RzToolButton5Click() { rank(ranking::ResultKind::Lgs); }

QStringList TLgsOku::keysOf(db::Dataset& row, const keptsheet::Kept&) const {
    // The keys come from the row's stored fields, verbal then numerical; the kept sheet is not
    // used.
    return {row.FieldByName(QStringLiteral("SozDCevap"))->AsString(),
            row.FieldByName(QStringLiteral("SayDCevap"))->AsString()};
}
