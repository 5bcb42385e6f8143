// Runs one block on the host's main thread, after everything posted before
// it, never inline. Thread: dispatch() may be called from any thread.
#pragma once

#include "sockvane_export.h"

#include <functional>

namespace sockvane {

class SOCKVANE_EXPORT MainThreadDispatcher {
public:
    MainThreadDispatcher();

    std::function<void()> block;

    // Runs the block if one is set; the argument is ignored.
    void dispatchSelectorWithArg(const void* arg);
    // A dispatcher holding block, run on the main thread without waiting.
    static void dispatch(std::function<void()> block);
};

} // namespace sockvane
