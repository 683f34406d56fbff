#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TSMSKullanicifrm;
}

// The SMS account window: edits the one row of SMSUSER (gateway, user name,
// password, sender title) and shows the account's remaining credit. Only
// "Kaydet" stores a change; closing otherwise drops it.
class TSMSKullanicifrm : public QWidget {
    Q_OBJECT
public:
    explicit TSMSKullanicifrm(QWidget* parent = nullptr);
    ~TSMSKullanicifrm() override;

    // Queries the credit of the account's gateway with these credentials and
    // shows the outcome beside "Kalan SMS:".
    void kalan(const QString& usname, const QString& pasword);

    void RzToolButton1Click(); // "Test Et"
    void SMSKaydetClick();     // "Kaydet"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TSMSKullanicifrm> ui;
};
