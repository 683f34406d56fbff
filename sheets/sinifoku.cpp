/*
 * The shared base of the reading windows that work by class, branch and exam. It binds the three
 * combos, keeps the result table filtered to the chosen exam and class (and branch, when one is
 * chosen), and supplies OkuForm's steps for start checks, display, deletion and ranking. Choosing
 * a class filters the exam definitions, reopens the branch query QSube and opens the exam list;
 * choosing an exam or branch refilters results, updates the count and shows the keys. Subclasses
 * give the definition and result tables, the result source, the table name, the key display and
 * the lesson prefixes.
 */
#include "sheets/sinifoku.h"

#include "schooldb/tdm.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/valuecombo.h"
#include "sheets/ranking.h"
#include "sheets/scoring/scoringtexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

// QSube has the form as its parent, so it lives as long as the form; it runs on DM->Data.
SinifOkuForm::SinifOkuForm(QWidget* parent) : OkuForm(parent), QSube(new db::Query(this)) {
    QSube->setObjectName(QStringLiteral("QSube"));
    QSube->setDatabase(DM->Data);
}

void SinifOkuForm::bindSinifControls(QAbstractButton* cameraSettings, QAbstractButton* settingsPanel,
                                     QAbstractButton* deleteOne, QAbstractButton* deleteAll) {
    // The controls are found by object name, so this must run after the window's widgets are
    // built; the assert only checks that in debug builds.
    bindSharedControls(cameraSettings, settingsPanel, deleteOne, deleteAll);
    SinifCombo = findChild<widgets::ValueComboBox*>(QStringLiteral("SinifCombo"));
    SinavCombo = findChild<widgets::LookupComboBox*>(QStringLiteral("SinavCombo"));
    SubeCombo = findChild<widgets::LookupComboBox*>(QStringLiteral("SubeCombo"));
    LOgrSay = findChild<QLabel*>(QStringLiteral("LOgrSay"));
    LSube = findChild<QLabel*>(QStringLiteral("LSube"));
    LKT = findChild<QLabel*>(QStringLiteral("LKT"));
    Q_ASSERT(SinifCombo && SinavCombo && SubeCombo && LOgrSay && LSube && LKT);

    // The class combo starts on the "0" item, so classValue() is "0" until a class is chosen.
    for (int i = 1; i <= 8; ++i)
        SinifCombo->addValueItem(QStringLiteral("%1. Sınıf").arg(i), QString::number(i));
    SinifCombo->addValueItem(QStringLiteral("Sınıf Seçiniz."), QStringLiteral("0"));
    SinifCombo->setValue(QStringLiteral("0"));
    SinavCombo->setLookup(&definitions(), QStringLiteral("SinavKd"));
    SinavCombo->setKeyFields({QStringLiteral("REF")});
    // The branch lookup is keyed by class and branch, the two columns the QSube query returns.
    SubeCombo->setLookup(QSube, QStringLiteral("Sube"));
    SubeCombo->setKeyFields({QStringLiteral("Sinif"), QStringLiteral("Sube")});
    SinavCombo->setListColumns({widgets::GridColumn::chars(QStringLiteral("SinavKd"), 0, QStringLiteral("Kod")),
                                widgets::GridColumn::chars(QStringLiteral("SinavAdi"), 0),
                                widgets::GridColumn::chars(QStringLiteral("SinavTar"), 0)});

    // Selecting runs first so that the exam and branch are cleared and the branches reloaded
    // before the results are refiltered.
    connect(SinifCombo, &QComboBox::activated, this, [this] {
        SinifComboSelect();
        SinifComboCloseUp();
    });
    connect(SinavCombo, &widgets::LookupComboBox::valueChosen, this, &SinifOkuForm::SinavComboCloseUp);
    connect(SubeCombo, &widgets::LookupComboBox::valueChosen, this, &SinifOkuForm::SubeComboCloseUp);
    // A press on the branch combo refreshes the keys, filter and count before its list opens; see
    // eventFilter.
    SubeCombo->installEventFilter(this);

    auto* grid = findChild<widgets::DBGrid*>(QStringLiteral("RzDBGrid1"));
    grid->setDataSource(resultSource());
    grid->setReadOnly(true);
    grid->setFitToWidth(true);
    using widgets::GridColumn;
    grid->setColumns({GridColumn::chars(QStringLiteral("Sinif"), 3, QStringLiteral("Snf")),
                      GridColumn::chars(QStringLiteral("Sube"), 3, QStringLiteral("Şb")),
                      GridColumn::chars(QStringLiteral("OgrNo"), 5, QStringLiteral("No")),
                      GridColumn::chars(QStringLiteral("OgrAd"), 10, QStringLiteral("Ad")),
                      GridColumn::chars(QStringLiteral("OgrSoyad"), 10, QStringLiteral("Soyad")),
                      GridColumn::chars(scoreField(), 8, QStringLiteral("Puan"))});
}

bool SinifOkuForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SubeCombo && event->type() == QEvent::MouseButtonPress)
        SubeComboDropDown();
    // The press is still passed on, so the combo opens as usual.
    return OkuForm::eventFilter(watched, event);
}

