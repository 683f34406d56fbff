#pragma once

#include <memory>

#include "records/classexam.h"

namespace Ui {
class TLgsSnvAlt;
}

// The editor of one LGS definition: verbal and numerical keys of booklets A
// and B with their lengths, question counts per lesson, base and maximum point.
class TLgsSnvAlt : public ClassExamEditor {
    Q_OBJECT
public:
    explicit TLgsSnvAlt(QWidget* parent = nullptr);
    ~TLgsSnvAlt() override;

    // Shows the stored key lengths of a definition being edited; a new one
    // starts at "0".
    void FormShow() override;

public slots:
    // The length label of a key edit: the edit's name followed by "SS".
    void SozAKeyUp(QObject* keyEdit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TLgsSnvAlt> ui;
};
