#include "cocoa/dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(Dispatch, MainThreadBlocksRunInOrderAndNeverInline)
{
    std::vector<int> seen;
    cocoa::postToMainThread([&] { seen.push_back(1); });
    cocoa::postToMainThread([&] {
        seen.push_back(2);
        cocoa::postToMainThread([&] { seen.push_back(4); });
        seen.push_back(3); // the nested post has not run yet
    });
    EXPECT_TRUE(seen.empty());
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), std::size_t(4), 5000);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Dispatch, BlocksFromOtherThreadsRunOnTheMainThread)
{
    std::atomic<int> onMain{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            EXPECT_FALSE(cocoa::isMainThread());
            for (int j = 0; j < 25; ++j)
                cocoa::postToMainThread([&] { onMain += cocoa::isMainThread() ? 1 : 1000; });
        });
    for (auto& t : threads)
        t.join();
    QTRY_COMPARE_WITH_TIMEOUT(onMain.load(), 100, 5000);
}

TEST(Dispatch, DelayedBlockWaits)
{
    QElapsedTimer timer;
    timer.start();
    qint64 ranAfter = -1;
    cocoa::postToMainThreadAfter(200, [&] { ranAfter = timer.elapsed(); });
    QTest::qWait(50);
    EXPECT_EQ(ranAfter, -1);
    QTRY_VERIFY_WITH_TIMEOUT(ranAfter >= 0, 5000);
    EXPECT_GE(ranAfter, 190);
}

TEST(Dispatch, SerialQueueKeepsOrderOffTheMainThread)
{
    std::vector<int> order;
    std::mutex mutex;
    bool anyOnMain = false;
    {
        cocoa::SerialQueue queue(QStringLiteral("TEST_QUEUE"));
        EXPECT_EQ(queue.label(), "TEST_QUEUE");
        for (int i = 0; i < 200; ++i)
            queue.async([&, i] {
                std::lock_guard lock(mutex);
                anyOnMain |= cocoa::isMainThread();
                order.push_back(i);
            });
        queue.drain();
        std::lock_guard lock(mutex);
        EXPECT_EQ(order.size(), 200u);
    }
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(anyOnMain);
}

TEST(Dispatch, SerialQueueDestructorRunsWhatIsQueued)
{
    std::atomic<int> count{0};
    {
        cocoa::SerialQueue queue(QStringLiteral("Q"));
        for (int i = 0; i < 50; ++i)
            queue.async([&] { QThread::usleep(100); ++count; });
    }
    EXPECT_EQ(count.load(), 50);
}

TEST(Dispatch, ModalRunReturnsTheStopCode)
{
    cocoa::ModalSession session;
    EXPECT_FALSE(session.isRunning());
    QTimer::singleShot(20, [&] {
        EXPECT_TRUE(session.isRunning());
        session.stop(1001);
    });
    EXPECT_EQ(session.run(), 1001);
    EXPECT_FALSE(session.isRunning());

    session.stop(-1000); // stopped before it runs: the next run returns at once
    EXPECT_EQ(session.run(), -1000);
}

} // namespace
