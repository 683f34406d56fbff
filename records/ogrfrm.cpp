/*
 * Runs the student window over the data module's Togrenci table: page 0 lists and searches the
 * students, and page 1 edits one student with a photo. Saving checks the number through
 * numberAccepted, which refuses a non-number, or a number another row holds, by running a select
 * on Query1. It then posts through a WriteRetry that a busy notice follows. Hidden search edits
 * open over the grid when a title is clicked, filter Togrenci while typed in, and hide again when
 * they lose focus empty.
 */
#include "records/ogrfrm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>

#include "schooldb/tdm.h"
#include "platform/db/controlsguard.h"
#include "platform/db/ordering.h"
#include "platform/db/sqltext.h"
#include "platform/db/writeretry.h"
#include "platform/text/turkish.h"
#include "platform/widgets/busynotice.h"
#include "platform/widgets/messages.h"
#include "records/exceltoogr.h"
#include "ui_ogrfrm.h"

using widgets::ShowMessage;

namespace {

// A whole number as the number search and the number edit take it.
std::optional<qint64> wholeNumber(const QString& text) {
    // Allows at most ten digits with an optional sign, so "12a" and "12345678901" fail here;
    // ten-digit values beyond the int range, such as 9999999999, then fail toInt and also give
    // nullopt.
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d{1,10}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString StudentSearchFilter(const QString& edit, const QString& text) {
    // Class is matched as a prefix, so "1" also finds "10" and "11"; the branch is chosen only by
    // the edit's object name.
    if (edit == QLatin1String("sinifara"))
        return QStringLiteral("Sinif like ") + db::quoteString(text + QLatin1Char('%'));
    // Branch must match whole, with no wildcard.
    if (edit == QLatin1String("subeara"))
        return QStringLiteral("Sube=") + db::quoteString(text);
    if (edit == QLatin1String("noara")) {
        const std::optional<qint64> number = wholeNumber(text);
        // A number search that is no whole number gives an empty filter, which searchChanged takes
        // as filter off.
        return number ? QStringLiteral("OgrNo=") + QString::number(*number) : QString();
    }
    // Names are matched without regard to case by Turkish rules, so "ALİ"
    // typed finds "Ali'nin" imported.
    const auto folded = [&](const char* column) {
        // Both sides are folded: the column through db::FoldFunction in the SQL, and the typed
        // text through turkishFold here; the text is then matched as a prefix.
        return QStringLiteral("%1(%2) Like ").arg(QLatin1String(db::FoldFunction), QLatin1String(column)) +
               db::quoteString(text::turkishFold(text) + QLatin1Char('%'));
    };
    if (edit == QLatin1String("adara"))
        return folded("Ad");
    if (edit == QLatin1String("soyadara"))
        return folded("SoyAd");
    return QString();
}

QString StudentNumberSql(qint64 number, std::optional<qint64> ownRef) {
    QString sql = QStringLiteral("Select * From Ogrenci Where OgrNo=") + QString::number(number);
    // When editing, the row's own REF is left out, so keeping its number is no duplicate; on
    // insert ownRef is empty and every row counts.
    if (ownRef)
        sql += QStringLiteral(" And REF<>") + QString::number(*ownRef);
    return sql;
}

QString InvalidNumberMessage(const QString& numberText) {
    return numberText + QStringLiteral(" Geçerli Bir Öğrenci Numarası Değil.") + QLatin1Char('\r') +
           QStringLiteral("Öğrenci Numarası En Çok 10 Haneli (2147483647'ye Kadar) Bir Tam Sayı Olabilir.");
}

QString NumberBeyondSheetsWarning(const QString& numberText) {
    return QStringLiteral("Öğrenci Numarası 9999'dan Büyük (%1).").arg(numberText) + QLatin1Char('\r') +
           QStringLiteral("Cevap Formları Yalnızca 9999'a Kadar Olan Numaralar İçin Ön Kodlanabilir ve Okunabilir.");
}

QString DuplicateNumberMessage(const QString& numberText) {
    return numberText + QStringLiteral(" Numarası İle Daha Önce Öğrenci Kaydı Yapılmış") + QLatin1Char('\r') +
           QStringLiteral("Lütfen Numarayı Kontrol Edip Tekrar Deneyin");
}

// m_save is parented to this window, and the BusyNotice follows it while a save waits.
TOgrFrm::TOgrFrm(QWidget* parent) : QWidget(parent), ui(new Ui::TOgrFrm), m_save(new db::WriteRetry(this)) {
    ui->setupUi(this);
    (new widgets::BusyNotice(this))->follow(m_save);
    db::DataSource* source = DM->DTOgrenci;

    const struct {
        widgets::DBEdit* edit;
        const char* field;
    } edits[] = {
        {ui->RzDBEdit1, "OgrNo"},  {ui->RzDBEdit2, "Ad"},       {ui->RzDBEdit3, "Soyad"},
        {ui->RzDBEdit4, "Sinif"},  {ui->RzDBEdit5, "Sube"},     {ui->RzDBEdit13, "TCkimlik"},
        {ui->RzDBEdit6, "Adres1"}, {ui->RzDBEdit7, "Adres2"},   {ui->RzDBEdit8, "Adres3"},
        {ui->RzDBEdit9, "Tel1"},   {ui->RzDBEdit10, "VeliTel"}, {ui->RzDBEdit11, "CepTel"},
    };
    for (const auto& e : edits) {
        // Every detail edit upper-cases what is typed, numbers and phones too, and is then bound
        // to its Ogrenci field.
        e.edit->setCharCase(widgets::CharCase::Upper);
        e.edit->bind(source, QString::fromLatin1(e.field));
    }
    // Both pictures show RESIMJPG: imageEn1 can load and clear it through the two buttons, while
    // ImageEnDBView1 is read-only.
    ui->imageEn1->bind(source, QStringLiteral("RESIMJPG"));
    ui->imageEn1->setScaling(widgets::PictureBox::Scaling::Fit);
    ui->ImageEnDBView1->bind(source, QStringLiteral("RESIMJPG"));
    ui->ImageEnDBView1->setReadOnly(true);
    ui->ImageEnDBView1->setScaling(widgets::PictureBox::Scaling::Fit);
    ui->SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ui->SpeedButton11->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));

