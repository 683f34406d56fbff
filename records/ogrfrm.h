#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TOgrFrm;
}
namespace widgets {
class DBEdit;
}
namespace db {
class WriteRetry;
}
class QLineEdit;

// The student window: lists, searches, adds, edits and deletes the students
// of Ogrenci through the data module's shared dataset Togrenci, with each
// student's photo. Page 0 (Listtab) is the list, page 1 (inceleTab) the
// detail page; only the buttons switch between them.
class TOgrFrm : public QWidget {
    Q_OBJECT
public:
    explicit TOgrFrm(QWidget* parent = nullptr);
    ~TOgrFrm() override;

    void SpeedButton1Click();  // "Yeni Kayıt"
    void SpeedButton2Click();  // "Değiştir"
    void SpeedButton3Click();  // "Öğrenci Silme"
    void SpeedButton5Click();  // "Listelenen Öğrencileri Sil"
    void SpeedButton4Click();  // "Excelden Öğrenci Kaydetme": the spreadsheet import, modal
    void RzBitBtn1Click();     // "Kaydet"
    void RzBitBtn2Click();     // "Vazgeç"
    void SpeedButton7Click();  // photo from a file
    void SpeedButton11Click(); // clear the photo
    void wwDBGrid1TitleButtonClick(const QString& fieldName);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(int page);
    void searchChanged(QLineEdit* edit);
    void searchLeft(QLineEdit* edit);
    void placeSearchEdit(QLineEdit* edit, const QString& fieldName);
    // Refuses (with the message) a number that is empty or that another
    // student has; ownRef is the row's REF when it is stored already.
    bool numberAccepted(const QString& numberText, std::optional<qint64> ownRef, QWidget* focusBack);

    std::unique_ptr<Ui::TOgrFrm> ui;
    // "Kaydet" while another program holds the database: the student stays
    // typed in and is saved as soon as the database is free.
    db::WriteRetry* m_save;
};

// The filter a search edit sets on Togrenci for the typed text; empty when
// the filter stays off (the number edit with text that is no whole number).
// edit is the search edit's name: sinifara, subeara, noara, adara, soyadara.
QString StudentSearchFilter(const QString& edit, const QString& text);

// The select that finds a student with this number, other than the row with
// REF ownRef when one is given.
QString StudentNumberSql(qint64 number, std::optional<qint64> ownRef);

// The refusal of a number another student has.
QString DuplicateNumberMessage(const QString& numberText);
// The refusal of a typed number that is no whole number the field holds.
QString InvalidNumberMessage(const QString& numberText);
// Answer sheets carry four digits of the number: a larger number is stored,
// but the teacher is told that its sheets cannot be pre-coded or read.
inline constexpr qint64 LargestSheetNumber = 9999;
QString NumberBeyondSheetsWarning(const QString& numberText);
