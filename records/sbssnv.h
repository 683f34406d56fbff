#pragma once

#include <memory>

#include "records/classexam.h"

namespace Ui {
class TSBSSnv;
}

// The list of the SBS-TEOG exam definitions.
class TSBSSnv : public ClassExamList {
    Q_OBJECT
public:
    explicit TSBSSnv(QWidget* parent = nullptr);
    ~TSBSSnv() override;

public slots:
    void Image3Click(); // close

protected:
    ClassExamEditor* createEditor() override;

private:
    std::unique_ptr<Ui::TSBSSnv> ui;
};
