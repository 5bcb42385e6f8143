// Main-thread posting, delayed blocks, serial queues and the modal run: what
// the system's code would do with libdispatch and AppKit, on the Qt event loop
// of the host's main thread.
//
// Thread: every function may be called from any thread. Blocks posted to the
// main thread run there in the order they were posted, never inline (not even
// when the caller is already on the main thread). They need a
// QCoreApplication; a block posted when there is none, or after it is gone,
// is dropped.
#pragma once

#include "quillmapcocoa_export.h"

#include <chrono>
#include <functional>
#include <memory>

class QString;

namespace cocoa {

using Block = std::function<void()>;

// Runs block on the main thread, after what was posted before it.
QUILLMAPCOCOA_EXPORT void postToMainThread(Block block);

// Runs block on the main thread after delayMs milliseconds (a single-shot timer there).
QUILLMAPCOCOA_EXPORT void postToMainThreadAfter(int delayMs, Block block);

// True on the thread of the QCoreApplication.
QUILLMAPCOCOA_EXPORT bool isMainThread();

// A named serial queue: blocks run one after another, in order, on one worker
// thread of their own, started by the first block. Destroying the queue runs
// what is queued, then joins. In a forked child every queue starts empty and
// idle, with a worker of its own: what the parent queued runs in the parent
// only, and the child neither runs nor destroys it.
class QUILLMAPCOCOA_EXPORT SerialQueue {
public:
    explicit SerialQueue(const QString& label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QString label() const;
    void async(Block block);
    // Waits until every block queued before this call has run.
    void drain();
    // The same, for at most timeout; false when blocks were still queued or
    // running then.
    bool drain(std::chrono::milliseconds timeout);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A modal run on the main thread: run() spins a nested event loop until
// stop(code) and returns that code. stop() before run() makes the next run()
// return at once.
class QUILLMAPCOCOA_EXPORT ModalSession {
public:
    ModalSession();
    ~ModalSession();
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;

    long run();
    void stop(long code);
    bool isRunning() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace cocoa
