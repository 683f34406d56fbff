#include "reports/raporalt.h"

#include "ui_raporalt.h"

#include "schooldb/tdm.h"
#include "platform/report/designer_dialog.h"
#include "platform/widgets/messages.h"
#include "reports/reportdesigns.h"
#include "reports/reportkinds.h"
#include "reports/trm.h"

TRaporAlt::TRaporAlt(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TRaporAlt>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("RaporAlt"));
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &TRaporAlt::BitBtn1Click);
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, &TRaporAlt::BitBtn2Click);
    connect(ui->BitBtn3, &QAbstractButton::clicked, this, &QDialog::reject);
}

TRaporAlt::~TRaporAlt() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void TRaporAlt::setName(const QString& name) { ui->Edit1->setText(name.left(DesignNameLength)); }

bool TRaporAlt::refuse(const QString& message) {
    widgets::ShowMessage(this, message, widgets::MessageKind::Warning);
    ui->Edit1->setFocus();
    return false;
}

report::Report* TRaporAlt::component() {
    report::Report* component = RM ? RM->KindTemplate(RaporTur) : nullptr;
    if (!component)
        refuse(QStringLiteral("Bilinmeyen rapor türü: %1").arg(RaporTur));
    return component;
}

void TRaporAlt::BitBtn1Click() {
    report::Report* component = this->component();
    if (!component)
        return;
    // The design of the list's current row; with no stored design yet, the
    // kind's built-in one.
    QString error;
    const bool loaded =
        DM->TRapor->RecordCount() > 0 ? LoadCurrentDesign(component, this) : EnsureDesign(component, RaporTur, &error);
    if (!loaded) {
        if (!error.isEmpty())
            refuse(error);
        return;
    }
    if (report::designReport(component->content(), this))
        m_designed = true;
}

void TRaporAlt::BitBtn2Click() {
    const QString name = ui->Edit1->text().left(DesignNameLength);
    if (name.trimmed().isEmpty()) {
        refuse(QStringLiteral("Rapor adını yazınız."));
        return;
    }
    report::Report* component = this->component();
    if (!component)
        return;
    db::Table* designs = DM->TRapor;
    const bool adding = Islem == QLatin1String("EKLE");
    QString error;
    if (adding && !EnsureDesign(component, RaporTur, &error)) {
        refuse(error);
        return;
    }
    if (!adding && designs->RecordCount() == 0) {
        refuse(QStringLiteral("Değiştirilecek rapor tasarımı yok."));
        return;
    }
    if (!(adding ? designs->Append() : designs->Edit())) {
        refuse(designs->lastError());
        return;
    }
    // A new design is the kind's design in use. A renamed one keeps its own
    // unless it was just designed here: otherwise the component may hold
    // another design of the kind, which must not overwrite this one.
    bool written = designs->FieldByName(QStringLiteral("AD"))->setAsString(name) &&
                   designs->FieldByName(QStringLiteral("FLAG"))->setAsString(RaporTur);
    if (written && (adding || m_designed))
        written = SaveReportToBlobField(designs->FieldByName(QStringLiteral("DESIGN")), component);
    if (!written || !designs->Post()) {
        const QString why = designs->lastError();
        designs->Cancel();
        refuse(why);
        return;
    }
    accept();
}
