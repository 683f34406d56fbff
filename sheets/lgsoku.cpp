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

std::optional<SessionEntry> TLgsOku::Hesapla() {
    if (const QString error = loadChosenExam(); !error.isEmpty()) {
        tickFailed(error);
        return std::nullopt;
    }
    const lgsresult::LgsOutcome outcome =
        lgsresult::storeResult(results(), *DM->Togrenci, chosenExam(), examCode(), texts);
    return showOutcome(outcome, outcome.row.LgsPuan);
}

void TLgsOku::RzToolButton5Click() { rank(ranking::ResultKind::Lgs); }
