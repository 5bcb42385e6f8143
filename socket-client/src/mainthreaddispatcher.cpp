#include "sockvane/mainthreaddispatcher.h"

#include <cocoa/dispatch.h>

#include <memory>

namespace sockvane {

MainThreadDispatcher::MainThreadDispatcher() = default;

void MainThreadDispatcher::dispatchSelectorWithArg(const void*)
{
    if (block)
        block();
}

void MainThreadDispatcher::dispatch(std::function<void()> block)
{
    auto dispatcher = std::make_shared<MainThreadDispatcher>();
    dispatcher->block = std::move(block);
    // The posted request keeps the dispatcher alive until it has run.
    cocoa::postToMainThread([dispatcher] { dispatcher->dispatchSelectorWithArg(nullptr); });
}

} // namespace sockvane
