/*
 * Reads KTT exam definitions for one lesson from a spreadsheet into the shared definition dataset.
 * The dialog gathers the file, sheet, lesson, columns and rows and checks them. It then hands
 * ImportKttKeys to the sheet choice's runImport, which supplies the loaded sheet and the progress
 * and wait callbacks. ImportKttKeys walks the rows in order and posts each one as it goes, so a
 * failure stops the import with the earlier rows already written.
 */
#include "records/exceltosnv.h"

#include <QRegularExpressionValidator>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "records/examrules.h"
#include "ui_exceltosnv.h"

using widgets::ShowMessage;

QString KeyFromCells(const spreadsheet::Sheet& sheet, int row, int firstColumn) {
    QString key;
    // The limit counts cells, not characters; a cell may hold several letters, so the key's length
    // is checked against CevapA later.
    for (int i = 0; i < KeyCellLimit; ++i) {
        // Row and column arrive from 1 while cellText counts from 0. Example: row 3 with
        // firstColumn 3 reads cells (2,2), (2,3) and so on, and cells "A", "B", "", "C" give the
        // key "AB".
        const QString answer = sheet.cellText(row - 1, firstColumn - 1 + i).trimmed();
        if (answer.isEmpty())
            break;
        key += answer;
    }
    return key;
}

QString KttExistsQuestion(const QString& code) {
    return code + QStringLiteral(" Nolu Sınav Kaydı Zaten Mevcut") + records::MessageLineBreak +
           QStringLiteral("Bu Kaydı Değiştirmek İstiyor musunuz ?");
}

records::ImportResult ImportKttKeys(const spreadsheet::Sheet& sheet, const KeyImport& import, db::Dataset* definitions,
                                    const records::ImportQuestion& ask, const QDate& today,
                                    const records::ImportStep& step, const records::ImportWait& wait) {
    records::ImportResult result;
    // Held for the whole import, so each Locate below sees every definition, whatever filter the
    // dataset has.
    records::UnfilteredView everyDefinition(definitions);
    // The lookup compares what the fields hold: a lesson or code longer than
    // its field is stored cut, and must be found again by its cut form.
    const auto stored = [&](const QString& field, const QString& value) {
        return definitions->FieldByName(field)->normalized(value).toString();
    };
    // The lesson is the same for every row, so its stored form is worked out once.
    const QString lesson = stored(QStringLiteral("Ders"), import.lesson);

    for (int row = import.firstRow; row <= import.lastRow; ++row) {
        // Progress is reported every 50 rows. With firstRow 2, step(0) is called at row 2 and
        // step(50) at row 52.
        if (step && (row - import.firstRow) % 50 == 0)
            step(row - import.firstRow);
        const QString code = sheet.cellText(row - 1, import.codeColumn - 1).trimmed();
        const QString name = sheet.cellText(row - 1, import.nameColumn - 1).trimmed();
        const QString key = KeyFromCells(sheet, row, import.keyColumn);
        // A definition without a code or a key cannot be scored; the
        // definition window refuses both, and so does the import.
        if (code.isEmpty() || key.isEmpty()) {
            // A fully blank row is left out silently; a row with only a name, code or key is named
            // in skipped.
            if (!code.isEmpty() || !name.isEmpty() || !key.isEmpty())
                result.skipped << records::SkippedRow{row, QStringLiteral("Sınav Kodu ya da Cevap Anahtarı Boş.")};
            continue;
        }
        // A key cut to its field would score the exam against another key.
        const int keySize = definitions->FieldByName(QStringLiteral("CevapA"))->Size();
        // A size of 0 is taken as no limit. With CevapA of size 40, a 45-character key is skipped
        // with "45 … 40".
        if (keySize > 0 && key.size() > keySize) {
            result.skipped << records::SkippedRow{
                row, QStringLiteral("Cevap Anahtarı %1 Karakter; En Çok %2 Karakter Olabilir.")
                         .arg(key.size())
                         .arg(keySize)};
            continue;
        }
        // A match becomes the current record, so the Edit below rewrites that definition rather
        // than another.
        const bool found = definitions->Locate(QStringLiteral("Ders;SinavKd"),
                                               QVariantList{lesson, stored(QStringLiteral("SinavKd"), code)});
        if (found) {
            // A No skips only this row; the import goes on with the next.
            if (!ask(KttExistsQuestion(code))) {
                result.skipped << records::SkippedRow{row, QStringLiteral("Sınav Zaten Mevcut; Değiştirilmedi.")};
                continue;
            }
            definitions->Edit();
        } else {
            definitions->Append();
        }
        const auto field = [&](const char* name) { return definitions->FieldByName(QString::fromLatin1(name)); };
        // The chain stops at the first setter that fails, and Post runs only when every field took
        // its value. isEditing catches an Edit or Append that did not start.
        bool written = definitions->isEditing() && field("Ders")->setAsString(import.lesson) &&
                       field("DY")->setAsInteger(0) && field("MaxPuan")->setAsFloat(100) &&
                       field("SinavTar")->setAsDate(today) && field("SinavKd")->setAsString(code) &&
                       field("SinavAdi")->setAsString(name) && field("CevapA")->setAsString(key) && definitions->Post();
        // The row stays typed in while another program holds the database.
        while (!written && definitions->isEditing() && db::isBusy(definitions->lastErrorKind()) && wait && wait())
            written = definitions->Post();
        if (!written) {
            // The reason is read first; then the row is dropped, so the shared dataset is not left
            // editing a half-written definition.
            const QString reason = definitions->lastError();
            definitions->Cancel();
            result.ok = false;
            result.error =
                QStringLiteral("%1. Satırdaki Sınav Kaydedilemedi.").arg(row) + records::MessageLineBreak + reason;
            // Rows posted before this one stay written; the counts up to here come back with the
            // error.
            return result;
        }
        ++(found ? result.updated : result.inserted);
    }
    return result;
}