    using widgets::GridColumn;
    ui->wwDBGrid1->setColumns({
        GridColumn::chars(QStringLiteral("Sinif"), 10, QStringLiteral("SINIF")),
        GridColumn::chars(QStringLiteral("Sube"), 10, QStringLiteral("ŞUBE")),
        GridColumn::chars(QStringLiteral("OgrNo"), 6, QStringLiteral("Numara")),
        GridColumn::chars(QStringLiteral("Ad"), 20, QStringLiteral("AD")),
        GridColumn::chars(QStringLiteral("Soyad"), 20, QStringLiteral("SOYAD")),
        GridColumn::chars(QStringLiteral("TCkimlik"), 15, QStringLiteral("T.C Kimlik No")),
        GridColumn::chars(QStringLiteral("VeliTel"), 15, QStringLiteral("Veli Tel")),
    });
    ui->wwDBGrid1->setDataSource(source);
    // A number changed in the list is held to the same rule as on the detail page.
    ui->wwDBGrid1->setCellCheck([this](db::Field* field, const QVariant& value) {
        // Only OgrNo cells are checked, against the REF of Togrenci's current row, so keeping a
        // row's own number is no duplicate; other cells pass.
        if (field->FieldName().compare(QLatin1String("OgrNo"), Qt::CaseInsensitive) != 0)
            return true;
        return numberAccepted(value.toString(), DM->Togrenci->FieldByName(QStringLiteral("REF"))->AsLargeInt(),
                              ui->wwDBGrid1);
    });
    connect(ui->wwDBGrid1, &widgets::DBGrid::titleButtonClicked, this, &TOgrFrm::wwDBGrid1TitleButtonClick);

    // The search edits lie hidden over the grid's title row.
    const struct {
        const char* name;
        int width;
    } searches[] = {{"sinifara", 61}, {"subeara", 61}, {"noara", 39}, {"adara", 123}, {"soyadara", 124}};
    for (const auto& s : searches) {
        auto* edit = new widgets::DBEdit(ui->wwDBGrid1);
        edit->setObjectName(QString::fromLatin1(s.name));
        edit->setCharCase(widgets::CharCase::Upper);
        // Each edit is as tall as the grid's header and as wide as given; only placeSearchEdit
        // moves it later.
        edit->resize(s.width, ui->wwDBGrid1->horizontalHeader()->sizeHint().height());
        edit->hide();
        // The window's eventFilter watches these edits for focus loss, which hides an empty one.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { searchChanged(edit); });
    }

    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TOgrFrm::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TOgrFrm::SpeedButton2Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TOgrFrm::SpeedButton3Click);
    connect(ui->SpeedButton5, &QToolButton::clicked, this, &TOgrFrm::SpeedButton5Click);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TOgrFrm::SpeedButton4Click);
    // Closing through QWidget::close still runs closeEvent, which drops the pending row.
    connect(ui->RzToolButton5, &QToolButton::clicked, this, &QWidget::close);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TOgrFrm::RzBitBtn1Click);
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TOgrFrm::RzBitBtn2Click);
    connect(ui->SpeedButton7, &QToolButton::clicked, this, &TOgrFrm::SpeedButton7Click);
    connect(ui->SpeedButton11, &QToolButton::clicked, this, &TOgrFrm::SpeedButton11Click);

    showPage(0);
}

