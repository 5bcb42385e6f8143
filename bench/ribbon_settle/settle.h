// The clock a user sees: work is done once layout and paint have been quiet
// for 150 ms. The time reported runs from the start to the last layout or
// paint event, so the quiet wait itself is not counted.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <cstdio>

namespace settle {

class Watcher : public QObject {
public:
    explicit Watcher(const QElapsedTimer& clock) : m_clock(clock) { QCoreApplication::instance()->installEventFilter(this); }
    ~Watcher() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

    qint64 lastActivityNs() const { return m_last; }
    void reset() { m_last = m_clock.nsecsElapsed(); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Polish:
        case QEvent::PolishRequest:
            m_last = m_clock.nsecsElapsed();
            break;
        default:
            break;
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    qint64 m_last = 0;
};

constexpr qint64 quietNs = 150'000'000;

// Runs the event loop until layout and paint were quiet for 150 ms (or 20 s
// passed); returns the milliseconds from the clock's start to the last one.
inline double untilQuiet(const QElapsedTimer& clock, const Watcher& watcher)
{
    // Sleeps until an event comes (the timer only wakes the loop to look at
    // the clock), so posted work runs as soon as it would in the host.
    QTimer wake;
    wake.start(10);
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    while (clock.nsecsElapsed() - watcher.lastActivityNs() < quietNs && clock.elapsed() < 20'000)
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return watcher.lastActivityNs() / 1e6;
}

// The clock of one measurement: start() before the work, settledMs() after
// it for the time until layout and paint went quiet.
class Stopwatch {
public:
    Stopwatch() : m_watcher(m_clock) { m_clock.start(); }
    void start()
    {
        m_clock.restart();
        m_watcher.reset();
    }
    double settledMs() { return untilQuiet(m_clock, m_watcher); }

private:
    QElapsedTimer m_clock;
    Watcher m_watcher;
};

// Milliseconds that work() itself takes.
template <class Work>
double callMs(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// One line the driver reads: "RESULT build update call".
inline void report(double buildMs, double updateMs, double callMs)
{
    std::printf("RESULT %.3f %.3f %.3f\n", buildMs, updateMs, callMs);
    std::fflush(stdout);
}

// Which actions the host flips in the update pass: about half, chosen by
// identifier so that both programs flip the same ones.
inline bool flipped(const QString& identifier)
{
    return qHash(identifier, 17) % 2 == 0;
}

} // namespace settle
