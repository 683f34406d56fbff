#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TRapor;
}

// The list of stored report designs of the current report kind (RAPOR,
// filtered by its opener): new, rename, copy, delete and run a design, and
// pick one with Enter or a double click while the list is in selection mode.
class TRapor : public QDialog {
    Q_OBJECT
public:
    explicit TRapor(QWidget* parent = nullptr);
    ~TRapor() override;

public slots:
    void SpeedButton1Click(); // "Yeni "
    void SpeedButton2Click(); // "Değiştir"
    void SpeedButton3Click(); // "Kopyala"
    void SpeedButton7Click(); // "Sil"
    void SpeedButton5Click(); // "Çalıştır"
    // Enter or a double click on the grid.
    void RxDBGrid1DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openNameDialog(const QString& mode, const QString& name);

    std::unique_ptr<Ui::TRapor> ui;
};
