/*
 * Imports students from a spreadsheet sheet into the students dataset. The dialog maps each of six
 * student fields to a sheet column and takes a row range. It colours and captions the preview by
 * that mapping, then hands the sheet to ImportStudents through the sheet choice's runImport.
 * ImportStudents works in three passes. It checks every student number first, then asks about each
 * existing student, then writes the planned rows in one immediate transaction, locating each
 * number again. Index i pairs StudentImportFields with mappingEdits, so the two lists must keep
 * the same order.
 */
#include "records/exceltoogr.h"

#include <limits>
#include <optional>

#include <QSet>

#include <QRegularExpressionValidator>

#include "platform/db/transaction.h"
#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/textcase.h"
#include "records/examrules.h"
#include "ui_exceltoogr.h"

using widgets::ShowMessage;

const QList<StudentImportField>& StudentImportFields() {
    // Index i of this list matches index i of mappingEdits. Each entry gives the names used for
    // import.columns and for the cell lookup, the preview caption and the preview colour.
    static const QList<StudentImportField> fields = {
        {QStringLiteral("OgrAd"), QStringLiteral("Ad"), QStringLiteral("Ad"), QColor(Qt::yellow)},
        {QStringLiteral("OgrSoyad"), QStringLiteral("Soyad"), QStringLiteral("Soyad"), QColor(0xFF, 0x80, 0xC0)},
        {QStringLiteral("Sinif"), QStringLiteral("Sinif"), QStringLiteral("Sınıf"), QColor(0x80, 0xFF, 0x80)},
        {QStringLiteral("Sube"), QStringLiteral("Sube"), QStringLiteral("Şube"), QColor(0x7B, 0xC4, 0xE6)},
        {QStringLiteral("OgrNo"), QStringLiteral("OgrNo"), QStringLiteral("No"), QColor(0xFF, 0xB5, 0x6A)},
        {QStringLiteral("VeliTel"), QStringLiteral("VeliTel"), QStringLiteral("Veli Tel"), QColor(0xD8, 0xB0, 0xFF)},
    };
    return fields;
}

// A field whose mapped column is not positive gets no caption. If two fields map to one column,
// the later caption wins, because insert replaces the earlier one.
QHash<int, QString> StudentPreviewCaptions(const QStringList& mappingTexts) {
    QHash<int, QString> captions;
    const auto& fields = StudentImportFields();
    for (int i = 0; i < fields.size() && i < mappingTexts.size(); ++i) {
        const int column = records::MappedColumn(mappingTexts[i]);
        if (column > 0)
            captions.insert(column, fields[i].caption);
    }
    return captions;
}

// Cells outside the chosen rows get an invalid QColor. Inside them, the last field mapped to that
// column decides the colour, because the loop does not stop at the first match.
QColor StudentPreviewColour(const QStringList& mappingTexts, int firstRow, int lastRow, int row, int column) {
    if (row < firstRow || row > lastRow)
        return QColor();
    QColor colour;
    const auto& fields = StudentImportFields();
    for (int i = 0; i < fields.size() && i < mappingTexts.size(); ++i) {
        if (records::MappedColumn(mappingTexts[i]) == column)
            colour = fields[i].colour;
    }
    return colour;
}

QString StudentExistsQuestion(const QString& key) {
    return key + QStringLiteral(" Nolu Öğrenci Zaten Mevcut") + records::MessageLineBreak +
           QStringLiteral("Bu Kaydı Değiştirmek İstiyor musunuz ?");
}

