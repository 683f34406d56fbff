#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAyar;
}

// The settings window: edits the one settings row of Ayar while it is open
// (creating the row with its defaults when the table is empty) and saves the
// row when it closes. There is no cancel: every change made here is kept.
class TAyar : public QDialog {
    Q_OBJECT
public:
    explicit TAyar(QWidget* parent = nullptr);
    ~TAyar() override;

    // Closing saves the row; when the database refuses it the teacher is told
    // why and chooses between closing without saving and staying.
    void done(int result) override;

    void FormCreate();
    void FormShow();
    void ilcomboCloseUp();
    void SpeedButton1Click();
    void SpeedButton11Click();
    void Image1aClick();
    bool FormClose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setDistrictVisible(bool visible);

    std::unique_ptr<Ui::TAyar> ui;
};

// The filter of table ilkod that lists the districts of one city.
QString CityDistrictFilter(const QString& city);
