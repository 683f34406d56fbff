#pragma once

#include "sheets/sinifoku.h"
#include "sheets/scoring/sbsscoring.h"

#include <memory>
#include <optional>

class QRadioButton;

namespace Ui {
class TSBSOku;
}

// The SBS-TEOG reading window: a class, an exam of that class, optionally a
// branch, and the form type of the sheets (the SBS sheet or one of the two
// TEOG session sheets) are chosen; each sheet read is scored into the
// student's row of SBSSonuc, and the ranking button ranks the class.
class TSBSOku : public SinifOkuForm {
    Q_OBJECT

public:
    explicit TSBSOku(QWidget* parent = nullptr);
    ~TSBSOku() override;

    // Colours of the form-type panel.
    static QColor panelColor(); // 8611339: red 11, green 102, blue 131

    void SBSOkuClick();
    void RzToolButton5Click();
    resultstore::Stored scoreSheet(db::Dataset& student, const reader::SheetTexts& sheet, const QString& form,
                                   const resultstore::Hooks& hooks) override;
    QString formName() const override;
    // The form type of a name formName() gives; none for any other text.
    static std::optional<scoring::SbsFormType> formOfName(const QString& name);
    reader::SheetKind sheetKind() const override;

    // The chosen form type; none while no button is checked.
    std::optional<scoring::SbsFormType> formType() const;

    std::unique_ptr<Ui::TSBSOku> ui;

protected:
    db::Table& definitions() const override;
    db::Table& results() const override;
    db::DataSource* resultSource() const override;
    QString scoreField() const override;
    QString resultTableName() const override;
    void showKeys(db::Dataset* def) override;
    bool checkFormType() override;
    bool sessionAllowed() override;
    QStringList lessonPrefixes() const override;
    QStringList keysOf(db::Dataset& row, const keptsheet::Kept& kept) const override;
    void scanningStopped() override;

private:
    QList<QRadioButton*> formTypeButtons() const;
    // No form type chosen: the teacher chooses again.
    void clearFormType();
    static void paint(QWidget* widget, const QColor& color);
};