TOgrFrm::~TOgrFrm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void TOgrFrm::showPage(int page) { ui->Page->setCurrentIndex(page); }

void TOgrFrm::SpeedButton1Click() {
    showPage(1);
    // Append starts a new row in Togrenci; Kaydet posts it, while Vazgeç or closing drops it.
    DM->Togrenci->Append();
    ui->RzDBEdit1->setFocus();
}

void TOgrFrm::SpeedButton2Click() {
    showPage(1);
    DM->Togrenci->Edit();
    ui->RzDBEdit1->setFocus();
}

void TOgrFrm::SpeedButton3Click() {
    showPage(1);
    db::Table* students = DM->Togrenci;
    // With no rows, the detail page stays open and nothing is asked.
    if (students->RecordCount() == 0)
        return;
    // A failed delete shows the table's error; the window returns to the list either way.
    if (widgets::AskYesNo(this, QStringLiteral("Öğrenci Kaydı Silinecek Onaylıyor musunuz")) && !students->Delete())
        ShowMessage(this, students->lastError(), widgets::MessageKind::Error);
    showPage(0);
}

void TOgrFrm::SpeedButton5Click() {
    db::Table* students = DM->Togrenci;
    if (students->RecordCount() == 0) {
        ShowMessage(this, QStringLiteral("Öğrenci Kaydı Yok"));
        return;
    }
    const QString question = QStringLiteral("Listelenen Tüm Öğrenciler Silinecek.") + QLatin1Char('\r') +
                             QStringLiteral("Onaylıyor musunuz? ......");
    if (!widgets::AskYesNo(this, question, widgets::MessageKind::Warning))
        return;
    bool ok = true;
    {
        // ControlsGuard quiets the bound controls for the block's length, and it ends before any
        // error is shown.
        db::ControlsGuard quiet(*students);
        students->First();
        // Deletes until RecordCount reaches 0 or a delete fails, so one failure stops the loop
        // with the earlier rows already gone.
        while (ok && students->RecordCount() > 0)
            ok = students->Delete();
    }
    if (!ok)
        ShowMessage(this, students->lastError(), widgets::MessageKind::Error);
}

void TOgrFrm::SpeedButton4Click() { TExcelToOgr::Run(this); }

bool TOgrFrm::numberAccepted(const QString& numberText, std::optional<qint64> ownRef, QWidget* focusBack) {
    // Surrounding spaces are ignored, so " 125 " is checked as 125.
    const std::optional<qint64> number = wholeNumber(numberText.trimmed());
    if (!number) {
        // Say what is wrong: a number too long is not a number left out.
        ShowMessage(this, numberText.trimmed().isEmpty() ? QStringLiteral("Lütfen Öğrenci Numarası Giriniz")
                                                         : InvalidNumberMessage(numberText.trimmed()));
        focusBack->setFocus();
        return false;
    }
    // Query1 is the data module's shared query; it is closed and its SQL replaced on each check.
    db::Query* query = DM->Query1;
    query->Close();
    query->SQL().clear();
    query->SQL().add(StudentNumberSql(*number, ownRef));
    // A failed select refuses the number too, so nothing is saved when the check cannot run.
    if (!query->Open()) {
        ShowMessage(this, query->lastError(), widgets::MessageKind::Error);
        focusBack->setFocus();
        return false;
    }
    if (query->RecordCount() > 0) {
        ShowMessage(this, DuplicateNumberMessage(numberText.trimmed()));
        focusBack->setFocus();
        return false;
    }
    // A number above LargestSheetNumber, say 12000, gets a warning but is still accepted.
    if (*number > LargestSheetNumber)
        ShowMessage(this, NumberBeyondSheetsWarning(numberText.trimmed()), widgets::MessageKind::Warning);
    return true;
}