// The sheet choice is parented to the dialog and drives the file edit, browse button, sheet number
// and preview grid.
TExcelToSnv::TExcelToSnv(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TExcelToSnv>()) {
    ui->setupUi(this);
    m_choice = new records::SheetChoice(this, ui->Filename, ui->FilenameButton, ui->Sayfa, ui->Grid);

    ui->Ders->setLookup(DM->TDers, QStringLiteral("DersAdi"));
    ui->Ders->setMaxVisibleItems(15);
    const auto digits = QRegularExpression(QStringLiteral("[0-9]*"));
    // Digits only, and an empty text is accepted by the pattern.
    for (QLineEdit* edit : {ui->Sayfa, ui->SinavNo, ui->SinavAd, ui->CevapBas, ui->BasSatir, ui->BitSatir})
        edit->setValidator(new QRegularExpressionValidator(digits, edit));

    connect(ui->RzBitBtn6, &QAbstractButton::clicked, this, &TExcelToSnv::RzBitBtn6Click);
    // Not auto-default, so this button does not become the dialog's default for Enter.
    ui->RzBitBtn6->setAutoDefault(false);
}

TExcelToSnv::~TExcelToSnv() {
    // Children going down after us must not call back into a half-destroyed window,
    // nor make the sheet choice read the workbook and report on it.
    for (auto* c : findChildren<QObject*>()) {
        c->disconnect(this);
        c->disconnect(m_choice);
    }
}

void TExcelToSnv::Run(QWidget* parent) {
    // Lives on the stack: exec blocks until the dialog closes, and the window is destroyed on
    // return.
    TExcelToSnv window(parent);
    window.exec();
}

void TExcelToSnv::RzBitBtn6Click() {
    if (ui->Filename->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("Lütfen Dosya Seçiniz"));
        return;
    }
    // Only a lesson of the list: exams of a typed name no lesson has would
    // never be offered for reading.
    const int lessonItem = ui->Ders->findItem(ui->Ders->value());
    if (ui->Ders->value().isEmpty() || lessonItem < 0) {
        ShowMessage(this, QStringLiteral("Lütfen Sınavları Oluşturacağımız Dersi Seçiniz."));
        ui->Ders->showPopup();
        return;
    }
    // The lesson is taken as the list spells it, not as typed.
    KeyImport import;
    import.lesson = ui->Ders->itemText(lessonItem);
    import.codeColumn = records::ColumnNumber(ui->SinavNo->text());
    import.nameColumn = records::ColumnNumber(ui->SinavAd->text());
    import.keyColumn = records::ColumnNumber(ui->CevapBas->text());
    import.firstRow = records::RowNumber(ui->BasSatir->text());
    import.lastRow = records::RowNumber(ui->BitSatir->text());
    // Returns void, so each check below can end the click with return refuse(...).
    const auto refuse = [this](const QString& message, QLineEdit* edit) {
        ShowMessage(this, message);
        edit->setFocus();
    };
    if (import.firstRow < 1)
        return refuse(QStringLiteral("Lütfen Transfere Başlayacağımız Satırı Seçiniz"), ui->BasSatir);
    if (import.lastRow < 1)
        return refuse(QStringLiteral("Lütfen Transfere Başlayacağımız Satırı Seçiniz"), ui->BitSatir);
    if (import.lastRow < import.firstRow)
        return refuse(QStringLiteral("Bitiş Satırı Başlangıç Satırından Küçük Olamaz"), ui->BitSatir);

    const auto ask = [this](const QString& question) { return widgets::AskYesNo(this, question); };
    // The row count sizes the progress; rows 5 to 12 give 8. Only a finished import closes the
    // dialog; otherwise it stays open with its settings.
    const bool done = m_choice->runImport(
        QStringLiteral("Sınavlar Aktarılıyor..."), import.lastRow - import.firstRow + 1,
        [&](const spreadsheet::Sheet& sheet, const records::ImportStep& step, const records::ImportWait& wait) {
            // The date is taken when the import runs, and every row gets it as SinavTar.
            return ImportKttKeys(sheet, import, DM->TSnvTanim, ask, QDate::currentDate(), step, wait);
        });
    if (done)
        accept();
}
