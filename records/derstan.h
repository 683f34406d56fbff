#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TDersTan;
}

// The lesson list: labelled buttons and a grid over the lessons table. A new
// lesson is a row at the end of the list with the cell open for typing; an
// empty list opens that way. Closing keeps a lesson typed but not saved.
class TDersTan : public QDialog {
    Q_OBJECT
public:
    explicit TDersTan(QWidget* parent = nullptr);
    ~TDersTan() override;

    void done(int result) override;

private:
    void addLesson();
    void updateNavigator();

    std::unique_ptr<Ui::TDersTan> ui;
};
