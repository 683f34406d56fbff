/*
 * Lists the report designs of RAPOR in a read-only grid and manages them: new and rename go
 * through the name dialog, copy and delete work on the table directly, and run previews the
 * current row's design in the template of the last report kind. A pick by Enter or double click
 * counts only in selection mode; it sets the shared Secildi before accepting, and the opener reads
 * it after exec.
 */
#include "reports/rapor.h"

#include "ui_rapor.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "reports/raporalt.h"
#include "reports/reportdesigns.h"
#include "reports/trm.h"

namespace {

// Shows the message as a warning; the false result lets callers return it directly.
bool refuse(QWidget* parent, const QString& message) {
    widgets::ShowMessage(parent, message, widgets::MessageKind::Warning);
    return false;
}

} // namespace

TRapor::TRapor(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TRapor>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Rapor"));
    ui->RxDBGrid1->setDataSource(DM->DTRapor);
    ui->RxDBGrid1->setColumns({widgets::GridColumn::chars(QStringLiteral("FLAG"), 12, QStringLiteral("FLAG")),
                               widgets::GridColumn::chars(QStringLiteral("AD"), 45, QStringLiteral("AD"))});
    // Names change through "Değiştir", kinds never: the list itself is read
    // only.
    ui->RxDBGrid1->setReadOnly(true);
    ui->RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->RxDBGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { color: white; background-color: red; font-weight: bold; }"));
    ui->RxDBGrid1->installEventFilter(this);

    connect(ui->SpeedButton1, &QAbstractButton::clicked, this, &TRapor::SpeedButton1Click);
    connect(ui->SpeedButton2, &QAbstractButton::clicked, this, &TRapor::SpeedButton2Click);
    connect(ui->SpeedButton3, &QAbstractButton::clicked, this, &TRapor::SpeedButton3Click);
    connect(ui->SpeedButton7, &QAbstractButton::clicked, this, &TRapor::SpeedButton7Click);
    connect(ui->SpeedButton5, &QAbstractButton::clicked, this, &TRapor::SpeedButton5Click);
    connect(ui->SpeedButton6, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->RxDBGrid1, &QAbstractItemView::doubleClicked, this, &TRapor::RxDBGrid1DblClick);
}

TRapor::~TRapor() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

bool TRapor::eventFilter(QObject* watched, QEvent* event) {
    // The list sees Enter and Esc before its grid does.
    if (watched == ui->RxDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter picks like a double click and Esc rejects; both are consumed, and every other key
        // goes on to the grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RxDBGrid1DblClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRapor::RxDBGrid1DblClick() {
    // Outside selection mode the dialog stays open and Secildi is left as it is.
    if (SecimModu != 1)
        return;
    // Secildi is global and set before accept, so RaporAdButtonClick sees it once exec returns.
    Secildi = 1;
    accept();
}

void TRapor::openNameDialog(const QString& mode, const QString& name) {
    TRaporAlt dialog(this);
    // Islem is set before exec because the name dialog decides from it whether to append or edit;
    // the dialog's result is not used here.
    Islem = mode;
    dialog.setName(name);
    dialog.exec();
}

void TRapor::SpeedButton1Click() { openNameDialog(QStringLiteral("EKLE"), QStringLiteral("Yeni Rapor")); }

void TRapor::SpeedButton2Click() {
    db::Table* designs = DM->TRapor;
    if (designs->RecordCount() == 0) {
        refuse(this, QStringLiteral("Değiştirilecek rapor tasarımı yok."));
        return;
    }
    // The current row's name is the starting text; setName cuts it to DesignNameLength.
    openNameDialog(QStringLiteral("Değiştir"), designs->FieldByName(QStringLiteral("AD"))->AsString());
}

void TRapor::SpeedButton3Click() {
    db::Table* designs = DM->TRapor;
    if (designs->RecordCount() == 0) {
        refuse(this, QStringLiteral("Kopyalanacak rapor tasarımı yok."));
        return;
    }
    // The design is copied through memory: no file is written.
    const QString name = designs->FieldByName(QStringLiteral("AD"))->AsString();
    const QByteArray design = designs->FieldByName(QStringLiteral("DESIGN"))->AsBytes();
    const QString flag = designs->FieldByName(QStringLiteral("FLAG"))->AsString();
    if (!designs->Append()) {
        refuse(this, designs->lastError());
        return;
    }
    // The copy is named "Kopya" plus the name, cut to 45 characters: a 45-character name keeps
    // only its first 40. The chain stops at the first failure, and Cancel then drops the unposted
    // row.
    const bool written = designs->FieldByName(QStringLiteral("AD"))
                             ->setAsString((QStringLiteral("Kopya") + name).left(DesignNameLength)) &&
                         designs->FieldByName(QStringLiteral("DESIGN"))->setAsBytes(design) &&
                         designs->FieldByName(QStringLiteral("FLAG"))->setAsString(flag) && designs->Post();
    if (!written) {
        const QString why = designs->lastError();
        designs->Cancel();
        refuse(this, why);
    }
}

void TRapor::SpeedButton7Click() {
    db::Table* designs = DM->TRapor;
    // An empty list deletes nothing and shows no message.
    if (designs->RecordCount() == 0)
        return;
    if (!widgets::AskYesNo(this, QStringLiteral("KAYIT SİLİNECEK.  Onaylıyor musunuz?")))
        return;
    if (!designs->Delete())
        refuse(this, designs->lastError());
}

void TRapor::SpeedButton5Click() {
    // The template is that of the last report kind run; with no known kind, the user is asked to
    // run a report first.
    report::Report* component = RM ? RM->KindTemplate(RaporTur) : nullptr;
    if (!component) {
        refuse(this, QStringLiteral("Önce bir rapor çalıştırınız."));
        return;
    }
    // The preview opens only when the current row's design loaded; LoadCurrentDesign shows its own
    // message otherwise.
    if (LoadCurrentDesign(component, this))
        ShowReportPreview(component, this);
}
