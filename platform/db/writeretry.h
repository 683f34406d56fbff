#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/db/sqlerror.h"

namespace db {

// What a window shows while it waits for another program to let go of the
// database.
QString busyNotice();

// How one try of a write went: written when nothing failed; busy when
// another program held the database and the same write may be tried again.
struct WriteResult {
    ErrorKind kind = ErrorKind::None;
    QString error; // the Turkish reason when the write failed

    bool written() const { return kind == ErrorKind::None && error.isEmpty(); }
    bool busy() const { return isBusy(kind); }
    static WriteResult of(bool ok, ErrorKind kind, const QString& error) {
        return ok ? WriteResult{} : WriteResult{kind, error};
    }
};

// Tries a write again while another program holds the database, from the
// event loop: the window stays usable meanwhile and the write is neither
// dropped nor done twice. A write that is still refused after the patience
// finishes with its busy result, so the window can say so; what it was
// writing is the caller's to keep (a dataset keeps its row in edit state).
class WriteRetry : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 400;
    static constexpr int PatienceMs = 20000;

    using Attempt = std::function<WriteResult()>;
    using Finished = std::function<void(const WriteResult& result)>;

    explicit WriteRetry(QObject* parent = nullptr);

    // Tries `attempt` at once; while it reports busy, again every IntervalMs
    // until the patience has passed. `finished` gets the last result; it is
    // called before run() returns when the first try is not busy. A run that
    // is still waiting is dropped by a new run() or by cancel(), without its
    // `finished`.
    void run(Attempt attempt, Finished finished);
    void cancel();
    bool isWaiting() const { return m_timer.isActive(); }

    int patience() const { return m_patience; }
    void setPatience(int milliseconds) { m_patience = milliseconds; }

signals:
    // True when a write starts waiting, false when it stops waiting for
    // whatever reason: the moments to show and hide busyNotice().
    void waitingChanged(bool waiting);

private:
    void tryAgain();
    void finish(const WriteResult& result);

    QTimer m_timer;
    QElapsedTimer m_waited;
    int m_patience = PatienceMs;
    Attempt m_attempt;
    Finished m_finished;
};

} // namespace db
