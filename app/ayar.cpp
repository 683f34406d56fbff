/*
 * Settings dialog that binds line edits, lookup combos and check boxes to fields of DM->DTAyar,
 * and keeps the logo blob of DM->TAyar in Image1. The constructor wires the signals and calls
 * FormCreate, which loads the logo and calls editSettingsRow. Each program-initiated show reopens
 * the city query and refreshes its list. Choosing a city filters Tilkod to that city's districts.
 * Every way of ending the dialog passes through done and FormClose, which posts the row or, with
 * the teacher's consent, cancels the edit.
 */
#include "app/ayar.h"

#include <QShowEvent>
#include <QStyle>

#include "schooldb/settingsrow.h"
#include "schooldb/tdm.h"
#include "platform/db/sqltext.h"
#include "platform/widgets/jpegblob.h"
#include "platform/widgets/messages.h"
#include "ui_ayar.h"

using widgets::CharCase;

// The city text is quoted by db::quoteString and not inserted raw, so a name containing a quote
// stays one value.
QString CityDistrictFilter(const QString& city) { return QStringLiteral("iladi =") + db::quoteString(city); }

TAyar::TAyar(QWidget* parent) : QDialog(parent), ui(new Ui::TAyar) {
    ui->setupUi(this);
    setFixedSize(834, 610);

    const struct {
        widgets::DBEdit* edit;
        const char* field;
        CharCase charCase;
    } edits[] = {
        {ui->EdtOgrNo, "OGRETMEN", CharCase::Upper},      {ui->RzDBEdit4, "Adres1", CharCase::Upper},
        {ui->RzDBEdit7, "CepTel", CharCase::Upper},       {ui->RzDBEdit8, "GSMTel", CharCase::Upper},
        {ui->RzDBEdit2, "EPosta1", CharCase::AsciiLower}, {ui->RzDBEdit1, "OKUL", CharCase::Upper},
    };
    for (const auto& e : edits) {
        e.edit->setCharCase(e.charCase);
        e.edit->bind(DM->DTAyar, QString::fromLatin1(e.field));
    }
    ui->ilcombo->setLookup(DM->Qilkod, QStringLiteral("iladi"));
    ui->ilcombo->bind(DM->DTAyar, QStringLiteral("Sehir"));
    ui->ilcecombo->setLookup(DM->Tilkod, QStringLiteral("ilceadi"));
    ui->ilcecombo->bind(DM->DTAyar, QStringLiteral("ilce"));
    ui->BransCombo->setLookup(DM->TBrans, QStringLiteral("ACK"));
    ui->BransCombo->bind(DM->DTAyar, QStringLiteral("Brans"));
    ui->RzDBCheckBox1->bind(DM->DTAyar, QStringLiteral("ZumreB"));
    ui->RzDBCheckBox3->bind(DM->DTAyar, QStringLiteral("Sesuyari"));

    ui->Image1->setScaling(widgets::PictureBox::Scaling::Stretch);
    ui->Image1a->setScaling(widgets::PictureBox::Scaling::Fit);
    // Image1a shows a close icon and serves as the window's close button through Image1aClick.
    ui->Image1a->setImage(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(24, 24).toImage());
    ui->SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ui->SpeedButton11->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));

    connect(ui->ilcombo, &widgets::CloseUpComboBox::closedUp, this, &TAyar::ilcomboCloseUp);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TAyar::SpeedButton1Click);
    connect(ui->SpeedButton11, &QToolButton::clicked, this, &TAyar::SpeedButton11Click);
    connect(ui->Image1a, &widgets::PictureBox::clicked, this, &TAyar::Image1aClick);

    FormCreate();
}

TAyar::~TAyar() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void TAyar::FormCreate() {
    db::Table* ayar = DM->TAyar;
    widgets::GetJpegImageFromBlobField(ui->Image1, ayar->field(QStringLiteral("logo")));
    editSettingsRow(*ayar);
}

void TAyar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows that come from the window system, such as restoring a minimised window, skip FormShow.
    // The city list is reloaded only when the program shows the dialog.
    if (!event->spontaneous())
        FormShow();
}

void TAyar::FormShow() {
    DM->Qilkod->Open();
    ui->ilcombo->reloadList();
    // The district row stays hidden until the row has a city.
    setDistrictVisible(!ui->ilcombo->value().isEmpty());
}

void TAyar::setDistrictVisible(bool visible) {
    ui->Label24->setVisible(visible);
    ui->ilcecombo->setVisible(visible);
}

// With no city chosen, the teacher is warned and Tilkod's filter is left unchanged. Otherwise the
// filter is switched off, replaced and switched on again, so the new condition takes effect.
void TAyar::ilcomboCloseUp() {
    const QString city = ui->ilcombo->value();
    if (city.isEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("Lütfen Yaşadığınız Şehri Seçiniz."));
        return;
    }
    db::Table* ilkod = DM->Tilkod;
    ilkod->setFiltered(false);
    ilkod->setFilter(CityDistrictFilter(city));
    ilkod->setFiltered(true);
    setDistrictVisible(true);
    ui->ilcecombo->setFocus();
    // The popup opens only while the dialog is on screen.
    if (isVisible())
        ui->ilcecombo->showPopup();
}

void TAyar::SpeedButton1Click() {
    const QString path = widgets::ChooseOpenFile(this);
    if (path.isEmpty())
        return;
    DM->TAyar->Edit();
    // A file that is no readable picture is ignored; the stored logo stays.
    if (!ui->Image1->loadFromFile(path))
        return;
    widgets::StoreJpegImageToBlobField(ui->Image1, DM->TAyar->FieldByName(QStringLiteral("logo")));
}

void TAyar::SpeedButton11Click() {
    DM->TAyar->Edit();
    DM->TAyar->FieldByName(QStringLiteral("logo"))->Clear();
    // The cleared logo is saved with the row when the dialog closes.
    ui->Image1->clear();
}

// For a visible dialog, close() goes through QDialog's reject and so through done, where the row
// is saved.
void TAyar::Image1aClick() { close(); }

// Returns true when the dialog may end. The row is saved through editSettingsRow and Post. If that
// fails and the teacher answers no, the dialog stays open with the edit intact; if yes, the edit
// is cancelled.
bool TAyar::FormClose() {
    db::Table* ayar = DM->TAyar;
    if (editSettingsRow(*ayar) && ayar->Post())
        return true;
    // The teacher learns why and may still leave: a window that cannot be
    // closed would leave nothing but killing the program.
    const QString reason = ayar->lastError();
    if (!widgets::AskYesNo(this,
                           QStringLiteral("Ayarlar kaydedilemedi.\n") + reason +
                               QStringLiteral("\n\nPencere değişiklikler kaydedilmeden kapatılsın mı?"),
                           widgets::MessageKind::Error))
        return false;
    ayar->Cancel();
    return true;
}

void TAyar::done(int result) {
    // When FormClose refuses, QDialog::done is not reached and the dialog stays open.
    if (FormClose())
        QDialog::done(result);
}