// Returns at the first failure, with ok false and the message. Otherwise the result carries the
// skipped rows with their reasons and the counts of inserted and updated students.
records::ImportResult ImportStudents(const spreadsheet::Sheet& sheet, const StudentImport& import,
                                     db::Dataset* students, const records::ImportQuestion& ask,
                                     const records::ImportStep& step, const records::ImportWait& wait) {
    records::ImportResult result;
    const auto column = [&](const QString& field) { return import.columns.value(field, 0); };
    // Rows and columns are 1-based as the teacher types them and are shifted by one for the sheet.
    // A field missing from import.columns reads as column 0.
    const auto cell = [&](int row, const QString& field) { return sheet.cellText(row - 1, column(field) - 1); };
    const auto fail = [&](const QString& message) {
        result.ok = false;
        result.error = message;
        return result;
    };

    // A number cell that is no whole number would stop the import half way;
    // the teacher hears of it before a single row is written.
    for (int row = import.firstRow; row <= import.lastRow; ++row) {
        const QString key = cell(row, QStringLiteral("OgrNo")).trimmed();
        if (key.isEmpty())
            continue;
        const std::optional<qint64> number = records::WholeNumber(key);
        // For example, "12a", or "3000000000", which lies beyond qint32, stops the import here
        // with its row named. Blank keys are left to the planning pass.
        if (!number || *number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max()) {
            return fail(
                QStringLiteral("%1. Satırdaki Öğrenci Numarası (%2) Geçerli Bir Sayı Değil.").arg(row).arg(key) +
                records::MessageLineBreak +
                QStringLiteral("Hiçbir Öğrenci Aktarılmadı. Lütfen Dosyayı Kontrol Edip Tekrar Deneyin."));
        }
    }

    records::UnfilteredView everyStudent(students);
    // Every question is asked before anything is written: a write holds the
    // database, and another program on the folder must not wait while the
    // teacher thinks.
    struct Planned {
        int row;
        qint64 number;
        bool update; // the teacher agreed to change the student with this number
    };
    QList<Planned> plan;
    // A number repeated later in the same sheet counts as existing. The teacher is asked about the
    // second row, and if they agree it writes over the first.
    QSet<qint64> added; // new numbers an earlier row of this sheet adds
    for (int row = import.firstRow; row <= import.lastRow; ++row) {
        const QString key = cell(row, QStringLiteral("OgrNo")).trimmed();
        if (key.isEmpty()) {
            // A row with no number but some other mapped cell filled is reported as skipped. A
            // wholly empty row is passed over silently.
            bool anything = false;
            for (const StudentImportField& f : StudentImportFields())
                anything = anything || !cell(row, f.field).trimmed().isEmpty();
            if (anything)
                result.skipped << records::SkippedRow{row, QStringLiteral("Öğrenci Numarası Boş.")};
            continue;
        }
        // The check pass has already proved that each non-empty key is a whole number, so the
        // dereference holds.
        const qint64 number = *records::WholeNumber(key);
        const bool found = added.contains(number) || students->Locate(QStringLiteral("OgrNo"), number);
        if (found && !ask(StudentExistsQuestion(key))) {
            result.skipped << records::SkippedRow{row, QStringLiteral("Öğrenci Zaten Mevcut; Değiştirilmedi.")};
            continue;
        }
        if (!found)
            added.insert(number);
        plan << Planned{row, number, found};
    }

    // The rows are written in one transaction that holds the database from
    // its start, so the students looked up are the ones written over; what
    // was written before a failing row is kept.
    std::optional<db::Transaction> batch;
    // A new Transaction is emplaced on each attempt. Retrying goes on only while the error is busy
    // and wait returns true; with no wait callback, or on any other error, nothing is written.
    for (;;) {
        batch.emplace(students->database(), db::Transaction::Mode::Immediate);
        if (batch->begun())
            break;
        if (!db::isBusy(batch->errorKind()) || !wait || !wait())
            return fail(QStringLiteral("Hiçbir Öğrenci Aktarılmadı.") + records::MessageLineBreak + batch->error());
    }
    // Read as stored now: another program may have added or changed a
    // student since the questions.
    if (!students->Refresh())
        return fail(QStringLiteral("Hiçbir Öğrenci Aktarılmadı.") + records::MessageLineBreak + students->lastError());
    for (int i = 0; i < plan.size(); ++i) {
        const Planned& p = plan[i];
        // step is called every 50 planned rows with the offset from firstRow. For example, the
        // 51st planned row, at sheet row 60 with firstRow 2, reports 58.
        if (step && i % 50 == 0)
            step(p.row - import.firstRow);
        const bool found = students->Locate(QStringLiteral("OgrNo"), p.number);
        // A number that was new when asked but is present now was added elsewhere, and it is not
        // overwritten without consent. A planned update whose student is now gone is appended
        // instead.
        if (found && !p.update) {
            result.skipped << records::SkippedRow{
                p.row, QStringLiteral("Öğrenci Bu Arada Başka Bir Programda Eklendi; Değiştirilmedi.")};
            continue;
        }
        // ok chains the steps, so the first refusal skips the rest. The text fields are
        // upper-cased, and OgrNo is set from the checked number.
        bool ok = found ? students->Edit() : students->Append();
        for (const QString& field : {QStringLiteral("Ad"), QStringLiteral("Soyad"), QStringLiteral("Sinif"),
                                     QStringLiteral("Sube"), QStringLiteral("VeliTel")}) {
            ok = ok && students->FieldByName(field)->setAsString(
                           widgets::applyCase(cell(p.row, field), widgets::CharCase::Upper));
        }
        ok = ok && students->FieldByName(QStringLiteral("OgrNo"))->setAsInteger(p.number) && students->Post();
        if (!ok) {
            const QString reason = students->lastError();
            // The failing row is cancelled and the rows before it are committed, so what was
            // already written stays.
            students->Cancel();
            batch->commit();
            return fail(QStringLiteral("%1. Satırdaki Öğrenci Kaydedilemedi.").arg(p.row) + records::MessageLineBreak +
                        reason);
        }
        ++(found ? result.updated : result.inserted);
    }
    if (!batch->commit())
        return fail(QStringLiteral("Öğrenciler Kaydedilemedi.") + records::MessageLineBreak + batch->error());
    return result;
}

