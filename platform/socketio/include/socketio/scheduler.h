// Timers of the client (heartbeat, connect and acknowledgement time-outs,
// reconnection back-off) go through a Scheduler, so tests can replace real
// time. Thread: a scheduler is used only on its manager's queue thread.
#pragma once

#include "quillmapsocketio_export.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

namespace socketio {

class QUILLMAPSOCKETIO_EXPORT Scheduler {
public:
    using TimerId = quint64;
    virtual ~Scheduler();
    // Runs task once after delayMs; the id is never 0.
    virtual TimerId schedule(int delayMs, std::function<void()> task) = 0;
    // Forgets a pending task; unknown or spent ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

// Single-shot QTimers on the thread of context.
QUILLMAPSOCKETIO_EXPORT std::unique_ptr<Scheduler> makeQtScheduler(QObject* context);

} // namespace socketio
