#pragma once

#include <memory>

#include "records/classexam.h"

namespace Ui {
class TSBSSnvAlt;
}

// The editor of one SBS-TEOG definition: keys per lesson and booklet, base
// point, SBS and TEOG coefficients, and the highest SBS score they give.
class TSBSSnvAlt : public ClassExamEditor {
    Q_OBJECT
public:
    explicit TSBSSnvAlt(QWidget* parent = nullptr);
    ~TSBSSnvAlt() override;

public slots:
    void LPuanClick();    // recompute the maximum-point label
    void TACevapChange(); // a key, the base or a coefficient changed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void classListClosed() override;

private:
    std::unique_ptr<Ui::TSBSSnvAlt> ui;
};
