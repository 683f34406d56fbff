#pragma once

#include <QDialog>

#include <memory>

namespace report {
class Report;
}

namespace Ui {
class TRaporAlt;
}

// The name dialog of the design list: stores the current report kind's design
// under the typed name, as a new design (Islem "EKLE") or as the new name of
// the design at the current row (Islem "Değiştir").
class TRaporAlt : public QDialog {
    Q_OBJECT
public:
    explicit TRaporAlt(QWidget* parent = nullptr);
    ~TRaporAlt() override;

    void setName(const QString& name);

public slots:
    void BitBtn1Click(); // "&Tasarım"
    void BitBtn2Click(); // "&Kaydet"

private:
    bool refuse(const QString& message);
    // The template of the current report kind; refused when the kind is unknown.
    report::Report* component();

    std::unique_ptr<Ui::TRaporAlt> ui;
    bool m_designed = false; // the designer saved changes into the component
};
