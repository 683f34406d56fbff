#pragma once

#include <memory>

#include "records/classexam.h"

namespace Ui {
class TLgsSnv;
}

// The list of the LGS exam definitions.
class TLgsSnv : public ClassExamList {
    Q_OBJECT
public:
    explicit TLgsSnv(QWidget* parent = nullptr);
    ~TLgsSnv() override;

public slots:
    void RzToolButton5Click(); // close

protected:
    ClassExamEditor* createEditor() override;

private:
    std::unique_ptr<Ui::TLgsSnv> ui;
};
