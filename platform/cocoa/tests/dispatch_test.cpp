#include <gtest/gtest.h>

#include "cocoa/dispatch.h"
#include "waituntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(Dispatch, SerialQueueDrainCanBeBounded)
{
    std::atomic<bool> release{false};
    cocoa::SerialQueue queue(QStringLiteral("Q"));
    queue.async([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_FALSE(queue.drain(std::chrono::milliseconds(50)));
    release = true;
    EXPECT_TRUE(queue.drain(std::chrono::milliseconds(5000)));
}

// Waits for a child for at most a minute; one still running then is killed.
// True when it exited with 0.
bool childExitedCleanly(pid_t child, bool& hung)
{
    int status = 0;
    hung = !testsupport::waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (hung) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    return !hung && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child forked while the worker runs a block, with more queued behind it,
// gets a queue of its own: its blocks run, the parent's do not, and drain
// returns. The parent's queue goes on as before.
TEST(Dispatch, SerialQueueWorksInAForkedChild)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
    std::atomic<bool> inFirstBlock{false};
    std::atomic<bool> release{false};
    std::atomic<int> parentBlocks{0};
    cocoa::SerialQueue queue(QStringLiteral("Q"));
    queue.async([&] {
        inFirstBlock = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (int i = 0; i < 10; ++i)
        queue.async([&, fd = pipeFds[1]] {
            ++parentBlocks;
            (void)!::write(fd, "p", 1);
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return inFirstBlock.load(); }));
    ASSERT_EQ(parentBlocks.load(), 0) << "the parent's blocks wait behind the first";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A copy of the test runner: it uses the queue alone, then _exits.
        queue.async([fd = pipeFds[1]] { (void)!::write(fd, "c", 1); });
        queue.drain();
        const bool bounded = queue.drain(std::chrono::milliseconds(1000));
        std::thread other([&] { queue.async([fd = pipeFds[1]] { (void)!::write(fd, "d", 1); }); });
        other.join();
        queue.drain();
        ::_exit(bounded ? 0 : 1);
    }

    bool hung = false;
    EXPECT_TRUE(childExitedCleanly(child, hung));
    EXPECT_FALSE(hung) << "the child hung in drain";
    char seen[64] = {};
    const ssize_t n = ::read(pipeFds[0], seen, sizeof seen - 1);
    EXPECT_EQ(std::string(seen, n > 0 ? std::size_t(n) : 0), "cd") << "the child ran its own blocks and none of the parent's";

    release = true;
    queue.drain();
    EXPECT_EQ(parentBlocks.load(), 10);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

// The blocks a child finds queued are its parent's, and so are their
// captures: a capture's destructor may take a lock that another thread of
// the parent holds, a thread the child does not have. The child must leave
// them be, or it waits for that lock forever inside fork().
TEST(Dispatch, AForkedChildLeavesTheParentsQueuedBlocksAlone)
{
    struct TakesTheLockWhenDestroyed {
        std::mutex* lock;
        std::atomic<int>* destroyed;
        TakesTheLockWhenDestroyed(std::mutex* m, std::atomic<int>* d) : lock(m), destroyed(d) {}
        TakesTheLockWhenDestroyed(const TakesTheLockWhenDestroyed& other) = default;
        ~TakesTheLockWhenDestroyed()
        {
            std::lock_guard held(*lock);
            ++*destroyed;
        }
    };

    std::mutex sharedLock;
    std::atomic<int> destroyed{0};
    std::atomic<bool> inFirstBlock{false};
    std::atomic<bool> release{false};
    cocoa::SerialQueue queue(QStringLiteral("Q"));
    queue.async([&] {
        inFirstBlock = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    {
        auto capture = std::make_shared<TakesTheLockWhenDestroyed>(&sharedLock, &destroyed);
        queue.async([capture] {});
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return inFirstBlock.load(); }));
    EXPECT_EQ(destroyed.load(), 0) << "the queued block still holds its capture";

    // Another thread holds the lock across the fork.
    std::atomic<bool> holding{false};
    std::atomic<bool> letGo{false};
    std::thread holder([&] {
        std::lock_guard held(sharedLock);
        holding = true;
        while (!letGo)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return holding.load(); }));

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0); // fork() returned: the child is free
    letGo = true;
    holder.join();
    ASSERT_GE(child, 0);
    bool hung = false;
    EXPECT_TRUE(childExitedCleanly(child, hung));
    EXPECT_FALSE(hung) << "the child waited inside fork() for a lock of a thread it does not have";

    release = true;
    EXPECT_TRUE(testsupport::waitUntil([&] { return destroyed.load() == 1; })) << "the parent ran the block and let its capture go";
}

// A block's captures go when it has run, and their destructors are the
// caller's code: one may queue more work on the same queue, or take a lock
// that a thread about to fork holds. Neither may find the queue's own lock
// held. Each case runs in a child process, so a hang ends with it.
TEST(Dispatch, ABlocksCapturesGoWithoutTheQueuesLockHeld)
{
    struct RunsWhenDestroyed {
        std::function<void()> run;
        explicit RunsWhenDestroyed(std::function<void()> f) : run(std::move(f)) {}
        ~RunsWhenDestroyed() { run(); }
    };

    struct Case {
        const char* name;
        // Runs in the child; true when the scenario ended as it should.
        std::function<bool()> scenario;
    };
    const Case cases[] = {
        {"a capture's destructor queues a block on the same queue",
         [] {
             std::atomic<bool> followUpRan{false};
             auto* queue = new cocoa::SerialQueue(QStringLiteral("Q")); // left to the child's end
             {
                 auto capture = std::make_shared<RunsWhenDestroyed>([&] { queue->async([&] { followUpRan = true; }); });
                 queue->async([capture] {});
             }
             return testsupport::waitUntil([&] { return followUpRan.load(); });
         }},
        {"a capture's destructor waits for a lock held by a thread that forks",
         [] {
             std::mutex registry;
             std::atomic<bool> destructorWaits{false};
             auto* queue = new cocoa::SerialQueue(QStringLiteral("Q")); // left to the child's end
             std::unique_lock held(registry);
             {
                 auto capture = std::make_shared<RunsWhenDestroyed>([&] {
                     destructorWaits = true;
                     std::lock_guard taken(registry);
                 });
                 queue->async([capture] {});
             }
             if (!testsupport::waitUntil([&] { return destructorWaits.load(); }))
                 return false;
             const pid_t grandchild = ::fork(); // with the lock held, as its owner's code may
             if (grandchild == 0)
                 ::_exit(0);
             held.unlock();
             bool hung = false;
             return grandchild > 0 && childExitedCleanly(grandchild, hung);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(c.scenario() ? 0 : 1);
        bool hung = false;
        EXPECT_TRUE(childExitedCleanly(child, hung));
        EXPECT_FALSE(hung) << "the queue's worker waited for its own lock";
    }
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
