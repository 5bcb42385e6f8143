/*
 * Runs delayed one-shot tasks on Qt timers owned by a context object and keyed by increasing ids.
 * schedule makes a precise single-shot QTimer whose timeout first drops its map entry and then
 * runs the task. cancel stops and drops a timer still in the map, so ids that already fired or are
 * unknown change nothing. QPointer entries let the destructor delete only timers that still exist.
 */
#include "socketio/scheduler.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>

namespace socketio {

Scheduler::~Scheduler() = default;

namespace {

class QtScheduler final : public Scheduler {
public:
    explicit QtScheduler(QObject* context) : m_context(context) {}
    ~QtScheduler() override
    {
        for (auto& [id, timer] : m_timers)
            delete timer.data();
    }

    TimerId schedule(int delayMs, std::function<void()> task) override
    {
        // The first id is 1, so 0 is never handed out and callers can use it as "no timer".
        const TimerId id = ++m_next;
        auto* timer = new QTimer(m_context);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, task = std::move(task)] {
            // Forget the timer before the task runs: the task may schedule anew.
            if (auto it = m_timers.find(id); it != m_timers.end()) {
                it->second->deleteLater();
                m_timers.erase(it);
            }
            task();
        });
        m_timers.emplace(id, timer);
        // Negative delays are clamped to zero.
        timer->start(qMax(0, delayMs));
        return id;
    }

    void cancel(TimerId id) override
    {
        if (auto it = m_timers.find(id); it != m_timers.end()) {
            it->second->stop();
            it->second->deleteLater();
            m_timers.erase(it);
        }
    }

private:
    QObject* m_context;
    TimerId m_next = 0;
    std::map<TimerId, QPointer<QTimer>> m_timers;
};

} // namespace

std::unique_ptr<Scheduler> makeQtScheduler(QObject* context)
{
    return std::make_unique<QtScheduler>(context);
}

} // namespace socketio