TExcelToOgr::TExcelToOgr(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TExcelToOgr>()) {
    ui->setupUi(this);
    // The SheetChoice is a child of this dialog and handles the file, the sheet and the preview.
    // The colouring callback reads the mapping and row edits again on each call.
    m_choice = new records::SheetChoice(this, ui->Filename, ui->FilenameButton, ui->Sayfa, ui->Grid);
    m_choice->preview()->setColouring([this](int row, int column) {
        return StudentPreviewColour(mappingTexts(), records::RowNumber(ui->BasSatir->text()),
                                    records::RowNumber(ui->SonSatir->text()), row, column);
    });

    // The pattern accepts digits only, and also accepts empty text.
    const auto digits = QRegularExpression(QStringLiteral("[0-9]*"));
    for (QLineEdit* edit :
         {ui->Sayfa, ui->BasSatir, ui->SonSatir, ui->OgrAd, ui->OgrSoyad, ui->Sinif, ui->Sube, ui->OgrNo}) {
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
    }
    // Non-empty text refreshes the captions at once. Leaving an edit empty writes 0 into it, and
    // that change refreshes the captions again through textChanged.
    for (QLineEdit* edit : mappingEdits() + QList<QLineEdit*>{ui->BasSatir, ui->SonSatir}) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.isEmpty())
                OgrAdChange();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { mappingLeft(edit); });
    }
    connect(ui->RzBitBtn1, &QAbstractButton::clicked, this, &TExcelToOgr::RzBitBtn1Click);
    connect(ui->RzBitBtn2, &QAbstractButton::clicked, this, &TExcelToOgr::RzBitBtn2Click);
    // With auto-default off, Enter in an edit neither starts the import nor closes the dialog.
    ui->RzBitBtn1->setAutoDefault(false);
    ui->RzBitBtn2->setAutoDefault(false);
}

TExcelToOgr::~TExcelToOgr() {
    // Children going down after us must not call back into a half-destroyed window,
    // nor make the sheet choice read the workbook and report on it.
    for (auto* c : findChildren<QObject*>()) {
        c->disconnect(this);
        c->disconnect(m_choice);
    }
}

// The dialog is modal and lives on the stack only for this call, since exec blocks until it
// closes.
void TExcelToOgr::Run(QWidget* parent) {
    TExcelToOgr window(parent);
    window.exec();
}

QList<QLineEdit*> TExcelToOgr::mappingEdits() const {
    return {ui->OgrAd, ui->OgrSoyad, ui->Sinif, ui->Sube, ui->OgrNo, ui->VeliTel};
}

QStringList TExcelToOgr::mappingTexts() const {
    QStringList texts;
    for (const QLineEdit* edit : mappingEdits())
        texts << edit->text();
    return texts;
}

void TExcelToOgr::mappingLeft(QLineEdit* edit) {
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
}

// Only the captions are recomputed. repaint redraws at once, so the colours read through the
// colouring callback follow as well.
void TExcelToOgr::OgrAdChange() {
    m_choice->preview()->setColumnCaptions(StudentPreviewCaptions(mappingTexts()));
    m_choice->preview()->repaint();
}

// The checks run filename, first row, last row, number column, and each stops with a message and
// moves focus. For example, rows 5 to 3 are refused at the second check. The range 2 to 31 gives
// runImport a count of 30. The dialog closes only when runImport reports done.
void TExcelToOgr::RzBitBtn1Click() {
    if (ui->Filename->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("Lütfen Dosya Seçiniz"));
        return;
    }
    StudentImport import;
    import.firstRow = records::RowNumber(ui->BasSatir->text());
    import.lastRow = records::RowNumber(ui->SonSatir->text());
    const auto refuse = [this](const QString& message, QLineEdit* edit) {
        ShowMessage(this, message);
        edit->setFocus();
    };
    if (import.firstRow < 1)
        return refuse(QStringLiteral("Lütfen Transfere Başlayacağımız Satırı Seçiniz"), ui->BasSatir);
    if (import.lastRow < import.firstRow)
        return refuse(QStringLiteral("Bitiş Satırı Başlangıç Satırından Küçük Olamaz"), ui->SonSatir);
    if (records::MappedColumn(ui->OgrNo->text()) == 0)
        return refuse(QStringLiteral("Lütfen Öğrenci Numarasının Bulunduğu Sütunu Giriniz"), ui->OgrNo);
    const auto& fields = StudentImportFields();
    const QList<QLineEdit*> edits = mappingEdits();
    for (int i = 0; i < fields.size(); ++i)
        import.columns.insert(fields[i].field, records::ColumnNumber(edits[i]->text()));

    // Each question is a yes/no box on this dialog, so the planning pass waits for the teacher at
    // every existing student.
    const auto ask = [this](const QString& question) { return widgets::AskYesNo(this, question); };
    const bool done = m_choice->runImport(
        QStringLiteral("Öğrenciler Aktarılıyor..."), import.lastRow - import.firstRow + 1,
        [&](const spreadsheet::Sheet& sheet, const records::ImportStep& step, const records::ImportWait& wait) {
            return ImportStudents(sheet, import, DM->Togrenci, ask, step, wait);
        });
    if (done)
        accept();
}

void TExcelToOgr::RzBitBtn2Click() { reject(); }
