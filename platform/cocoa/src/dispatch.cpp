#include "cocoa/dispatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <pthread.h>

namespace cocoa {

void postToMainThread(Block block)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !block)
        return;
    // A queued call on the application object runs on its thread, in posting order.
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}

void postToMainThreadAfter(int delayMs, Block block)
{
    if (!QCoreApplication::instance() || !block)
        return;
    postToMainThread([delayMs, block = std::move(block)]() mutable {
        QTimer::singleShot(delayMs, QCoreApplication::instance(), std::move(block));
    });
}

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A forked child has only the thread that forked: a queue's worker and its
// running block stayed in the parent. Each live queue is listed, so the
// fork can hold every queue's mutex (its state is whole in the child) and
// the child can give every queue a state of its own.
struct ForkedQueue {
    virtual void lockForFork() = 0;
    virtual void unlockInParent() = 0;
    virtual void forgetParent() = 0;

protected:
    ~ForkedQueue() = default;
};

namespace {

// The blocks forked children found queued by their parents, never run and
// never destroyed: on a list of the process's own that nothing frees, where a
// leak checker sees them, however many generations of forks went before.
// Changed only in a child, while it runs alone.
struct ParkedBlocks {
    ParkedBlocks* earlier;
    std::deque<Block> blocks;
};
ParkedBlocks* parkedBlocks = nullptr;

} // namespace

struct SerialQueue::Private final : ForkedQueue {
    QString label;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Block> blocks;
    bool running = false;
    bool quitting = false;
    std::thread worker;   // started by the first block, again in a forked child

    void loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quitting || !blocks.empty(); });
            if (blocks.empty())
                return; // quitting with nothing left
            Block block = std::move(blocks.front());
            blocks.pop_front();
            running = true;
            lock.unlock();
            block();
            // Its captures go before the lock is taken again: their
            // destructors are the caller's code, which may queue more here or
            // wait for a lock that a thread about to fork holds.
            block = nullptr;
            lock.lock();
            running = false;
            if (blocks.empty())
                idle.notify_all();
        }
    }

    void lockForFork() override { mutex.lock(); }
    void unlockInParent() override { mutex.unlock(); }

    // In the child, which runs alone here, with the mutex held since the
    // fork. The parent's worker can be neither joined nor detached, and its
    // condition variables may be waited on by threads that do not exist here:
    // both are dropped without their destructors. The parent's blocks are the
    // parent's work: never run, and never destroyed either (a capture's
    // destructor may want a lock that a thread of the parent held, and would
    // wait for it forever inside fork()). They are moved aside whole, without
    // a block being touched, and parked for good.
    void forgetParent() override
    {
        new (&wake) std::condition_variable;
        new (&idle) std::condition_variable;
        new (&worker) std::thread;
        if (!blocks.empty()) {
            if (auto* parked = new (std::nothrow) ParkedBlocks {parkedBlocks, std::move(blocks)})
                parkedBlocks = parked;
            else
                new (&blocks) std::deque<Block>; // left unreachable rather than destroyed
        }
        running = false;
        quitting = false;
        mutex.unlock();
    }
};

namespace {

struct LiveQueues {
    std::mutex mutex;
    std::vector<ForkedQueue*> queues;
};

// Never destroyed: a queue may outlive static destruction.
LiveQueues& liveQueues()
{
    static LiveQueues* const live = [] {
        auto* created = new LiveQueues;
        pthread_atfork(
            [] {
                LiveQueues& queues = liveQueues();
                queues.mutex.lock();
                for (ForkedQueue* queue : queues.queues)
                    queue->lockForFork();
            },
            [] {
                LiveQueues& queues = liveQueues();
                for (ForkedQueue* queue : queues.queues)
                    queue->unlockInParent();
                queues.mutex.unlock();
            },
            [] {
                LiveQueues& queues = liveQueues();
                for (ForkedQueue* queue : queues.queues)
                    queue->forgetParent();
                queues.mutex.unlock();
            });
        return created;
    }();
    return *live;
}

} // namespace

SerialQueue::SerialQueue(const QString& label)
    : d(std::make_unique<Private>())
{
    d->label = label;
    LiveQueues& live = liveQueues();
    std::lock_guard lock(live.mutex);
    live.queues.push_back(d.get());
}

SerialQueue::~SerialQueue()
{
    {
        LiveQueues& live = liveQueues();
        std::lock_guard lock(live.mutex);
        live.queues.erase(std::find(live.queues.begin(), live.queues.end(), static_cast<ForkedQueue*>(d.get())));
    }
    {
        std::lock_guard lock(d->mutex);
        d->quitting = true;
    }
    d->wake.notify_all();
    if (d->worker.joinable())
        d->worker.join();
}

QString SerialQueue::label() const
{
    return d->label;
}

void SerialQueue::async(Block block)
{
    if (!block)
        return;
    {
        std::lock_guard lock(d->mutex);
        d->blocks.push_back(std::move(block));
        if (!d->worker.joinable())
            d->worker = std::thread([p = d.get()] { p->loop(); });
    }
    d->wake.notify_one();
}

void SerialQueue::drain()
{
    std::unique_lock lock(d->mutex);
    if (std::this_thread::get_id() == d->worker.get_id())
        return; // a block waiting for its own queue would wait forever
    d->idle.wait(lock, [this] { return d->blocks.empty() && !d->running; });
}

bool SerialQueue::drain(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(d->mutex);
    if (std::this_thread::get_id() == d->worker.get_id())
        return false;
    return d->idle.wait_for(lock, timeout, [this] { return d->blocks.empty() && !d->running; });
}

struct ModalSession::Private {
    QPointer<QEventLoop> loop;
    bool stopPending = false;
    long pendingCode = 0;
};

ModalSession::ModalSession()
    : d(std::make_unique<Private>())
{
}

ModalSession::~ModalSession()
{
    if (d->loop)
        d->loop->exit(0);
}

long ModalSession::run()
{
    if (d->stopPending) {
        d->stopPending = false;
        return d->pendingCode;
    }
    QEventLoop loop;
    d->loop = &loop;
    d->pendingCode = 0;
    loop.exec(QEventLoop::DialogExec);
    d->loop = nullptr;
    return d->pendingCode;
}

void ModalSession::stop(long code)
{
    if (d->loop) {
        d->pendingCode = code;
        d->loop->exit(static_cast<int>(code));
    } else {
        d->stopPending = true;
        d->pendingCode = code;
    }
}

bool ModalSession::isRunning() const
{
    return !d->loop.isNull();
}

} // namespace cocoa