QString SinifOkuForm::stoppedCaption() const { return QStringLiteral("Başla"); }

QString SinifOkuForm::runningCaption() const { return QStringLiteral("Durdur"); }

bool SinifOkuForm::cameraFailureStopsPreview() const { return false; }

QList<QWidget*> SinifOkuForm::choiceControls() const { return {SinifCombo, SinavCombo, SubeCombo}; }

widgets::LookupComboBox* SinifOkuForm::examCombo() const { return SinavCombo; }

db::Table& SinifOkuForm::definitionTable() const { return definitions(); }

void SinifOkuForm::showChosenKeys() {
    // loadChosenExam() returns an error text, empty on success; the keys show only when the exam
    // loads.
    if (SinavCombo->hasChoice() && loadChosenExam().isEmpty())
        showKeys(&chosenExam());
    else
        showKeys(nullptr);
}

QString SinifOkuForm::classValue() const {
    const QString value = SinifCombo->value();
    // An empty choice reads as "0", so checks and filters treat it like no class.
    return value.isEmpty() ? QStringLiteral("0") : value;
}

QString SinifOkuForm::branch() const { return SubeCombo->value(); }

QString SinifOkuForm::examCode() const { return SinavCombo->value(); }

void SinifOkuForm::setResultFilter() {
    QString filter = QStringLiteral("SinavKd =") + Q(examCode());
    // Without a branch the branch clause is left out, and results from every branch of the class
    // are listed.
    if (!branch().isEmpty())
        filter += QStringLiteral(" And Sube =") + Q(branch());
    setTableFilter(results(), filter + QStringLiteral(" And Sinif =") + Q(classValue()));
}

void SinifOkuForm::updateCount() { LOgrSay->setText(scoring::readCountText(results().RecordCount())); }

void SinifOkuForm::FormCreate() {
    // Only the exam and class are filtered at creation, with no branch clause.
    setTableFilter(results(),
                   QStringLiteral("SinavKd =") + Q(examCode()) + QStringLiteral(" And Sinif =") + Q(classValue()));
}

void SinifOkuForm::SinifComboSelect() {
    // The exam and branch chosen before belonged to the previous class, so they are cleared first.
    SinavCombo->clearValue();
    SubeCombo->clearValue();
    // The definitions are filtered to the class, so the exam list opened below offers only that
    // class's exams.
    setTableFilter(definitions(), QStringLiteral("Sinif =") + Q(classValue()));
    db::Query& sube = *QSube;
    sube.Close();
    sube.SQL().clear();
    // The branches come from the students of the class; the lookup keys on class and branch, so
    // each branch is offered once.
    sube.SQL().add(QStringLiteral("Select Distinct(Sinif),Sube From Ogrenci Where (sinif=") + Q(classValue()) +
                   QStringLiteral(")"));
    sube.Open();
    SinavCombo->showPopup();
}

void SinifOkuForm::SinifComboCloseUp() { setResultFilter(); }

void SinifOkuForm::SinavComboCloseUp() {
    setResultFilter();
    updateCount();
    showChosenKeys();
}

void SinifOkuForm::SubeComboDropDown() {
    showChosenKeys();
    setResultFilter();
    updateCount();
}

void SinifOkuForm::SubeComboCloseUp() {
    setResultFilter();
    updateCount();
}

bool SinifOkuForm::checkSelections() {
    // The checks run in order: class, then an exam of that class, then loading the exam; the first
    // failure informs and stops.
    if (classValue() == QLatin1String("0")) {
        inform(QStringLiteral("Öncelikle Sınıf Seçiniz."));
        SinifCombo->setFocus();
        return false;
    }
    // The exam must be one of the chosen class: one code may serve several.
    if (!SinavCombo->hasChoice() || SinavCombo->chosenText(QStringLiteral("Sinif")) != classValue()) {
        inform(QStringLiteral("Öncelikle Sınav Seçiniz."));
        SinavCombo->showPopup();
        return false;
    }
    if (const QString error = loadChosenExam(); !error.isEmpty()) {
        inform(error);
        return false;
    }
    return true;
}

bool SinifOkuForm::checkFormType() { return true; }

bool SinifOkuForm::prepareScanning() {
    if (!checkSelections() || !checkFormType())
        return false;
    // Before reading, the students are narrowed to the class, and to the branch when one is
    // chosen, so a sheet's number is looked up only among them.
    QString filter = QStringLiteral("Sinif =") + Q(classValue());
    if (!branch().isEmpty())
        filter += QStringLiteral(" And Sube=") + Q(branch());
    setTableFilter(*DM->Togrenci, filter);
    return true;
}

void SinifOkuForm::studentNotFound() {
    // The number as read stays visible with the not-found message.
    LOgrNo->setText(texts.SheetNumber);
    LOgrAd->setText(QStringLiteral("Öğrenci Bulunamadı."));
    LSube->setText(QString());
}

