// Time-outs and back-off go through the injected scheduler: a test drives
// them without waiting for real time.
#include <gtest/gtest.h>

#include "socketio/manager.h"
#include "socketio/scheduler.h"
#include "socketio/socket.h"
#include "testserver.h"

#include <QMutex>

#include <map>

using namespace socketio;
using socketio::test::TestServer;
using socketio::test::waitUntil;

namespace {

// Keeps tasks until the test fires them (on the manager's queue thread).
class ManualScheduler final : public Scheduler {
public:
    TimerId schedule(int delayMs, std::function<void()> task) override
    {
        QMutexLocker lock(&m_mutex);
        m_tasks.emplace(++m_next, Task{delayMs, std::move(task)});
        return m_next;
    }
    void cancel(TimerId id) override
    {
        QMutexLocker lock(&m_mutex);
        m_tasks.erase(id);
    }
    // The delay of the first pending task with a delay in [low, high], or -1.
    int pending(int low, int high) const
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& [id, task] : m_tasks)
            if (task.delayMs >= low && task.delayMs <= high)
                return task.delayMs;
        return -1;
    }
    // Runs (and forgets) the first pending task with that delay.
    void fire(int delayMs)
    {
        std::function<void()> run;
        {
            QMutexLocker lock(&m_mutex);
            for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
                if (it->second.delayMs == delayMs) {
                    run = std::move(it->second.task);
                    m_tasks.erase(it);
                    break;
                }
            }
        }
        if (run)
            run();
    }

private:
    struct Task {
        int delayMs;
        std::function<void()> task;
    };
    mutable QMutex m_mutex;
    std::map<TimerId, Task> m_tasks;
    TimerId m_next = 0;
};

} // namespace

TEST(InjectedScheduler, DrivesAcknowledgementTimeOutsAndBackOff)
{
    TestServer server;
    TestServer::Options options;
    options.pingIntervalMs = 25000;   // no heartbeat within the test
    ASSERT_TRUE(server.start(options)) << server.error().toStdString();
    // What the handlers touch outlives the manager: they run on its thread
    // until it stops (failed reconnection attempts keep reporting errors).
    QMutex mutex;
    QStringList events;
    std::atomic<bool> answered{false};
    QVariantList answer;
    Manager manager(QUrl(server.url()), {{QStringLiteral("reconnectWait"), 100},
                                         {QStringLiteral("reconnectWaitMax"), 1000},
                                         {QStringLiteral("randomizationFactor"), 0}});
    auto owned = std::make_unique<ManualScheduler>();
    ManualScheduler* scheduler = owned.get();
    manager.setScheduler(std::move(owned));

    Socket* socket = manager.defaultSocket();
    socket->onAny([&](const AnyEvent& e) {
        QMutexLocker lock(&mutex);
        events << e.event;
    });
    const auto count = [&](const QString& name) {
        QMutexLocker lock(&mutex);
        return events.count(name);
    };
    socket->connect();
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("connect")) == 1; }));

    // An hour-long acknowledgement time-out expires when the test says so.
    socket->emitWithAck(QStringLiteral("never-ack"), {}).timingOut(3600, [&](const QVariantList& items) {
        answer = items;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return scheduler->pending(3600000, 3600000) > 0; }));
    manager.runOnHandleQueue([&] { scheduler->fire(3600000); });
    ASSERT_TRUE(answered.load());
    EXPECT_EQ(answer, QVariantList{QStringLiteral("NO ACK")});

    // After a transport loss each attempt doubles the wait, up to the ceiling.
    server.kill();
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("disconnect")) == 1; }));
    QList<int> delays;
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return scheduler->pending(1, 1000) > 0; })) << "attempt " << attempt;
        const int delay = scheduler->pending(1, 1000);
        delays << delay;
        manager.runOnHandleQueue([&] { scheduler->fire(delay); });
    }
    EXPECT_EQ(delays, (QList<int>{100, 200, 400, 800, 1000}));
    EXPECT_TRUE(waitUntil([&] { return count(QStringLiteral("reconnectAttempt")) == 5; }));
}
