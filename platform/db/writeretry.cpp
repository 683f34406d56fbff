/*
 * WriteRetry runs a write immediately. Only if that try reports busy does it store the write and
 * its callback and retry on each timer tick, every IntervalMs. Retries stop when the write is no
 * longer busy or m_patience milliseconds have passed since the first busy try.
 */
#include "platform/db/writeretry.h"

#include <utility>

namespace db {

QString busyNotice() { return QStringLiteral("Veritabanı başka bir programda meşgul, bekleniyor…"); }

WriteRetry::WriteRetry(QObject* parent) : QObject(parent) {
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &WriteRetry::tryAgain);
}

void WriteRetry::run(Attempt attempt, Finished finished) {
    cancel();
    const WriteResult result = attempt();
    if (!result.busy()) {
        finished(result);
        return;
    }
    m_attempt = std::move(attempt);
    m_finished = std::move(finished);
    m_waited.start();
    m_timer.start();
    emit waitingChanged(true);
}

void WriteRetry::cancel() {
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_attempt = {};
    m_finished = {};
    emit waitingChanged(false);
}

void WriteRetry::tryAgain() {
    const WriteResult result = m_attempt();
    if (result.busy() && m_waited.elapsed() < m_patience)
        return;
    finish(result);
}

void WriteRetry::finish(const WriteResult& result) {
    m_timer.stop();
    // The callback is taken out and the state cleared before it runs, so a callback that calls
    // run() again starts a fresh wait that is not wiped afterwards.
    const Finished finished = std::exchange(m_finished, {});
    m_attempt = {};
    emit waitingChanged(false);
    finished(result);
}

} // namespace db