void SinifOkuForm::clearStudentValues() {
    QStringList names = {
        QStringLiteral("LOgrAd"), QStringLiteral("LSube"), QStringLiteral("LKT"), QStringLiteral("TopD"),
        QStringLiteral("TopY"),   QStringLiteral("TopN"),  scoreField()};
    // Each prefix P adds PD1, PY1, PN1 and PCevap; every name must be a QLabel child of the form.
    for (const QString& prefix : lessonPrefixes())
        for (const char* suffix : {"D1", "Y1", "N1", "Cevap"})
            names << prefix + QLatin1String(suffix);
    for (const QString& name : names)
        findChild<QLabel*>(name)->clear();
    // The counts and keys go back to those of booklet A.
    showChosenKeys();
}

db::Table& SinifOkuForm::resultTable() const { return results(); }

QString SinifOkuForm::scoreText(double score) const { return resultrow::scoreText(score); }

void SinifOkuForm::fillEntry(SessionEntry& entry, db::Dataset& row) const {
    const auto field = [&row](const QString& name) { return row.FieldByName(name); };
    entry.number = field(QStringLiteral("OgrNo"))->AsString();
    entry.name =
        field(QStringLiteral("OgrAd"))->AsString() + QLatin1Char(' ') + field(QStringLiteral("OgrSoyad"))->AsString();
    entry.booklet = field(QStringLiteral("KT"))->AsString();
    entry.right = field(QStringLiteral("TopD"))->AsInteger();
    entry.wrong = field(QStringLiteral("TopY"))->AsInteger();
    // Blanks are the questions left after right and wrong: with TopSS 20, TopD 12 and TopY 5 this
    // gives 3.
    entry.blank = field(QStringLiteral("TopSS"))->AsInteger() - entry.right - entry.wrong;
    entry.net = resultrow::netText(field(QStringLiteral("TopN"))->AsFloat());
    entry.score = scoreText(field(scoreField())->AsFloat());
}

QString SinifOkuForm::elapsedCaption(qint64 milliseconds) {
    // For example 75250 ms gives 1 minute, 75 % 60 = 15 seconds and 250, shown as "1:15.250"; the
    // parts are not zero-padded, so 61005 ms shows as "1:1.5".
    const qint64 minutes = milliseconds / 60000;
    const qint64 seconds = milliseconds / 1000 % 60;
    return QStringLiteral("%1:%2.%3").arg(minutes).arg(seconds).arg(milliseconds % 1000);
}

// The time of the last reading, beside the count: the window keeps its title.
void SinifOkuForm::tickDone(qint64 milliseconds) {
    auto* time = findChild<QLabel*>(QStringLiteral("LSure"));
    time->setText(elapsedCaption(milliseconds));
    time->setToolTip(QStringLiteral("Son okumanın süresi (dakika:saniye.milisaniye)"));
}

QString SinifOkuForm::currentResultName() const {
    return results().FieldByName(QStringLiteral("OgrAd"))->AsString() + QLatin1Char(' ') +
           results().FieldByName(QStringLiteral("OgrSoyad"))->AsString();
}

bool SinifOkuForm::deleteCurrentResult() {
    // An empty table counts as done; a failed delete shows the table's error and leaves the count
    // as it was.
    if (results().IsEmpty())
        return true;
    if (!results().Delete()) {
        inform(results().lastError());
        return false;
    }
    updateCount();
    return true;
}

bool SinifOkuForm::deleteExamResults() {
    // The two lines make one statement that deletes the exam's results for the class across every
    // branch; the count is refreshed whether or not it succeeded.
    const bool deleted = runDelete({QStringLiteral("Delete From ") + resultTableName() +
                                        QStringLiteral(" Where(SinavKd =") + Q(examCode()) + QStringLiteral(")"),
                                    QStringLiteral("And (Sinif=") + Q(classValue()) + QStringLiteral(")")},
                                   results());
    updateCount();
    return deleted;
}

void SinifOkuForm::showLabels(const QList<QPair<QString, QString>>& labels, const QByteArray& photo) {
    // Names with no matching label are skipped.
    for (const auto& [name, text] : labels) {
        if (auto* label = findChild<QLabel*>(name))
            label->setText(text);
    }
    QImage picture;
    // An empty or undecodable photo leaves a null image, which is shown in Image1 in place of the
    // previous one.
    if (!photo.isEmpty())
        picture.loadFromData(photo);
    showImage(Image1, picture);
}

void SinifOkuForm::rank(ranking::ResultKind kind) {
    // Scanning is stopped before ranking begins.
    stopScanning();
    const ranking::RankOutcome outcome = ranking::rankExam(results(), *DM->Query1, kind, examCode(), classValue());
    // A failed check gets a plain message and ranks nothing; an error from the ranking itself is
    // shown as it comes.
    if (outcome.check != ranking::RankCheck::Ok) {
        inform(ranking::checkMessage(outcome.check), widgets::MessageKind::Plain);
        return;
    }
    if (!outcome.error.isEmpty()) {
        inform(outcome.error);
        return;
    }
    inform(ranking::completedMessage());
}

resultstore::Key SinifOkuForm::resultKey(db::Dataset& student) const {
    return resultrow::studentKey(student, examCode());
}
