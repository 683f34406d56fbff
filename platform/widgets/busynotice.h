#pragma once

#include <QLabel>

namespace db {
class WriteRetry;
}

namespace widgets {

// A strip across the bottom of a window that says the database is busy in
// another program and the window waits for it ("Veritabanı başka bir
// programda meşgul, bekleniyor…"). It lies over the window's controls
// without moving them, follows the window's size, and is hidden until shown.
class BusyNotice : public QLabel {
    Q_OBJECT
public:
    explicit BusyNotice(QWidget* window);

    // Shows the notice while a write of `retry` waits.
    void follow(db::WriteRetry* retry);
    // Shows or hides it, for a window that waits in its own way.
    void setWaiting(bool waiting);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

} // namespace widgets
