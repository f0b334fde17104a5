#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>

namespace zirp {

// Where a long job stands: `done` of `total` steps (total 0: unknown) and a line to show.
struct JobProgress {
    qint64 done = 0;
    qint64 total = 0;
    QString text;

    // 0..100; 0 while the total is unknown.
    int percent() const;
};

// The one protocol between a long piece of work in the rules and whoever watches it. The work
// reports where it stands and learns whether to go on; reports reach the listener at most every
// `intervalMs` (forced ones always), so a watcher that repaints costs nothing per row. The
// watcher stops the work with `cancel`, which the work sees at its next report or `goOn`.
class LongJob {
public:
    static constexpr int kDefaultIntervalMs = 30;
    using Listener = std::function<void(const JobProgress &)>;

    explicit LongJob(int intervalMs = kDefaultIntervalMs) : m_intervalMs(intervalMs) {}
    LongJob(const LongJob &) = delete;
    LongJob &operator=(const LongJob &) = delete;

    // ---- the watcher's side
    void setListener(Listener listener) { m_listener = std::move(listener); }
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

    // ---- the work's side
    // Passes the report on when it is due (or forced); false when the work is to stop.
    bool report(const JobProgress &progress, bool force = false);
    // True once the throttle lets a report through (and restarts it); for work that builds
    // its report only when it will be shown.
    bool due(bool force = false);
    // Hands a report to the listener, throttle or not.
    void notify(const JobProgress &progress);
    bool goOn() const { return !isCancelled(); }

private:
    int m_intervalMs;
    QElapsedTimer m_clock;
    Listener m_listener;
    std::atomic_bool m_cancelled{false};
};

} // namespace zirp
