/*
 * Runs the answer-sheet window: at construction it builds every sheet template in both its blank
 * and coded form, sets up the two-button kod group and registers the student query as a report
 * dataset under sheets::codedDatasetName. Button2Click rebuilds that query from the class and
 * branch fields through studentListSql, and Button1Click prints the first checked kind in
 * printOrder. Coded printing opens the query if needed and hooks a CodedNumberPrinter into the
 * report, which collects the numbers it could not code for a warning after preparing. A static
 * preview handler, when set, takes the prepared report in place of the dialog, and closing the
 * window closes the query.
 */
#include "sheets/formlar.h"

#include "ui_formlar.h"

#include "schooldb/tdm.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/report/db_dataset.h"
#include "platform/report/report_preview.h"
#include "platform/widgets/messages.h"

#include <QButtonGroup>
#include <QCloseEvent>

namespace {

// A function-local static, so one handler is shared by every window and outlives each of them;
// while it is empty, print shows the preview dialog.
std::function<void(report::Report&)>& previewHandler() {
    static std::function<void(report::Report&)> handler;
    return handler;
}

// Must build keys the same way as the constructor's insert loop, or sheetTemplate's lookup finds
// no entry.
QString templateKey(sheets::SheetChoice choice, bool coded) {
    const sheets::SheetDescription& d = sheets::sheetDescription(choice);
    return coded ? d.codedName : d.blankName;
}

// The order in which the print button looks at the choices.
const QList<sheets::SheetChoice> printOrder{
    sheets::SheetChoice::SBS, sheets::SheetChoice::ABCDE, sheets::SheetChoice::ABCD,
    sheets::SheetChoice::ABC, sheets::SheetChoice::TEOG1, sheets::SheetChoice::TEOG2,
    sheets::SheetChoice::LGS, sheets::SheetChoice::LGS1,  sheets::SheetChoice::LGS2};

// Empty numbers are replaced by a marker, so a student with no number still shows up in the
// comma-separated list of the warning.
QString uncodedMessage(const QStringList& numbers) {
    QStringList shown;
    for (const QString& n : numbers)
        shown << (n.isEmpty() ? QStringLiteral("(boş)") : n);
    return QStringLiteral("Şu öğrenci numaraları forma kodlanamadı: %1\r"
                          "Numara boş ya da 9999'dan büyük. Bu öğrencilerin formları numarasız basıldı;\r"
                          "okuyucu bu formları öğrencileriyle eşleştiremez.\r"
                          "Bu öğrencilere 1 ile 9999 arasında bir numara veriniz.")
        .arg(shown.join(QStringLiteral(", ")));
}

} // namespace

// Returns separate lines that Button2Click adds one at a time; "1=1" lets each filter begin with
// And whichever filters are present. Values go through db::quoteString. Example: class "5" and
// empty branch gives three lines: the select, the class filter and the order.
QStringList studentListSql(const QString& sinif, const QString& sube) {
    QStringList lines{QStringLiteral("Select * From Ogrenci Where 1=1 ")};
    if (!sinif.isEmpty())
        lines << QStringLiteral("And Sinif=") + db::quoteString(sinif);
    if (!sube.isEmpty())
        lines << QStringLiteral(" And Sube=") + db::quoteString(sube);
    lines << QStringLiteral("Order By Sinif,Sube,OgrNo");
    return lines;
}

// Every description gets both a blank and a coded template here, so sheetTemplate can find any
// kind in either form.
TFormlar::TFormlar(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFormlar>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Formlar"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_kod = new QButtonGroup(this);
    m_kod->addButton(ui->kodItem0, 0);
    m_kod->addButton(ui->kodItem1, 1);
    ui->kodItem0->setChecked(true);
    // idToggled also fires for the button being unchecked; only the newly checked id reaches
    // kodChanging. The connection is made after kodItem0 is checked, so that first check does not
    // go through kodChanging.
    connect(m_kod, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            kodChanging(id);
    });

    for (const sheets::SheetDescription& d : sheets::sheetDescriptions())
        for (bool coded : {false, true})
            m_templates.insert(coded ? d.codedName : d.blankName, sheets::buildSheetTemplate(d, coded));

    ui->liste->setDataSource(DM->DQOgrenci);
    ui->liste->setReadOnly(true);
    ui->liste->setColumns({widgets::GridColumn::chars(QStringLiteral("OgrNo"), 8, QStringLiteral("Numara")),
                           widgets::GridColumn::chars(QStringLiteral("Sinif"), 6, QStringLiteral("Sınıf")),
                           widgets::GridColumn::chars(QStringLiteral("Sube"), 6, QStringLiteral("Şube")),
                           widgets::GridColumn::chars(QStringLiteral("Ad"), 20),
                           widgets::GridColumn::chars(QStringLiteral("Soyad"), 20)});

    // Each field maps to its own name, so the report sees these query fields under the names the
    // query already uses.
    QHash<QString, QString> aliases;
    for (const char* field : {"OgrNo", "Sinif", "Sube", "Ad", "Soyad", "REF", "TCkimlik", "Tel1", "CepTel", "VeliAdi",
                              "VeliTel", "Adres1", "Adres2", "Adres3", "RESIMJPG"})
        aliases.insert(QString::fromLatin1(field), QString::fromLatin1(field));
    m_frxData = std::make_unique<report::DbDataset>(DM->QOgrenci, aliases);
    // Declared after m_frxData, so it is destroyed first and the registration never outlives the
    // dataset it names.
    m_frxDataName = std::make_unique<report::DatasetRegistration>(sheets::codedDatasetName, m_frxData.get());

    connect(ui->Button1, &QPushButton::clicked, this, &TFormlar::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TFormlar::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TFormlar::Button3Click);
}

