#pragma once

#include "sheets/sinifoku.h"

#include <memory>

namespace Ui {
class TLgsOku;
}

// The LGS reading window: a class, an exam of that class and optionally a
// branch are chosen; each sheet read (either session, or both) is scored
// into the student's row of LgsSonuc, and the ranking button ranks the class.
class TLgsOku : public SinifOkuForm {
    Q_OBJECT

public:
    explicit TLgsOku(QWidget* parent = nullptr);
    ~TLgsOku() override;

    void RzToolButton5Click();
    resultstore::Stored scoreSheet(db::Dataset& student, const reader::SheetTexts& sheet, const QString& form,
                                   const resultstore::Hooks& hooks) override;
    reader::SheetKind sheetKind() const override;

    std::unique_ptr<Ui::TLgsOku> ui;

protected:
    db::Table& definitions() const override;
    db::Table& results() const override;
    db::DataSource* resultSource() const override;
    QString scoreField() const override;
    QString resultTableName() const override;
    void showKeys(db::Dataset* def) override;
    QStringList lessonPrefixes() const override;
    QStringList keysOf(db::Dataset& row, const keptsheet::Kept& kept) const override;
};
