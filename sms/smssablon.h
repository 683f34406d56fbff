#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TSmsSablon;
}

// The message-template window: lists, adds, changes and deletes the rows of
// SMSSABLON. Page 0 (liste) is the list, page 1 (edit) the template being
// added or changed.
class TSmsSablon : public QWidget {
    Q_OBJECT
public:
    explicit TSmsSablon(QWidget* parent = nullptr);
    ~TSmsSablon() override;

    void Button1Click();   // "Ekle"
    void Button2Click();   // "Değiştir"
    void Button3Click();   // "Sil"
    void KaydetBtnClick(); // "Kaydet"
    void VazgecBtnClick(); // "Vazgeç"
    void adsoyadClick();   // "{adsoyad}"
    void sinavClick();     // "{sinav}"
    void puanlarClick();   // "{puanlar}"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void appendPlaceholder(const QString& placeholder);

    std::unique_ptr<Ui::TSmsSablon> ui;
};
