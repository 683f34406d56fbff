#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TDersTan;
}

// The lesson list: a navigator and a grid over the lessons table. Editing in
// the grid and the navigator's buttons are its whole behaviour.
class TDersTan : public QDialog {
    Q_OBJECT
public:
    explicit TDersTan(QWidget* parent = nullptr);
    ~TDersTan() override;

private:
    void updateNavigator();

    std::unique_ptr<Ui::TDersTan> ui;
};