TFormlar::~TFormlar() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

int TFormlar::kodItemIndex() const { return m_kod->checkedId(); }

void TFormlar::setKodItemIndex(int index) {
    if (QAbstractButton* button = m_kod->button(index))
        button->setChecked(true);
}

// Only id 1 (coded) uses the class and branch fields and the list button; blank sheets need no
// students.
void TFormlar::kodChanging(int newIndex) {
    const bool coded = newIndex == 1;
    ui->SinifEdt->setEnabled(coded);
    ui->SubeEdt->setEnabled(coded);
    ui->Button2->setEnabled(coded);
}

// The query is closed before its SQL is replaced, then reopened with the new filter; a failure is
// shown and leaves the query closed.
void TFormlar::Button2Click() {
    db::Query* q = DM->QOgrenci;
    q->Close();
    q->SQL().clear();
    for (const QString& line : studentListSql(ui->SinifEdt->text(), ui->SubeEdt->text()))
        q->SQL().add(line);
    if (!q->Open())
        widgets::ShowMessage(this, q->lastError(), widgets::MessageKind::Error);
}

// Radios are found by the object name in each description; the first checked one in printOrder is
// printed, and if none is checked nothing happens.
void TFormlar::Button1Click() {
    for (sheets::SheetChoice choice : printOrder) {
        const sheets::SheetDescription& sheet = sheets::sheetDescription(choice);
        auto* radio = findChild<QRadioButton*>(sheet.radioName);
        if (radio && radio->isChecked()) {
            print(sheet, kodItemIndex() != 0);
            return;
        }
    }
}

void TFormlar::Button3Click() { close(); }

// Dereferences the lookup directly and relies on the constructor having inserted every kind in
// both forms.
const report::ReportTemplate& TFormlar::sheetTemplate(sheets::SheetChoice choice, bool coded) const {
    return *m_templates.constFind(templateKey(choice, coded));
}

void TFormlar::setPreviewHandler(std::function<void(report::Report&)> handler) {
    previewHandler() = std::move(handler);
}

// The printer is a local captured by reference in the before-print hook; this holds because
// report.prepare runs in this scope. The uncoded warning is shown before the preview, and blank
// sheets never open the query.
void TFormlar::print(const sheets::SheetDescription& sheet, bool coded) {
    if (coded && !DM->QOgrenci->Active() && !DM->QOgrenci->Open()) {
        widgets::ShowMessage(this, DM->QOgrenci->lastError(), widgets::MessageKind::Error);
        return;
    }
    report::Report report;
    report.content() = sheetTemplate(sheet.choice, coded);
    sheets::CodedNumberPrinter printer(report, sheet.markBase);
    if (coded)
        report.setBeforePrint([&printer](report::ReportObject& o) { printer.beforePrint(o); });
    if (!report.prepare()) {
        widgets::ShowMessage(this, report.errorString(), widgets::MessageKind::Error);
        return;
    }
    if (!printer.uncoded().isEmpty())
        widgets::ShowMessage(this, uncodedMessage(printer.uncoded()), widgets::MessageKind::Warning);
    if (previewHandler()) {
        previewHandler()(report);
        return;
    }
    report::PreviewDialog dialog(report.prepared(), this, sheet.caption);
    dialog.exec();
}

// Closes the student query before the default close handling.
void TFormlar::closeEvent(QCloseEvent* event) {
    DM->QOgrenci->Close();
    QWidget::closeEvent(event);
}
