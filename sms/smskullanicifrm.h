#pragma once

#include <QWidget>

#include <memory>

class GatewayCall;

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

    // Starts the credit query of the account's gateway with these
    // credentials; the outcome is shown beside "Kalan SMS:" when it comes.
    // Meanwhile the window's buttons are off and its cursor busy.
    void kalan(const QString& usname, const QString& pasword);
    bool isQuerying() const;

    void RzToolButton1Click(); // "Test Et"
    void SMSKaydetClick();     // "Kaydet"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void creditArrived();
    void setQuerying(bool querying);

    std::unique_ptr<Ui::TSMSKullanicifrm> ui;
    std::unique_ptr<GatewayCall> m_query;
    bool m_queryMutluCell = false; // the gateway asked, whatever the combo shows meanwhile
};