void TOgrFrm::RzBitBtn1Click() {
    db::Table* students = DM->Togrenci;
    const QString number = ui->RzDBEdit1->text();
    std::optional<qint64> ownRef;
    // A stored row passes its REF so it is not its own duplicate; an inserted row, or no current
    // row, passes none.
    if (students->state() != db::Dataset::State::Insert && students->currentIndex() >= 0)
        ownRef = students->FieldByName(QStringLiteral("REF"))->AsLargeInt();
    if (!numberAccepted(number, ownRef, ui->RzDBEdit1)) {
        // Seen refused, the row is dropped rather than saved by the next move.
        students->MarkRefused();
        return;
    }
    // Each run of post puts the row into Edit, then posts it, and reports success together with
    // the table's error kind and text to m_save.
    const auto post = [students] {
        const bool ok = students->Edit() && students->Post();
        return db::WriteResult::of(ok, students->lastErrorKind(), students->lastError());
    };
    m_save->run(post, [this](const db::WriteResult& result) {
        // On success the list page returns; a Changed error shows as information and any other as
        // an error, with the detail page left open.
        if (result.written())
            showPage(0);
        else
            ShowMessage(this, result.error,
                        result.kind == db::ErrorKind::Changed ? widgets::MessageKind::Information
                                                              : widgets::MessageKind::Error);
    });
}

void TOgrFrm::RzBitBtn2Click() {
    // The waiting save is dropped first, so it cannot post the row being cancelled.
    m_save->cancel();
    DM->Togrenci->Cancel();
    showPage(0);
}

void TOgrFrm::SpeedButton7Click() {
    const QString path = widgets::ChooseOpenFile(this);
    if (path.isEmpty())
        return;
    // A file that is no picture changes nothing, and the teacher hears why.
    QString error;
    // A failure with empty error text shows nothing.
    if (!ui->imageEn1->loadPictureFile(path, &error) && !error.isEmpty())
        ShowMessage(this, error, widgets::MessageKind::Error);
}

void TOgrFrm::SpeedButton11Click() { ui->imageEn1->clearPicture(); }

void TOgrFrm::wwDBGrid1TitleButtonClick(const QString& fieldName) {
    static const QStringList fields{QStringLiteral("Sinif"), QStringLiteral("Sube"), QStringLiteral("OgrNo"),
                                    QStringLiteral("Ad"), QStringLiteral("Soyad")};
    static const QStringList edits{QStringLiteral("sinifara"), QStringLiteral("subeara"), QStringLiteral("noara"),
                                   QStringLiteral("adara"), QStringLiteral("soyadara")};
    // Only the five searchable columns open an edit; titles such as TCkimlik or VeliTel do
    // nothing.
    const int i = fields.indexOf(fieldName);
    if (i < 0)
        return;
    // fields and edits must keep the same order, since the index found in one picks the name from
    // the other.
    auto* edit = ui->wwDBGrid1->findChild<QLineEdit*>(edits[i]);
    placeSearchEdit(edit, fieldName);
    edit->show();
    edit->raise();
    edit->setFocus();
}

void TOgrFrm::placeSearchEdit(QLineEdit* edit, const QString& fieldName) {
    const QHeaderView* header = ui->wwDBGrid1->horizontalHeader();
    // x is the column's viewport position plus the frame and row-header widths, so the edit lies
    // over that title; y is the frame width, the top of the header.
    const int column = ui->wwDBGrid1->gridModel()->columnOf(fieldName);
    const int x = header->sectionViewportPosition(column) + ui->wwDBGrid1->frameWidth() +
                  ui->wwDBGrid1->verticalHeader()->width();
    edit->move(x, ui->wwDBGrid1->frameWidth());
}

void TOgrFrm::searchChanged(QLineEdit* edit) {
    db::Table* students = DM->Togrenci;
    // The filter goes off before the new one is built, so an empty result leaves every row shown.
    students->setFiltered(false);
    const QString filter = StudentSearchFilter(edit->objectName(), edit->text());
    // An emptied number search only switches the filter off.
    if (filter.isEmpty())
        return;
    students->setFilter(filter);
    students->setFiltered(true);
}

void TOgrFrm::searchLeft(QLineEdit* edit) {
    // An edit holding text stays visible with its filter on.
    if (!edit->text().isEmpty())
        return;
    edit->hide();
    DM->Togrenci->setFiltered(false);
}

bool TOgrFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only line edits that are children of the grid, that is the search edits, are handled;
        // other focus losses pass through.
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->parent() == ui->wwDBGrid1)
            searchLeft(edit);
    }
    return QWidget::eventFilter(watched, event);
}

void TOgrFrm::closeEvent(QCloseEvent* event) {
    // A pending new or changed student is dropped; the search filter stays.
    m_save->cancel();
    DM->Togrenci->Cancel();
    QWidget::closeEvent(event);
}
