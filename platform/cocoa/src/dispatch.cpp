#include "cocoa/dispatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

struct SerialQueue::Private {
    QString label;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Block> blocks;
    bool running = false;
    bool quitting = false;
    std::thread worker;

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
            lock.lock();
            running = false;
            if (blocks.empty())
                idle.notify_all();
        }
    }
};

SerialQueue::SerialQueue(const QString& label)
    : d(std::make_unique<Private>())
{
    d->label = label;
    d->worker = std::thread([p = d.get()] { p->loop(); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(d->mutex);
        d->quitting = true;
    }
    d->wake.notify_all();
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
